// Checked arithmetic on positions and block sizes in a model file.
//
// The format adds offsets and multiplies counts in 32 bits; a crafted header
// can make those sums wrap or a count claim far more records than the file
// holds. Positions here are formed in 64-bit arithmetic and every block is
// checked against the bytes the file really has before anything is allocated
// for it.
#pragma once

#include <cstdint>

namespace md3 {

// The number of records a signed count stands for: a count of 0 or less is an
// empty block.
inline std::int64_t recordsOf(std::int32_t count) { return count > 0 ? count : 0; }

// Records in a block of `a` × `b` records, each count taken by recordsOf.
// Both factors are below 2^31, so the product fits in 62 bits.
inline std::int64_t recordsOf(std::int32_t a, std::int32_t b) { return recordsOf(a) * recordsOf(b); }

// True when `records` records of `recordSize` bytes starting at `position` lie
// wholly within a file of `fileSize` bytes. Compares against the bytes that
// remain instead of adding, so nothing can overflow.
inline bool blockFits(std::int64_t position, std::int64_t records, std::int64_t recordSize, std::int64_t fileSize) {
    if (records == 0) return true;
    if (position < 0 || position > fileSize) return false;
    return records <= (fileSize - position) / recordSize;
}

// 32-bit two's-complement arithmetic without signed-overflow undefined
// behaviour: the format's own sums and products wrap.
inline std::int32_t wrapAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t wrapMul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

}  // namespace md3
