#include "extentgen/bounds_outcome.h"

#include <utility>

#include "extentgen/bounds_file.h"
#include "extentgen/md3_loader.h"
#include "platform/quoted_name.h"
#include "sidefile/records.h"
#include "sidefile/side_file_writer.h"

namespace extentgen {

sidefile::Outcome boundsOutcome(const std::string& name, const md3::ModelFile& file, Model* loaded,
                                sidefile::Console console) {
    sidefile::Outcome outcome;
    const bool lines = console == sidefile::Console::Lines;
    if (lines) outcome.lines.push_back(sidefile::errLine("File Found:" + name));

    Model model;
    Md3Loader loader;
    const LoadFailure failure = file.bytes == nullptr ? LoadFailure::CannotOpen : loader.load(model, *file.bytes);
    if (failure != LoadFailure::None) {
        const std::string line = lines ? failureLine(failure, name) : std::string();
        if (!line.empty()) outcome.lines.push_back(sidefile::errLine(line));
        if (lines) outcome.lines.push_back(sidefile::errLine("Failed to load md3"));
        // The same words, with the name as reports print it.
        const std::string words = failureLine(failure, platform::quotedName(name));
        outcome.refusal = words.empty() ? "Failed to load md3" : words;
        outcome.reason = file.bytes == nullptr ? file.failure : loader.reason();
    } else {
        const sidefile::BoundsFile records = boundsFileOf(model);
        outcome.action = sidefile::SideFileAction::Write;
        outcome.sideFile = sidefile::sideFileName(name, "bounds");
        outcome.bytes = sidefile::boundsFileBytes(records);
        if (lines) {
            outcome.lines.push_back(sidefile::errLine("Writing bounds File:" + outcome.sideFile));
            outcome.trace = boundsTrace(records);
            outcome.written = sidefile::errLine("Bounds file created successfully");
            outcome.notWritten = sidefile::errLine("Failed to write bounds file");
        }
    }
    if (loaded != nullptr) *loaded = std::move(model);
    return outcome;
}

}  // namespace extentgen
