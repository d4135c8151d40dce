// The bounds tool's in-memory form of one model file: one ModelObject per
// surface, in file order, and the tag records of every frame.
#pragma once

#include <cstdint>
#include <vector>

#include "md3/records.h"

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

// One surface of a model, as of its first animation frame.
struct ModelObject {
    // The box over the first frame's vertices; it always holds the origin.
    Vector3 mins;
    Vector3 maxs;
    // The surface's counts as its header gives them (possibly negative).
    std::int32_t numOfVertices = 0;
    std::int32_t numOfFaces = 0;
    std::int32_t numOfTexCoords = 0;
    // The surface's name, at most 63 characters and NUL-terminated.
    char name[md3::kNameSize] = {};
    // The first frame's vertices (none for a surface without frames), one
    // texture coordinate per vertex with v negated, and the triangles.
    std::vector<Vector3> vertices;
    std::vector<TexCoord2> texCoords;
    std::vector<Face> faces;
};

struct Model {
    std::int32_t numOfObjects = 0;
    std::vector<ModelObject> objects;
    // Tags per frame, as the model's header gives it (possibly negative).
    std::int32_t numOfTags = 0;
    // The tag records of every frame, frame after frame: frame 0's first.
    std::vector<md3::Md3Tag> tags;
};

}  // namespace extentgen
