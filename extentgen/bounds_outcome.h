// extentgen's work on one model: load it and make its bounds file (its
// outcome), then carry that out, with the lines that report it.
#pragma once

#include <string>

#include "md3/byte_source.h"
#include "md3/md3_loader.h"
#include "md3/model.h"
#include "sidefile/outcome.h"

namespace extentgen {

// The outcome of the model found as `name`, whose file is `file`, read by
// `loader` (the caller's, kept for a run: see md3::Md3Loader). A model that
// loads gets its bounds file, NAME.bounds; one that does not is refused in
// the loader's words ("Invalid file format (Version not 15):NAME!"), or in
// "Failed to load md3" for a file too short to hold a header, for which the
// loader has none. When `loaded` is given, the loaded model is left there
// with what drawing it takes (md3::ModelParts::Drawing), an empty model for
// one that did not load; the verdict is the same either way. Throws std::bad_alloc when the
// system has not the memory now for what the model holds.
sidefile::Outcome boundsOutcome(const std::string& name, const md3::ModelFile& file, md3::Md3Loader& loader,
                                md3::Model* loaded = nullptr);

// The outcome of a model that this process has not the memory to load.
sidefile::Outcome outOfMemoryOutcome();

// Carries the outcome of the model found as `name` out, all lines on
// standard error but the trace:
//   File Found:NAME
//   then, for a model that loads: Writing bounds File:NAME.bounds, the
//   bounds file (its trace on standard output once it is open) and "Bounds
//   file created successfully" or "Failed to write bounds file";
//   for one that does not: the loader's line (none for a file too short to
//   hold a header) and "Failed to load md3", and no bounds file.
void carryOut(const std::string& name, const sidefile::Outcome& outcome, const sidefile::ToolOutput& output);

}  // namespace extentgen
