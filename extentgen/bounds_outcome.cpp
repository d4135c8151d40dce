#include "extentgen/bounds_outcome.h"

#include <utility>

#include "extentgen/bounds_file.h"
#include "sidefile/records.h"
#include "sidefile/side_file_writer.h"

namespace extentgen {
namespace {

const char* const kFailedToLoad = "Failed to load md3";

// The loader's own line for a failure, which names the model: its words
// before and after the name. A file too short to hold a header has none:
// its words are the driver's.
sidefile::Words wordsFor(md3::LoadFailure failure) {
    switch (failure) {
    case md3::LoadFailure::CannotOpen:
        return {"Unable to find the file:", "!", true};
    case md3::LoadFailure::WrongFormat:
        return {"Invalid file format (Version not 15):", "!", true};
    case md3::LoadFailure::Corrupt:
        return {"Truncated or corrupt file:", "!", true};
    case md3::LoadFailure::OutOfMemory:
        return {"Not enough memory for the file:", "!", true};
    case md3::LoadFailure::None:
    case md3::LoadFailure::ShortHeader:
        break;
    }
    return {kFailedToLoad, "", false};
}

}  // namespace

sidefile::Outcome boundsOutcome(const std::string& name, const md3::ModelFile& file, md3::Md3Loader& loader,
                                md3::Model* loaded) {
    sidefile::Outcome outcome;
    md3::Model model;
    // A model that is kept is kept for drawing; the bounds file alone needs
    // neither the triangles nor the decoded vertices.
    const md3::ModelParts parts = loaded != nullptr ? md3::ModelParts::Drawing : md3::ModelParts::Bounds;
    const md3::LoadFailure failure =
        file.bytes == nullptr ? md3::LoadFailure::CannotOpen : loader.load(model, *file.bytes, parts);
    if (failure != md3::LoadFailure::None) {
        outcome.refusal = wordsFor(failure);
        outcome.reason = file.bytes == nullptr ? file.failure : loader.reason();
    } else {
        outcome.action = sidefile::SideFileAction::Write;
        outcome.sideFile = sidefile::sideFileName(name, "bounds");
        outcome.bytes = sidefile::boundsFileBytes(boundsFileOf(model));
    }
    if (loaded != nullptr) *loaded = std::move(model);
    return outcome;
}

sidefile::Outcome outOfMemoryOutcome() {
    sidefile::Outcome outcome;
    outcome.refusal = wordsFor(md3::LoadFailure::OutOfMemory);
    outcome.reason = "there is not the memory to load it";
    return outcome;
}

void carryOut(const std::string& name, const sidefile::Outcome& outcome, const sidefile::ToolOutput& output) {
    output.err("File Found:" + name);
    if (outcome.refused()) {
        // The loader's line, which names the model, where it has one.
        if (outcome.refusal.named) output.err(outcome.refusal.with(name));
        output.err(kFailedToLoad);
        return;
    }
    output.err("Writing bounds File:" + outcome.sideFile);
    const bool written = output.write(outcome.sideFile, outcome.bytes,
                                      [&outcome, &output] { traceBoundsFile(outcome.bytes, output.out); });
    output.err(written ? "Bounds file created successfully" : "Failed to write bounds file");
}

}  // namespace extentgen
