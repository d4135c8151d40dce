/*
 * Copies the records' in-memory bytes into one buffer, so the layout and byte order are those of
 * the structs themselves.
 */
#include "sidefile/side_file_writer.h"

namespace sidefile {
namespace {

template <typename Record>
void append(std::vector<unsigned char>& bytes, const Record& record) {
    const auto* raw = reinterpret_cast<const unsigned char*>(&record);
    bytes.insert(bytes.end(), raw, raw + sizeof record);
}

// Chosen for a vector as the more specialised overload; the one above would copy the vector object
// itself, pointers included, instead of its elements.
template <typename Record>
void append(std::vector<unsigned char>& bytes, const std::vector<Record>& records) {
    const auto* raw = reinterpret_cast<const unsigned char*>(records.data());
    bytes.insert(bytes.end(), raw, raw + records.size() * sizeof(Record));
}

}  // namespace

std::vector<unsigned char> boundsFileBytes(const BoundsFile& file) {
    std::vector<unsigned char> bytes;
    // Exactly what the three appends add, so none of them reallocates.
    bytes.reserve(sizeof file.header + file.objects.size() * sizeof(ObjectBounds) +
                  file.tags.size() * sizeof(md3::Md3Tag));
    append(bytes, file.header);
    append(bytes, file.objects);
    append(bytes, file.tags);
    return bytes;
}

std::vector<unsigned char> tagFileBytes(const TagFile& file) {
    std::vector<unsigned char> bytes;
    bytes.reserve(sizeof file.header + file.tags.size() * sizeof(md3::Md3Tag));
    append(bytes, file.header);
    append(bytes, file.tags);
    return bytes;
}

}  // namespace sidefile
