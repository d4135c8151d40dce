// The bounds file of a loaded model, and the trace that the tool prints of
// it (sidefile/records.h gives the layout).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "md3/model.h"
#include "sidefile/records.h"

namespace extentgen {

// The records of the model's bounds file: the header with the model's two
// counts, one ObjectBounds per object (its name, cut to 63 characters, and
// its box), then the first numOfTags tag records, frame 0's, unchanged.
sidefile::BoundsFile boundsFileOf(const md3::Model& model);

// Hands `line` each line of the trace of the bounds file `bytes` (one the
// tool made): the object count, then per object its name, its box and an
// empty line, then the tag count and per tag its name and origin.
void traceBoundsFile(const std::vector<unsigned char>& bytes, const std::function<void(const std::string&)>& line);

}  // namespace extentgen
