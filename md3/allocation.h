// Allocation of record arrays whose size comes from a file.
//
// Counts are checked against the file's size before anything is reserved, but
// a large, legitimate block can still be more than the process can have (on a
// 32-bit system in particular). Such a failure is reported as a false result,
// never by a crash, an escaping exception or a size that wraps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

#include "md3/sizes.h"

namespace md3 {

// Makes `array` hold exactly `count` zero-filled records. False, with `array`
// empty, when that many records cannot be had: their size in bytes must fit
// one array of this program (bytesInMemory), so on true the array's size in
// bytes, `count` × sizeof(T), is a size_t that did not wrap.
template <typename T>
bool tryResize(std::vector<T>& array, std::int64_t count) {
    std::vector<T>().swap(array);
    if (count <= 0) return true;
    std::size_t bytes = 0;
    if (!bytesInMemory(count, sizeof(T), bytes) || static_cast<std::uint64_t>(count) > array.max_size()) return false;
    try {
        array.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

}  // namespace md3
