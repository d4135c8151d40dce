// The identification test: is this header the one of a model the bounds tool
// accepts ("IDP3", version 15)? The tag tool makes no such test.
#pragma once

#include "md3/records.h"

namespace md3 {

bool isIdentified(const Md3Header& header);

}  // namespace md3
