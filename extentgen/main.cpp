// extentgen: writes a bounds file beside every model of the current
// directory. The driver's and the loader's lines go to standard error, the
// bounds file trace to standard output. Every argument is ignored (one line
// on standard error says so first), but --help or --version given alone:
// they print and exit, touching no file.
#include <new>
#include <string>
#include <vector>

#include "extentgen/bounds_outcome.h"
#include "md3/md3_loader.h"
#include "platform/arguments.h"
#include "platform/console.h"
#include "platform/directory_search.h"
#include "platform/file_source.h"
#include "platform/side_file_output.h"

namespace {

const std::vector<const char*> kHelp = {
    "Usage: extentgen",
    "",
    "Writes NAME.bounds beside every NAME.md3 of the current folder (\"*.md3\",",
    "letter case ignored): the box of each surface of the model's first frame",
    "and its tags. Each model is reported on standard error, each record written",
    "on standard output. Subfolders are not searched. Every argument is ignored",
    "(a line on standard error says so first), but one of these given alone:",
    "",
    "  --help     show this text",
    "  --version  show the version",
};

}  // namespace

int main(int argc, char** argv) {
    platform::prepareStandardStreams();
    // Arguments are ignored, but not silently: one line says so first.
    std::string ignored;
    if (platform::answeredHelpOrVersion(argc, argv, "extentgen", kHelp, ignored)) return 0;
    if (!ignored.empty()) platform::printErr(ignored);
    // The models in the order the system lists them; a folder that cannot
    // be listed to its end gives the models listed before.
    std::vector<std::string> models;
    platform::findModels(".", models);
    if (models.empty()) {
        platform::printErr("No Files Found");
        return 0;
    }
    // One source and one loader for the run, whose buffers serve model after
    // model.
    platform::FileSource model;
    md3::Md3Loader loader;
    // A model's lines are held until it is done (platform::flushLines).
    const sidefile::ToolOutput console{platform::holdOut, platform::holdErr, platform::wroteSideFile};
    for (const std::string& found : models) {
        // The model is closed before its bounds file is written. Nothing is
        // printed before its outcome is whole, so a model whose outcome this
        // process has no memory for is reported as one the loader cannot
        // hold, and the run goes on.
        sidefile::Outcome outcome;
        try {
            outcome = extentgen::boundsOutcome(found, model.openModel(found), loader);
        } catch (const std::bad_alloc&) {
            outcome = extentgen::outOfMemoryOutcome();
        }
        model.close();
        extentgen::carryOut(found, outcome, console);
        platform::flushLines();
    }
    return 0;
}
