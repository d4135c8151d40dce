// attachgen: writes a tag file beside every model of the current directory,
// reports each model on standard output, then waits for a key press. Every
// argument is ignored, but --help or --version given alone: they print and
// exit, touching no file and waiting for no key.
#include <string>
#include <vector>

#include "attachgen/tag_outcome.h"
#include "md3tools/version.h"
#include "platform/arguments.h"
#include "platform/console.h"
#include "platform/directory_search.h"
#include "platform/file_source.h"
#include "platform/key_wait.h"
#include "platform/side_file_output.h"

namespace {

const char* const kHelp[] = {
    "Usage: attachgen",
    "",
    "Writes NAME.tag beside every NAME.md3 of the current folder (\"*.md3\",",
    "letter case ignored): the tags of the model's first frame. Each model is",
    "reported on standard output; then it waits for a key press (not without a",
    "terminal). Subfolders are not searched; every argument is ignored, but one",
    "of these given alone:",
    "",
    "  --help     show this text",
    "  --version  show the version",
};

}  // namespace

int main(int argc, char** argv) {
    platform::prepareStandardStreams();
    const std::vector<std::string> arguments = platform::commandLineArguments(argc, argv);
    if (arguments.size() == 2 && arguments[1] == "--help") {
        for (const char* line : kHelp) platform::printOut(line);
        return 0;
    }
    if (arguments.size() == 2 && arguments[1] == "--version") {
        platform::printOut(std::string("attachgen ") + md3tools::kVersion);
        return 0;
    }
    platform::DirectorySearch search;
    std::string found;
    if (!search.first("*.md3", found)) {
        platform::printOut("No Files Found");
        platform::waitForKey();
        return 0;
    }
    // One source for the run, whose buffer serves model after model.
    platform::FileSource model;
    do {
        // The model is closed before its tag file is written: on Windows a
        // tag file that is a link to the model can be replaced only then.
        const sidefile::Outcome outcome = attachgen::tagOutcome(found, model.openModel(found));
        model.close();
        platform::carryOut(outcome);
    } while (search.next(found));
    search.end();

    platform::waitForKey();
    return 0;
}
