// extentgen's work on one model: load it, and make its bounds file and the
// lines that report it. Nothing is printed or written here (see
// platform::carryOut).
#pragma once

#include <string>

#include "extentgen/model.h"
#include "md3/byte_source.h"
#include "sidefile/outcome.h"

namespace extentgen {

// The outcome of the model found as `name`, whose file is `file`. Lines, all on standard error but the
// trace:
//   File Found:NAME
//   then, for a model that loads: Writing bounds File:NAME.bounds, the
//   bounds file (its trace on standard output) and "Bounds file created
//   successfully" or "Failed to write bounds file";
//   for one that does not: the loader's line (none for a file too short to
//   hold a header) and "Failed to load md3", and no bounds file.
// When `loaded` is given, the loaded model is left there (an empty model for
// one that did not load). With Console::NoLines, no line is made.
sidefile::Outcome boundsOutcome(const std::string& name, const md3::ModelFile& file, Model* loaded = nullptr,
                                sidefile::Console console = sidefile::Console::Lines);

}  // namespace extentgen
