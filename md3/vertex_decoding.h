// Vertex positions are stored as int16 in units of 1/64. The quotient is exact
// in float32, so the decoded range is -512.0 to 511.984375 in steps of 1/64.
#pragma once

#include <cstdint>

#include "md3/records.h"

namespace md3 {

inline float decodeCoordinate(std::int16_t stored) {
    return static_cast<float>(static_cast<double>(stored) / 64.0);
}

inline Vector3 decodeVertex(const Md3Vertex& v) {
    return Vector3(decodeCoordinate(v.x), decodeCoordinate(v.y), decodeCoordinate(v.z));
}

}  // namespace md3
