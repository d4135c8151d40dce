// sidecheck: tells whether the side files beside the models of a folder are
// what extentgen and attachgen would leave there now. One line per model on
// standard output, a summary line, and an exit status that a build script can
// act on. It writes nothing and changes nothing in the folder.
#include <string>
#include <vector>

#include "platform/arguments.h"
#include "platform/console.h"
#include "platform/directory_search.h"
#include "sidecheck/side_check.h"

namespace {

// Exit statuses.
constexpr int kCurrent = 0;
constexpr int kProblems = 1;
constexpr int kCannotCheck = 2;

const char* const kUsage = "Usage: sidecheck [FOLDER]";

const char* const kHelp[] = {
    kUsage,
    "",
    "Checks that the side files beside the MD3 models of FOLDER (default: the",
    "current directory) are what extentgen and attachgen would write there now.",
    "The models are found as the tools find them (\"*.md3\", letter case ignored)",
    "and each is read once; the folder is not changed.",
    "",
    "One line per model on standard output, in the order the folder lists them:",
    "  ok NAME.md3                 both side files are current",
    "  missing NAME.bounds         the tool would write it, but there is none",
    "  stale NAME.tag              it is there, but not what the tool would write now",
    "  unexpected NAME.bounds      the tool would write none for this model, but one is there",
    "  refused NAME.md3 (TOOL): REASON",
    "                              the tool refuses the model, in the tool's own words;",
    "                              a refused model whose side files are as the tools",
    "                              leave them counts as current",
    "A line such as \"3 models checked: 2 current, 1 with problems\" ends the output.",
    "",
    "Exit status:",
    "  0  every side file is current (also when there are no models)",
    "  1  a side file is missing, stale or unexpected",
    "  2  the folder cannot be entered or read, or the arguments are wrong",
};

int usageError(const std::string& message) {
    platform::printErr("sidecheck: " + message);
    platform::printErr(kUsage);
    return kCannotCheck;
}

}  // namespace

int main(int argc, char** argv) {
    platform::prepareStandardStreams();
    const std::vector<std::string> arguments = platform::commandLineArguments(argc, argv);
    std::string folder;
    if (arguments.size() > 2) return usageError("too many arguments");
    if (arguments.size() == 2) {
        folder = arguments[1];
        if (folder == "--help") {
            for (const char* line : kHelp) platform::printOut(line);
            return kCurrent;
        }
        if (!folder.empty() && folder[0] == '-') return usageError("unknown option " + folder);
        if (!platform::enterFolder(folder)) {
            platform::printErr("sidecheck: cannot enter the folder " + folder);
            return kCannotCheck;
        }
    }

    sidecheck::SideCheck checker;
    std::size_t checked = 0;
    std::size_t current = 0;
    const bool complete = checker.checkFolder([&](const sidecheck::ModelCheck& check) {
        for (const std::string& line : check.lines) platform::printOut(line);
        ++checked;
        if (check.current) ++current;
    });
    platform::printOut(sidecheck::summaryLine(checked, current));
    if (!complete) {
        platform::printErr("sidecheck: cannot read the folder" + (folder.empty() ? std::string() : " " + folder));
        return kCannotCheck;
    }
    return current == checked ? kCurrent : kProblems;
}
