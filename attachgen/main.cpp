// attachgen: writes a tag file beside every model of the current directory,
// reports each model on standard output, then waits for a key press. Every
// argument is ignored (one line says so first), but --help or --version
// given alone: they print and exit, touching no file and waiting for no key.
#include <new>
#include <string>
#include <vector>

#include "attachgen/tag_outcome.h"
#include "platform/arguments.h"
#include "platform/console.h"
#include "platform/directory_search.h"
#include "platform/file_source.h"
#include "platform/key_wait.h"
#include "platform/side_file_output.h"

namespace {

const std::vector<const char*> kHelp = {
    "Usage: attachgen",
    "",
    "Writes NAME.tag beside every NAME.md3 of the current folder (\"*.md3\",",
    "letter case ignored): the tags of the model's first frame. Each model is",
    "reported on standard output; then it waits for a key press (not without a",
    "terminal). Subfolders are not searched. Every argument is ignored (a line",
    "says so first), but one of these given alone:",
    "",
    "  --help     show this text",
    "  --version  show the version",
};

}  // namespace

int main(int argc, char** argv) {
    platform::prepareStandardStreams();
    // Arguments are ignored, but not silently: one line says so first.
    std::string ignored;
    if (platform::answeredHelpOrVersion(argc, argv, "attachgen", kHelp, ignored)) return 0;
    if (!ignored.empty()) platform::printOut(ignored);
    // The models in the order the system lists them; a folder that cannot
    // be listed to its end gives the models listed before.
    std::vector<std::string> models;
    platform::findModels(".", models);
    if (models.empty()) {
        platform::printOut("No Files Found");
        platform::waitForKey();
        return 0;
    }
    // One source for the run. Of a model only the header and the first
    // frame's tags are read, each where it lies: reading a small model whole,
    // as the bounds tool gains by, would read mostly bytes never looked at.
    platform::FileSource model(0);
    // A model's lines are held until it is done (platform::flushLines).
    const sidefile::ToolOutput console{platform::holdOut, platform::holdErr, platform::wroteSideFile};
    for (const std::string& found : models) {
        // The model is closed before its tag file is written: on Windows a
        // tag file that is a link to the model can be replaced only then. A
        // model whose outcome this process has no memory for is one it
        // cannot load; nothing of it was printed yet, and the run goes on.
        sidefile::Outcome outcome;
        try {
            outcome = attachgen::tagOutcome(found, model.openModel(found));
        } catch (const std::bad_alloc&) {
            outcome = attachgen::outOfMemoryOutcome();
        }
        model.close();
        attachgen::carryOut(found, outcome, console);
        platform::flushLines();
    }

    platform::waitForKey();
    return 0;
}
