/*
 * Runs the same bytes through the bounds reader and the tag reader and gathers each broken rule as
 * a sentence. A refusal must leave an empty result and a message, and ends the check for that
 * kind. A taken file is turned back into bytes and compared with the input, then its counts and
 * fields are checked, and at last the reader is tried on copies one byte shorter and one byte
 * longer.
 */
#include "testsupport/side_file_checks.h"

#include <cstdint>
#include <cstring>

#include "sidefile/side_file_reader.h"

namespace md3test {
namespace {

using sidefile::ReadError;

template <typename Record>
void append(std::string& out, const Record& record) {
    out.append(reinterpret_cast<const char*>(&record), sizeof record);
}

// Overload resolution prefers this form for a vector; the one above would copy the vector object
// itself, pointers included, instead of its records.
template <typename Record>
void append(std::string& out, const std::vector<Record>& records) {
    for (const Record& record : records) append(out, record);
}

// The records a count stands for, worked out here rather than taken from the
// format helpers the reader uses.
std::uint64_t recordsFor(std::int32_t count) { return count > 0 ? static_cast<std::uint64_t>(count) : 0; }

// The order of the appends is the order in the file, so a taken file must give back its input byte
// for byte.
std::string bytesOf(const sidefile::BoundsFile& file) {
    std::string bytes;
    append(bytes, file.header);
    append(bytes, file.objects);
    append(bytes, file.tags);
    return bytes;
}

std::string bytesOf(const sidefile::TagFile& file) {
    std::string bytes;
    append(bytes, file.header);
    append(bytes, file.tags);
    return bytes;
}

// Empty means equal to a default-constructed file, header included, so a refusal that leaves
// header fields behind is caught too.
bool isEmpty(const sidefile::BoundsFile& file) { return bytesOf(file) == bytesOf(sidefile::BoundsFile()); }

bool isEmpty(const sidefile::TagFile& file) { return bytesOf(file) == bytesOf(sidefile::TagFile()); }

// What a taken file of each kind must be beyond its bytes.
std::vector<std::string> shapeFaults(const sidefile::BoundsFile& file) {
    std::vector<std::string> faults;
    // Equal bytes do not prove this: a header that claims 3 tags, read with 2 records, would still
    // make its input again. A negative count calls for 0 records.
    if (file.objects.size() != recordsFor(file.header.numOfObjects) ||
        file.tags.size() != recordsFor(file.header.numOfTags)) {
        faults.push_back("a bounds file was taken with other record counts than its header's");
    }
    for (const sidefile::ObjectBounds& object : file.objects) {
        if (std::memchr(object.name, 0, sizeof object.name) == nullptr) {
            faults.push_back("a bounds file was taken with an object name that has no NUL");
            break;
        }
    }
    return faults;
}

std::vector<std::string> shapeFaults(const sidefile::TagFile& file) {
    std::vector<std::string> faults;
    if (file.tags.size() != recordsFor(file.header.numOfTags)) {
        faults.push_back("a tag file was taken with another record count than its header's");
    }
    // Worked out in 64 bits and then cut to 32, so nothing overflows on the way: 38347923 tags
    // give 4294967392, which becomes 96. The raw count is used, so -1 tags gives -96.
    const auto ofsEnd = static_cast<std::uint32_t>(16 + 112 * static_cast<std::int64_t>(file.header.numOfTags));
    if (static_cast<std::uint32_t>(file.header.ofsEnd) != ofsEnd) {
        faults.push_back("a tag file was taken whose ofsEnd is not 16 + 112 x numOfTags");
    }
    return faults;
}

template <typename File, typename Read>
void checkKind(const char* kind, Read read, const void* data, std::size_t size, std::vector<std::string>& faults) {
    const std::string label(kind);
    File file;
    std::string message;
    if (read(data, size, file, &message) != ReadError::None) {
        if (message.empty()) faults.push_back(label + ": refused without a message");
        if (!isEmpty(file)) faults.push_back(label + ": refused, but the result is not empty");
        return;
    }
    if (!message.empty()) faults.push_back(label + ": taken, with a message");
    if (bytesOf(file) != std::string(static_cast<const char*>(data), size)) {
        faults.push_back(label + ": taken, but its records do not make the same bytes again");
    }
    const std::vector<std::string> shape = shapeFaults(file);
    faults.insert(faults.end(), shape.begin(), shape.end());

    // Copies of their own, exactly as long, so that a read past either end
    // is seen by the sanitizer.
    const auto* bytes = static_cast<const char*>(data);
    const std::vector<char> shorter(bytes, bytes + size - 1);
    std::vector<char> longer(bytes, bytes + size);
    longer.push_back('\0');
    File other;
    // A reader that ignored missing or trailing bytes would pass the checks above and fail here.
    if (read(shorter.data(), shorter.size(), other, nullptr) == ReadError::None) {
        faults.push_back(label + ": taken, and so is the same file one byte shorter");
    }
    if (read(longer.data(), longer.size(), other, nullptr) == ReadError::None) {
        faults.push_back(label + ": taken, and so is the same file with one byte more");
    }
}

}  // namespace

std::vector<std::string> checkSideFileReader(const void* data, std::size_t size) {
    std::vector<std::string> faults;
    checkKind<sidefile::BoundsFile>("bounds file", sidefile::readBoundsFile, data, size, faults);
    checkKind<sidefile::TagFile>("tag file", sidefile::readTagFile, data, size, faults);
    return faults;
}

}  // namespace md3test
