#include "sidefile/side_file_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "md3/allocation.h"
#include "md3/sizes.h"

namespace sidefile {
namespace {

using md3::recordsOf;

ReadError fail(ReadError error, std::string* message, std::string text) {
    if (message != nullptr) *message = std::move(text);
    return error;
}

// Four magic bytes as text; a byte that is not printable ASCII, a quote or a
// backslash is shown as \xNN.
std::string shownMagic(const char (&magic)[4]) {
    std::string text;
    for (char c : magic) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\') {
            text += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte));
            text += escaped;
        }
    }
    return text;
}

// The header both files begin with: length, magic and version.
template <typename Header>
ReadError readHeader(const void* data, std::size_t size, const char (&magic)[4], std::int32_t version, Header& header,
                     std::string* message) {
    if (size == 0) return fail(ReadError::Empty, message, "empty file");
    if (size < sizeof header) {
        return fail(ReadError::ShortHeader, message, std::to_string(size) + " bytes, too short for the 16-byte header");
    }
    std::memcpy(&header, data, sizeof header);
    if (std::memcmp(header.magic, magic, sizeof header.magic) != 0) {
        return fail(ReadError::WrongMagic, message,
                    "magic \"" + shownMagic(header.magic) + "\", not \"" + std::string(magic, 4) + "\"");
    }
    if (header.version != version) {
        return fail(ReadError::UnknownVersion, message,
                    "version " + std::to_string(header.version) + ", not " + std::to_string(version));
    }
    return ReadError::None;
}

// True when the input is exactly `expected` bytes long. `expected` is at most
// 16 + 200 × (2^31 - 1), which fits in 64 bits, and the comparison needs no
// arithmetic on the input's length.
bool lengthIs(std::size_t size, std::int64_t expected) {
    return static_cast<std::uint64_t>(size) == static_cast<std::uint64_t>(expected);
}

ReadError lengthMismatch(const std::string& counts, std::int64_t expected, std::size_t size, std::string* message) {
    return fail(ReadError::LengthMismatch, message,
                counts + " for " + std::to_string(expected) + " bytes; the file has " + std::to_string(size));
}

// Copies `count` whole records from `at`, which the caller has checked to lie
// within the input.
template <typename Record>
bool copyRecords(const unsigned char* at, std::int64_t count, std::vector<Record>& into) {
    if (!md3::tryResize(into, count)) return false;
    if (!into.empty()) std::memcpy(into.data(), at, into.size() * sizeof(Record));
    return true;
}

ReadError outOfMemory(std::int64_t records, std::string* message) {
    return fail(ReadError::OutOfMemory, message, "cannot hold " + std::to_string(records) + " records in memory");
}

}  // namespace

ReadError readBoundsFile(const void* data, std::size_t size, BoundsFile& file, std::string* message) {
    file = BoundsFile();
    BoundsFileHeader header;
    const ReadError headerError = readHeader(data, size, kBoundsFileMagic, kBoundsFileVersion, header, message);
    if (headerError != ReadError::None) return headerError;

    const std::int64_t objects = recordsOf(header.numOfObjects);
    const std::int64_t tags = recordsOf(header.numOfTags);
    const std::int64_t length = kSideFileHeaderSize + kObjectBoundsSize * objects + md3::kTagSize * tags;
    if (!lengthIs(size, length)) {
        return lengthMismatch("numOfObjects " + std::to_string(header.numOfObjects) + " and numOfTags " +
                                  std::to_string(header.numOfTags) + " call",
                              length, size, message);
    }

    // From here on every record lies within the input.
    const auto* bytes = static_cast<const unsigned char*>(data);
    const unsigned char* objectsAt = bytes + kSideFileHeaderSize;
    for (std::int64_t i = 0; i < objects; ++i) {
        if (std::memchr(objectsAt + kObjectBoundsSize * i, 0, md3::kNameSize) == nullptr) {
            return fail(ReadError::NameWithoutNul, message,
                        "the name of object " + std::to_string(i + 1) + " of " + std::to_string(objects) +
                            " has no NUL in its 64 bytes");
        }
    }
    if (!copyRecords(objectsAt, objects, file.objects) ||
        !copyRecords(objectsAt + kObjectBoundsSize * objects, tags, file.tags)) {
        file = BoundsFile();
        return outOfMemory(objects + tags, message);
    }
    file.header = header;
    return ReadError::None;
}

ReadError readTagFile(const void* data, std::size_t size, TagFile& file, std::string* message) {
    file = TagFile();
    TagFileHeader header;
    const ReadError headerError = readHeader(data, size, kTagFileMagic, kTagFileVersion, header, message);
    if (headerError != ReadError::None) return headerError;

    const std::int32_t ofsEnd = tagFileEnd(header.numOfTags);
    if (header.ofsEnd != ofsEnd) {
        return fail(ReadError::OfsEndMismatch, message,
                    "ofsEnd " + std::to_string(header.ofsEnd) + ", not 16 + 112 * numOfTags " +
                        std::to_string(header.numOfTags) + " = " + std::to_string(ofsEnd));
    }
    const std::int64_t tags = recordsOf(header.numOfTags);
    const std::int64_t length = kSideFileHeaderSize + md3::kTagSize * tags;
    if (!lengthIs(size, length)) {
        return lengthMismatch("numOfTags " + std::to_string(header.numOfTags) + " calls", length, size, message);
    }

    if (!copyRecords(static_cast<const unsigned char*>(data) + kSideFileHeaderSize, tags, file.tags)) {
        file = TagFile();
        return outOfMemory(tags, message);
    }
    file.header = header;
    return ReadError::None;
}

}  // namespace sidefile
