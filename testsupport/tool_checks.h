// The rules that every run of the two tools' code keeps, whatever a model file
// holds. The fuzz targets apply them to every input they make; the test suite
// applies them to the catalogue models and to every input kept in
// fuzz/regressions/.
//
// Each check works out the tool's outcome for the model's bytes, read from
// memory, in this process (extentgen::boundsOutcome or attachgen::tagOutcome)
// under the name `name`, and compares it with what the model's bytes call
// for. Broken rules come back as sentences in `faults`.
#pragma once

#include <string>
#include <vector>

#include "sidefile/outcome.h"

namespace md3test {

struct ToolResult {
    sidefile::Outcome outcome;
    // Bounds tool: the model loaded. Tag tool: a whole tag file.
    bool accepted = false;
    // The side file the tool leaves, when it leaves one.
    bool sideFileExists = false;
    std::string sideFile;
    // The lines the tool prints for the model, one entry per line, when its
    // side file can be written: `out` for standard output, `err` for
    // standard error.
    std::vector<std::string> out;
    std::vector<std::string> err;
    std::vector<std::string> faults;
};

ToolResult checkBoundsTool(const std::string& model, const std::string& name = "model.md3");
ToolResult checkTagTool(const std::string& model, const std::string& name = "model.md3");

// True when the header's tag offset is where the bounds tool reads the tags:
// directly behind the frame block, or, for a model that the bounds tool reads
// by its header's offsets, the tag offset itself.
bool toolsShareTags(const std::string& model);

// Makes a model of at least a header's size one that both tools take and
// whose tags both read at the same place: "IDP3", version 15 and the tag
// offset of the bounds tool's tag block. False, with the model unchanged,
// when it is shorter than a header or that offset does not fit in 32 bits.
bool makeToolsShareTags(std::string& model);

// For a model whose tags both tools read at the same place and that both
// accepted: the two side files must carry the same tag count and the same
// tag records.
std::vector<std::string> checkAgreement(const std::string& model, const ToolResult& bounds, const ToolResult& tags);

// What the tag tool does with a model, worked out from the model's bytes.
enum class TagOutcome {
    NotOpened,   // shorter than a header
    Refused,     // negative tag offset: no tag file touched
    Unreadable,  // the tags are not all in the file: an empty tag file
    Written,     // a whole tag file
};

struct ExpectedTagFile {
    TagOutcome outcome = TagOutcome::NotOpened;
    std::string bytes;  // the tag file's bytes when Written
};

ExpectedTagFile expectedTagFile(const std::string& model);

}  // namespace md3test
