// Allocation of record arrays whose size comes from a file.
//
// Counts are checked against the file's size before anything is reserved, but
// a large, legitimate block can still be more than one array of this program
// can hold (2 GiB or more in a 32-bit program): a fact of the model and the
// program, the same on every run, reported as a false result, never by a
// crash or a size that wraps. A block that fits but for which the system has
// no memory at the moment is a fact of this run, not of the model: that is
// std::bad_alloc, for the caller to report as such (a tool's "Not enough
// memory" line, a check that cannot go on).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

#include "md3/sizes.h"

namespace md3 {

// True when `count` records of T can be had at all: their size in bytes fits
// one array of this program (bytesInMemory) and a vector of T. Whether the
// system has the memory now is another matter (std::bad_alloc).
template <typename T>
bool canHold(std::int64_t count) {
    std::size_t bytes = 0;
    return count <= 0 ||
           (bytesInMemory(count, sizeof(T), bytes) && static_cast<std::uint64_t>(count) <= std::vector<T>().max_size());
}

// Makes `array` hold exactly `count` zero-filled records. False, with `array`
// empty, when that many records can never be had (canHold): so on true the
// array's size in bytes, `count` × sizeof(T), is a size_t that did not wrap.
// Throws std::bad_alloc when the system has not the memory now.
template <typename T>
bool tryResize(std::vector<T>& array, std::int64_t count) {
    std::vector<T>().swap(array);
    if (count <= 0) return true;
    if (!canHold<T>(count)) return false;
    try {
        array.resize(static_cast<std::size_t>(count));
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

}  // namespace md3
