// The bounds tool's in-memory form of one model file: one ModelObject per
// surface, in file order, and the tag records of every frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "md3/records.h"
#include "platform/console.h"
#include "sidefile/records.h"

namespace extentgen {

using md3::Vector3;

// One texture coordinate; (0, 0) when created without values.
struct TexCoord2 {
    float u = 0.0f;
    float v = 0.0f;

    TexCoord2() = default;
    TexCoord2(float u_, float v_) : u(u_), v(v_) {}
};

// One triangle: indices into the object's vertices and texture coordinates.
struct Face {
    std::int32_t vertexIndices[3] = {};
    std::int32_t texCoordIndices[3] = {};
};

constexpr std::size_t kObjectNameSize = 255;

// One surface of a model. Its vertices are those of the first frame, which is
// all that anything reads; a copy keeps at most that many.
class ModelObject {
public:
    Vector3 mins;
    Vector3 maxs;
    std::int32_t numOfVertices = 0;
    std::int32_t numOfFaces = 0;
    std::int32_t numOfTexCoords = 0;
    char name[kObjectNameSize] = {};
    std::vector<Vector3> vertices;
    std::vector<TexCoord2> texCoords;
    std::vector<Face> faces;

    ModelObject() = default;
    // Deep copy: each array gets as many entries as its count says, and never
    // more than the source holds. May throw std::bad_alloc.
    ModelObject(const ModelObject& source);
    ModelObject(ModelObject&&) noexcept = default;
    ModelObject& operator=(const ModelObject&) = delete;
    ModelObject& operator=(ModelObject&&) noexcept = default;

    void destroy();
};

class Model {
public:
    std::int32_t numOfObjects = 0;
    std::vector<ModelObject> objects;
    // Tags per frame, as the model's header gives it (possibly negative).
    std::int32_t numOfTags = 0;
    // The tag records of every frame, frame after frame.
    std::vector<md3::Md3Tag> tags;

    Model() = default;
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // Stores a copy of `object` at the end of `objects`.
    void appendObject(const ModelObject& object);
    // The same for an object that its owner gives up, such as the loader's
    // working object: its arrays are cut to their counts, which leaves what
    // a copy would hold, and moved in instead of copied.
    void appendObject(ModelObject&& object);

    // Releases the tags and every object.
    void destroy();

    // Writes the model as a bounds file (magic "BND3") at `path`, tracing
    // every record on `console`'s standard output. False when the file cannot
    // be opened (nothing written, nothing printed) or when a write does not
    // reach it.
    //
    // Bounds file layout, little-endian, no gaps:
    //   0-3   magic         "BND3"
    //   4-7   version       1
    //   8-11  numOfObjects
    //   12-15 numOfTags
    //   16-   numOfObjects × ObjectBounds (name[64], mins, maxs: 88 bytes)
    //         numOfTags × Md3Tag: frame 0's tags, byte for byte
    bool writeBoundsFile(const std::string& path, platform::Console& console = platform::standardConsole()) const;

    // The bounds file's bytes as writeBoundsFile writes them, with the same
    // trace on `console`.
    std::vector<unsigned char> boundsFileBytes(platform::Console& console) const;
};

// The bounds file's records (sidefile/records.h), under the names the tool
// has always used.
using sidefile::BoundsFileHeader;
using sidefile::kBoundsFileMagic;
using sidefile::kBoundsFileVersion;
using sidefile::ObjectBounds;

}  // namespace extentgen
