// Vertex positions are stored as int16 in units of 1/64. The quotient is exact
// in float32, so the decoded range is -512.0 to 511.984375 in steps of 1/64.
#pragma once

#include <cstddef>
#include <cstdint>

#include "md3/records.h"

namespace md3 {

// Every int16 is exact in float32 and 1/64 is a power of two, so the product
// is the exact quotient: the same value as a division in double precision,
// at a fraction of the cost.
inline float decodeCoordinate(std::int16_t stored) {
    return static_cast<float>(stored) * (1.0f / 64.0f);
}

inline Vector3 decodeVertex(const Md3Vertex& v) {
    return Vector3(decodeCoordinate(v.x), decodeCoordinate(v.y), decodeCoordinate(v.z));
}

// Decodes `count` raw Md3Vertex records (8 bytes each, as read from a file)
// into `count` Vector3 values (12 bytes each: x, y, z as float32) at `out`.
// The result is bit for bit that of decodeVertex on each record; this is the
// loader's inner loop, run for every vertex of every frame, so it works on
// several vertices at a time with the widest kernel that the processor has.
void decodeVertices(const void* records, std::size_t count, void* out);

// The kernels behind decodeVertices, each of which must give the same bytes.
enum class DecodeKernel { Scalar, Sse2, Avx2 };

// decodeVertices with the given kernel; false, with nothing written, when
// this build or this processor has no such kernel.
bool decodeVerticesWith(DecodeKernel kernel, const void* records, std::size_t count, void* out);

}  // namespace md3
