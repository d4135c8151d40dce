// Sizes and positions in a model file, and what of them fits in memory.
//
// The format adds offsets and multiplies counts in 32 bits; a crafted header
// can make those sums wrap or a count claim far more records than the file
// holds. Positions and block sizes here are formed in 64-bit arithmetic, every
// block is checked against the bytes the file really has before anything is
// allocated for it, and a block's size in bytes is checked against what this
// program can address (a 32-bit program: less than 2 GiB in one array) before
// it becomes a size_t.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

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

// Where a block of `records` records of `recordSize` bytes at `position`
// ends (`position` and `records` at least 0), or the largest position there
// is when that lies beyond it: a block that big lies past the end of any file.
inline std::int64_t blockEnd(std::int64_t position, std::int64_t records, std::int64_t recordSize) {
    constexpr std::int64_t kFarthest = std::numeric_limits<std::int64_t>::max();
    if (records > (kFarthest - position) / recordSize) return kFarthest;
    return position + records * recordSize;
}

// The largest number of bytes one array of this program can hold: the
// largest object size its pointer arithmetic allows.
constexpr std::uint64_t kMaxArrayBytes = static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max());

// `records` records of `recordSize` bytes as a size in bytes of this program
// (`records` at least 0, `recordSize` at least 1). False, with `bytes`
// untouched, when one array of this program cannot hold them: in a 32-bit
// program any block of 2 GiB or more, whose size would wrap in its size_t.
inline bool bytesInMemory(std::int64_t records, std::int64_t recordSize, std::size_t& bytes) {
    if (records < 0 || recordSize < 1) return false;
    if (static_cast<std::uint64_t>(records) > kMaxArrayBytes / static_cast<std::uint64_t>(recordSize)) return false;
    bytes = static_cast<std::size_t>(static_cast<std::uint64_t>(records) * static_cast<std::uint64_t>(recordSize));
    return true;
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
