// attachgen's work on one model: read its header and its first frame's tags
// and make its tag file (its outcome), then carry that out, with the lines
// that report it. Of the model only the 108-byte header and the tag records
// at its ofsTags are read; its magic and version are not examined.
#pragma once

#include <string>

#include "md3/byte_source.h"
#include "sidefile/outcome.h"
#include "sidefile/records.h"

namespace attachgen {

enum class TagFileContent {
    NotOpened,  // the model cannot be opened or is shorter than its header: no tag file is touched
    None,       // the tag offset is negative: no tag file is touched
    Empty,      // the tags are not all in the model: a tag file of length 0
    Whole,      // the header and every tag record
};

// What the tag file of the model `file` holds; `tagFile` gets its records
// when Whole. `reason`, when given, gets why it is not Whole, in plain words
// ("the file is empty").
TagFileContent tagFileOf(const md3::ModelFile& file, sidefile::TagFile& tagFile, std::string* reason = nullptr);

// The outcome of the model found as `name`, whose file is `file`: its tag
// file, NAME.tag, whole; an empty one for a model whose tags are not all
// there; none for a model that does not open or whose tag offset is
// negative.
sidefile::Outcome tagOutcome(const std::string& name, const md3::ModelFile& file);

// The outcome of a model that this process has not the memory to read.
sidefile::Outcome outOfMemoryOutcome();

// Carries the outcome of the model found as `name` out, all lines on
// standard output:
//   File Found: NAME
//   then "Failed to load md3" for a model that does not open;
//   else Writing Tag File: NAME.tag, the tag file, and "Tag file created
//   successfully" or "Failed to write tag file".
void carryOut(const std::string& name, const sidefile::Outcome& outcome, const sidefile::ToolOutput& output);

}  // namespace attachgen
