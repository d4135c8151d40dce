// One model file in memory, as of its first animation frame: one ModelObject
// per surface, in file order, and the tag records of the first frame. The
// loader checks every block of the file all the same (md3/md3_loader.h).
#pragma once

#include <cstdint>
#include <vector>

#include "md3/records.h"

namespace md3 {

// One surface of a model, as of its first animation frame.
struct ModelObject {
    // The surface's name, at most 63 characters and NUL-terminated.
    char name[kNameSize] = {};
    // The surface's counts as its header gives them (possibly negative).
    std::int32_t numOfVertices = 0;
    std::int32_t numOfTriangles = 0;
    // The box over the first frame's vertices; it always holds the origin.
    Vector3 mins;
    Vector3 maxs;
    // The first frame's vertices, decoded (none for a surface without
    // frames), and the triangles as the model stores them: three indices
    // into those vertices each, unchecked.
    std::vector<Vector3> vertices;
    std::vector<Md3Triangle> triangles;
};

struct Model {
    // One per surface the header counts (none for a count below 1).
    std::vector<ModelObject> objects;
    // Tags per frame, as the model's header gives it (possibly negative).
    std::int32_t numOfTags = 0;
    // The first frame's tag records, numOfTags of them (none for a count
    // below 1).
    std::vector<Md3Tag> tags;
};

}  // namespace md3
