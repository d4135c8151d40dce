// Writes MD3 model files from a short description, so that test fixtures and
// the sample folder stay readable.
//
// The layout is the one real models have: header, frames, the tags of every
// frame, then the surfaces one after another, each with its header, shaders,
// triangles, texture coordinates and vertex frames in that order. The
// header's offsets (ofsFrames, ofsTags, ofsSurfaces, ofsEnd) say where the
// blocks are, and every surface begins with "IDP3", as exporters write them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "md3/records.h"

namespace md3test {

struct TagShape {
    std::string name;
    md3::Vector3 origin;
    // The x, y and z axis, three values each; the identity unless given.
    std::array<float, 9> axis = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

struct SurfaceShape {
    std::string name;
    // Vertex positions in stored units (1/64), one list per frame; every frame
    // must have the same number of vertices.
    std::vector<std::vector<std::array<std::int16_t, 3>>> frames;
    // One per vertex; left empty, (i/8, i/16) is used for vertex i.
    std::vector<std::array<float, 2>> texCoords;
    std::vector<std::array<std::int32_t, 3>> triangles;
    int shaders = 0;
    // Bytes of junk between the end of this surface's blocks and the next
    // surface (counted in ofsEnd).
    std::size_t gap = 0;
};

struct ModelShape {
    std::string magic = "IDP3";
    std::int32_t version = 15;
    int frames = 1;
    // Bytes per frame record. Most exporters write 56; some write longer
    // records, and only the header's offsets then say where the tags and the
    // surfaces begin.
    int frameSize = 56;
    // The first four bytes of every surface.
    std::string surfaceIdent = "IDP3";
    // Frame 0's tags. Frame f holds the same tags with the origin moved by
    // (100 f, 100 f, 100 f), so the frames can be told apart.
    std::vector<TagShape> tags;
    std::vector<SurfaceShape> surfaces;
};

struct BuiltModel {
    std::string bytes;
    std::int64_t tagsAt = 0;              // start of the tag block (the header's ofsTags)
    std::vector<std::int64_t> surfaceAt;  // start of each surface
};

BuiltModel buildModel(const ModelShape& shape);

// The tag record of frame `frame` for `tag`, exactly as buildModel stores it.
md3::Md3Tag makeTag(const TagShape& tag, int frame);

// Byte-level edits of a built file.
void putInt32(std::string& bytes, std::size_t offset, std::int32_t value);
std::int32_t getInt32(const std::string& bytes, std::size_t offset);

// Field offsets within the records, for patching crafted files.
namespace offsets {
constexpr std::size_t kVersion = 4;
constexpr std::size_t kNumOfFrames = 76;
constexpr std::size_t kNumOfTags = 80;
constexpr std::size_t kNumOfSurfaces = 84;
constexpr std::size_t kOfsFrames = 92;
constexpr std::size_t kOfsTags = 96;
constexpr std::size_t kOfsSurfaces = 100;
// Within a surface header.
constexpr std::size_t kSurfaceName = 4;
constexpr std::size_t kSurfaceNumOfFrames = 72;
constexpr std::size_t kSurfaceNumOfShaders = 76;
constexpr std::size_t kSurfaceNumOfVerts = 80;
constexpr std::size_t kSurfaceNumOfTriangles = 84;
constexpr std::size_t kSurfaceOfsTriangles = 88;
constexpr std::size_t kSurfaceOfsShaders = 92;
constexpr std::size_t kSurfaceOfsTexCoords = 96;
constexpr std::size_t kSurfaceOfsVertices = 100;
constexpr std::size_t kSurfaceOfsEnd = 104;
static_assert(kVersion == offsetof(md3::Md3Header, version) && kNumOfFrames == offsetof(md3::Md3Header, numOfFrames) &&
                  kNumOfTags == offsetof(md3::Md3Header, numOfTags) &&
                  kNumOfSurfaces == offsetof(md3::Md3Header, numOfSurfaces) &&
                  kOfsFrames == offsetof(md3::Md3Header, ofsFrames) && kOfsTags == offsetof(md3::Md3Header, ofsTags) &&
                  kOfsSurfaces == offsetof(md3::Md3Header, ofsSurfaces),
              "the offsets are those of the header record");
}  // namespace offsets

// A small model with two surfaces and tags in several frames, for tests that
// need "a good model" and for the sample folder.
ModelShape sampleShip();
ModelShape sampleCrate();
// A field cannon that looks like one, for the sample folder and the picture
// of the preview page: a barrel turned on a lathe and raised 12 degrees, a
// carriage with its trail, two wheels; a tag at the muzzle along the barrel
// and one at the end of the trail, turned to face back.
ModelShape sampleCannon();

}  // namespace md3test
