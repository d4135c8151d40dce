// The box over a surface's vertex records as they lie in a file, taken over
// their stored int16 (md3/md3_loader.cpp decodes it).
#pragma once

#include <cstddef>
#include <cstdint>

namespace md3 {

// Eight int16 lanes: two vertex records of four (x, y, z and the two bytes
// that are not read) side by side.
constexpr std::size_t kBoxLanes = 8;

// Widens `low` and `high`, lane by lane, over `pairs` pairs of vertex records
// at `lanes`. Every lane is kept, the unused ones too: a compiler keeps the
// eight in one vector register each (three instructions a vertex), where a
// lane that is dropped, or a loop vectorized across pairs (-O3, which its
// build turns off for this file), costs four times as many.
void widenBox(const std::int16_t* lanes, std::size_t pairs, std::int16_t (&low)[kBoxLanes],
              std::int16_t (&high)[kBoxLanes]);

}  // namespace md3
