// The bounds file of a loaded model and its trace, both made from the file's
// finished records (sidefile/records.h gives the layout).
#pragma once

#include <string>
#include <vector>

#include "extentgen/model.h"
#include "sidefile/outcome.h"
#include "sidefile/records.h"

namespace extentgen {

// The records of the model's bounds file: the header with the model's two
// counts, one ObjectBounds per object (its name, cut to 63 characters, and
// its box), then the first numOfTags tag records, frame 0's, unchanged.
sidefile::BoundsFile boundsFileOf(const Model& model);

// The lines that trace the bounds file on standard output, made from its
// records: the object count, then per object its name, its box and an empty
// line, then the tag count and per tag its name and origin.
std::vector<sidefile::Line> boundsTrace(const sidefile::BoundsFile& file);

// A float32 as C's "%g" shows it at precision 6 ("40.5", "1e-05",
// "1.23457e+06"), with infinities and NaN spelled "inf", "-inf", "nan" and
// "-nan" on every system.
std::string formatFloat(float value);

}  // namespace extentgen
