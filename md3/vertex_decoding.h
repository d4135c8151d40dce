// Vertex positions are stored as int16 in units of 1/64. The quotient is exact
// in float32, so the decoded range is -512.0 to 511.984375 in steps of 1/64.
#pragma once

#include <cstdint>

#include "md3/records.h"

namespace md3 {

// Every int16 is exact in float32 and 1/64 is a power of two, so the product
// is the exact quotient: the same value as a division in double precision.
inline float decodeCoordinate(std::int16_t stored) { return static_cast<float>(stored) * (1.0f / 64.0f); }

inline Vector3 decodeVertex(const Md3Vertex& v) {
    return Vector3(decodeCoordinate(v.x), decodeCoordinate(v.y), decodeCoordinate(v.z));
}

}  // namespace md3
