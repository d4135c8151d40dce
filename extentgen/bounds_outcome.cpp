#include "extentgen/bounds_outcome.h"

#include <utility>

#include "extentgen/bounds_file.h"
#include "extentgen/md3_loader.h"
#include "sidefile/records.h"
#include "sidefile/side_file_writer.h"

namespace extentgen {
namespace {

sidefile::Line err(std::string text) { return {sidefile::Stream::Err, std::move(text)}; }

}  // namespace

sidefile::Outcome boundsOutcome(const std::string& name, platform::InputFile& file, Model* loaded) {
    sidefile::Outcome outcome;
    outcome.lines.push_back(err("File Found:" + name));

    Model model;
    const LoadFailure failure = Md3Loader().load(model, file);
    if (failure != LoadFailure::None) {
        const std::string line = failureLine(failure, name);
        if (!line.empty()) outcome.lines.push_back(err(line));
        outcome.lines.push_back(err("Failed to load md3"));
        outcome.refusal = line.empty() ? "Failed to load md3" : line;
    } else {
        const sidefile::BoundsFile records = boundsFileOf(model);
        outcome.leavesSideFile = true;
        outcome.sideFile = sidefile::sideFileName(name, "bounds");
        outcome.lines.push_back(err("Writing bounds File:" + outcome.sideFile));
        outcome.bytes = sidefile::boundsFileBytes(records);
        outcome.trace = boundsTrace(records);
        outcome.written = err("Bounds file created successfully");
        outcome.notWritten = err("Failed to write bounds file");
    }
    if (loaded != nullptr) *loaded = std::move(model);
    return outcome;
}

}  // namespace extentgen
