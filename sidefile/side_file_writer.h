// The bytes of a bounds file and of a tag file, made from their records: the
// header, then every record whole, in order, with no gaps
// (sidefile/records.h). What the side-file reader takes, these give back.
#pragma once

#include <vector>

#include "sidefile/records.h"

namespace sidefile {

std::vector<unsigned char> boundsFileBytes(const BoundsFile& file);
std::vector<unsigned char> tagFileBytes(const TagFile& file);

}  // namespace sidefile
