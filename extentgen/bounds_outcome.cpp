#include "extentgen/bounds_outcome.h"

#include <utility>

#include "extentgen/bounds_file.h"
#include "extentgen/md3_loader.h"
#include "sidefile/records.h"
#include "sidefile/side_file_writer.h"

namespace extentgen {

sidefile::Outcome boundsOutcome(const std::string& name, md3::ByteSource* file, Model* loaded) {
    sidefile::Outcome outcome;
    outcome.lines.push_back(sidefile::errLine("File Found:" + name));

    Model model;
    const LoadFailure failure = file == nullptr ? LoadFailure::CannotOpen : Md3Loader().load(model, *file);
    if (failure != LoadFailure::None) {
        const std::string line = failureLine(failure, name);
        if (!line.empty()) outcome.lines.push_back(sidefile::errLine(line));
        outcome.lines.push_back(sidefile::errLine("Failed to load md3"));
        outcome.refusal = line.empty() ? "Failed to load md3" : line;
    } else {
        const sidefile::BoundsFile records = boundsFileOf(model);
        outcome.leavesSideFile = true;
        outcome.sideFile = sidefile::sideFileName(name, "bounds");
        outcome.lines.push_back(sidefile::errLine("Writing bounds File:" + outcome.sideFile));
        outcome.bytes = sidefile::boundsFileBytes(records);
        outcome.trace = boundsTrace(records);
        outcome.written = sidefile::errLine("Bounds file created successfully");
        outcome.notWritten = sidefile::errLine("Failed to write bounds file");
    }
    if (loaded != nullptr) *loaded = std::move(model);
    return outcome;
}

}  // namespace extentgen
