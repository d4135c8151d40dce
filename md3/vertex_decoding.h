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
inline float decodeCoordinate(std::int16_t stored) { return static_cast<float>(stored) * (1.0f / 64.0f); }

inline Vector3 decodeVertex(const Md3Vertex& v) {
    return Vector3(decodeCoordinate(v.x), decodeCoordinate(v.y), decodeCoordinate(v.z));
}

// Decodes `count` raw Md3Vertex records in place. `block` holds count * 12
// bytes; on entry the records (8 bytes each, as read from a file) fill its
// last count * 8 bytes, and on return it holds the `count` decoded Vector3
// values (x, y, z as float32), record after record, bit for bit those of
// decodeVertex on each record. Nothing outside the block is touched.
//
// This is the loader's inner loop, run for every vertex of every frame: the
// records are read straight into the memory that receives their values, so
// they are decoded while still in the processor's cache and pass through no
// other buffer. It works on several records at a time with the widest kernel
// that the processor has.
void decodeVerticesInPlace(void* block, std::size_t count);

// The kernels behind decodeVerticesInPlace, each of which must give the same
// bytes. Every kernel reads a group of records before it writes their values
// and writes nothing beyond them, which is what makes decoding in place safe:
// record i lies at byte 4 * count + 8 * i, past the end of value i - 1.
enum class DecodeKernel { Scalar, Sse2, Avx2, Avx512 };

// decodeVerticesInPlace with the given kernel; false, with nothing written,
// when this build or this processor has no such kernel.
bool decodeVerticesInPlaceWith(DecodeKernel kernel, void* block, std::size_t count);

// The kernel that decodeVerticesInPlace uses here: the widest that this build
// and this processor have.
DecodeKernel widestDecodeKernel();

}  // namespace md3
