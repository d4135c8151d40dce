// The records of the two side files exactly as they lie on disk: the bounds
// file ("BND3", written by extentgen) and the tag file ("TAG3", written by
// attachgen). The tools write them and the side-file reader reads them, one
// whole record at a time, so the sizes are checked at compile time.
//
// Bounds file, little-endian, no gaps:
//   0-3   magic         "BND3"
//   4-7   version       1
//   8-11  numOfObjects
//   12-15 numOfTags
//   16-   numOfObjects × ObjectBounds (name[64], mins, maxs: 88 bytes)
//         numOfTags × Md3Tag (112 bytes): the model's first-frame tags
// numOfObjects is the number of objects that follow (0 for a model whose
// surface count is below 1). numOfTags is the model's count as read: a
// negative one is kept in the header, and no tag records follow.
//
// Tag file, little-endian, no gaps:
//   0-3   magic      "TAG3"
//   4-7   version    1
//   8-11  numOfTags  the model header's count, as read
//   12-15 ofsEnd     16 + 112 × numOfTags in 32-bit arithmetic: the file length
//   16-   numOfTags × Md3Tag, byte for byte as the model holds them
// A count of 0 or less gives the 16-byte header alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "md3/records.h"
#include "md3tools/sidefile.h"

namespace sidefile {

struct BoundsFileHeader {
    char magic[4] = {};
    std::int32_t version = 0;
    std::int32_t numOfObjects = 0;
    std::int32_t numOfTags = 0;
};

// One object's name (NUL-terminated, zero behind the NUL) and its box.
struct ObjectBounds {
    char name[md3::kNameSize] = {};
    md3::Vector3 mins;
    md3::Vector3 maxs;
};

struct TagFileHeader {
    char magic[4] = {};
    std::int32_t version = 0;
    std::int32_t numOfTags = 0;
    std::int32_t ofsEnd = 0;
};

constexpr char kBoundsFileMagic[4] = {'B', 'N', 'D', '3'};
constexpr std::int32_t kBoundsFileVersion = 1;
constexpr char kTagFileMagic[4] = {'T', 'A', 'G', '3'};
constexpr std::int32_t kTagFileVersion = 1;

constexpr std::int64_t kSideFileHeaderSize = 16;
constexpr std::int64_t kObjectBoundsSize = 88;

static_assert(sizeof(BoundsFileHeader) == kSideFileHeaderSize, "BoundsFileHeader is 16 bytes");
static_assert(sizeof(TagFileHeader) == kSideFileHeaderSize, "TagFileHeader is 16 bytes");
static_assert(sizeof(ObjectBounds) == kObjectBoundsSize, "ObjectBounds is 88 bytes");
static_assert(offsetof(BoundsFileHeader, numOfTags) == 12, "bounds file header layout");
static_assert(offsetof(TagFileHeader, ofsEnd) == 12, "tag file header layout");
static_assert(offsetof(ObjectBounds, mins) == 64 && offsetof(ObjectBounds, maxs) == 76, "object bounds layout");
static_assert(std::is_trivially_copyable<BoundsFileHeader>::value && std::is_trivially_copyable<ObjectBounds>::value &&
                  std::is_trivially_copyable<TagFileHeader>::value,
              "records are copied as raw bytes");

// A tag file's ofsEnd for `numOfTags` tags: 16 + 112 × numOfTags, formed in
// 32-bit two's-complement arithmetic from the count as the model gives it
// (so a negative count gives its own value, and a huge one wraps).
inline std::int32_t tagFileEnd(std::int32_t numOfTags) { return md3tools_sidefile_tag_ofs_end(numOfTags); }

// The bounds file and the tag file as records: what the tools write, and
// what the side-file reader gives back.
struct BoundsFile {
    BoundsFileHeader header;
    std::vector<ObjectBounds> objects;  // numOfObjects records, none for a count below 1
    std::vector<md3::Md3Tag> tags;      // numOfTags records, none for a count below 1
};

struct TagFile {
    TagFileHeader header;
    std::vector<md3::Md3Tag> tags;  // numOfTags records, none for a count below 1
};

// The side file's name for the model `model`, as both tools name it: the
// model's last three characters ("md3", in any letter case; every name a
// search for models delivers has them) give way to `extension` ("bounds",
// "tag"), so ship.md3 gives ship.bounds and SHIP.MD3 gives SHIP.tag. A name
// of fewer than three characters gives way whole.
inline std::string sideFileName(std::string model, const char* extension) {
    const std::size_t kept = model.size() < 3 ? 0 : model.size() - 3;
    model.replace(kept, std::string::npos, extension);
    return model;
}

}  // namespace sidefile
