// The identification test: is this header the one of a model the bounds tool
// accepts ("IDP3", version 15)? The tag tool makes no such test. And the
// reasons, in plain words, why a file is no model that either tool can take.
#pragma once

#include <string>

#include "md3/byte_source.h"
#include "md3/records.h"

namespace md3 {

bool isIdentified(const Md3Header& header);

// "not an MD3 model (no IDP3 at its start)" when the file's first four bytes
// are there and are not the magic; empty otherwise.
std::string notAModel(ByteSource& bytes);

// Why a file holds no whole header: "the file is empty", that it is no MD3
// model at all, or "the file is shorter than an MD3 header (N of 108 bytes)".
std::string noHeaderReason(ByteSource& bytes);

}  // namespace md3
