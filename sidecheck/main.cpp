// sidecheck: tells whether the side files beside the models of folders (and,
// with -r, of every folder below them) are what extentgen and attachgen would
// write there now, and what lies there that should not. One line per model or
// problem on standard output, a summary line, and an exit status that a build
// script can act on. With --update it first makes the missing and stale side
// files as the tools would.
#include <string>
#include <vector>

#include "md3tools/version.h"
#include "platform/arguments.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/quoted_name.h"
#include "platform/side_file_output.h"
#include "tree/command_line.h"
#include "tree/progress.h"
#include "tree/side_check.h"
#include "tree/tree_walk.h"

namespace {

// Exit statuses.
constexpr int kCurrent = 0;
constexpr int kProblems = 1;
constexpr int kCannotCheck = 2;

const char* const kUsage = "Usage: sidecheck [-r] [--update] [PATH...]";

const char* const kHelp[] = {
    kUsage,
    "",
    "Checks that the side files beside the MD3 models of each PATH (default: the",
    "current folder) are what extentgen and attachgen would write there now. The",
    "models are found as the tools find them (\"*.md3\", letter case ignored) and",
    "each is read once.",
    "",
    "  -r, --recursive  also check every folder below each PATH (links to",
    "                   folders are not followed)",
    "  --update         first make every missing or stale side file as the tool",
    "                   would (the same bytes, replacing the file whole), then",
    "                   check; current side files are left untouched and nothing",
    "                   is deleted",
    "  -h, --help       show this text",
    "  --version        show the version",
    "",
    "Lines on standard output, each naming its file by its path, folder by folder",
    "(a folder before the folders in it), sorted by name within a folder:",
    "  ok PATH.md3                both side files are current",
    "  missing PATH.bounds        the tool would write it, but there is none",
    "  stale PATH.tag             it is there, but not what the tool would write now",
    "  unexpected PATH.bounds     the tool writes none for this model, but one is there",
    "  refused PATH.md3 (TOOL): WORDS: REASON",
    "                             the tool refuses the model: its own WORDS, then",
    "                             the REASON in plain words (\"the file is empty\").",
    "                             The game gets no side file from it: none is",
    "                             missing, --update writes none, and only what the",
    "                             tool itself leaves (an empty tag file) may be there",
    "  conflict A.md3 A.MD3: PATH.bounds",
    "                             two models would share one side file",
    "  blocked PATH.bounds: WHAT  something that is not a side file stands at its",
    "                             name (a folder, a FIFO), it cannot be read, or its",
    "                             path is too long",
    "  orphan PATH.tag            a side file without its model",
    "  leftover .PATH.tag.N.tmp   the temporary file of a run that died (also a",
    "                             page's: .NAME.html.N.tmp)",
    "  wrote PATH.bounds          (--update) made the side file",
    "A PATH that holds a control character, a backslash, a double quote, bytes",
    "that are not UTF-8 or characters that turn the direction of text is printed",
    "in double quotes with escapes: \\n \\t \\r \\a \\b \\f \\v \\\" \\\\, \\ooo (octal) for",
    "any other control byte and each byte that is not UTF-8, \\uXXXX for a C1",
    "control, a direction mark or override, U+2028, U+2029 and a lone surrogate",
    "of a Windows name. Every other PATH is printed as it is. A folder named",
    "twice, in any spelling, is checked once. A link at a side file's name is",
    "judged by the file it leads to; one that leads to none (dangling, looping)",
    "is missing, and --update replaces the link, as the tools do.",
    "A summary line ends the output: the models checked, how many are current,",
    "and a count of each kind of problem. While it works on a terminal, a line on",
    "standard error shows how far it has come.",
    "",
    "Exit status:",
    "  0  every side file is current and nothing else is wrong",
    "  1  there is a problem of any kind above",
    "  2  a folder cannot be read, the arguments are wrong, or no model was found",
};

int cannotCheck(const std::string& message) {
    platform::printErr("sidecheck: " + message);
    return kCannotCheck;
}

int usageError(const std::string& message) {
    cannotCheck(message);
    platform::printErr(kUsage);
    return kCannotCheck;
}

// Walks the paths; false, with the line that says why printed, when that
// cannot be done or finds no model.
bool walk(const std::vector<std::string>& paths, bool recursive, tree::Walk& walk) {
    walk = tree::walkTree(paths, recursive);
    const std::string problem = tree::walkProblem(walk, paths, recursive);
    if (problem.empty()) return true;
    cannotCheck(problem);
    return false;
}

// Makes every missing or stale side file as the tool would, one line for each.
void update(const tree::Walk& walk) {
    tree::Progress progress("sidecheck: updating", tree::modelCount(walk));
    for (const tree::ModelFolder& folder : walk.folders) {
        tree::checkFolder(folder, [&progress](tree::ModelCheck& model) {
            progress.step();
            for (const auto& [side, outcome] :
                 {std::make_pair(&model.boundsFile, &model.bounds), std::make_pair(&model.tagFile, &model.tag)}) {
                const bool outOfDate = side->state == tree::SideState::Missing || side->state == tree::SideState::Stale;
                // A model that the tool refuses gets nothing: the game
                // has no use for what the tool would leave.
                if (!outOfDate || outcome->refused()) continue;
                progress.hide();
                const std::string shown = platform::quotedName(side->path);
                std::string failure;
                if (platform::writeSideFile(side->path, outcome->bytes, &failure) == platform::SideFileWrite::Written) {
                    platform::printOut("wrote " + shown);
                } else {
                    platform::printErr("sidecheck: cannot write " + shown + ": " + failure);
                }
            }
        });
    }
}

}  // namespace

int main(int argc, char** argv) {
    platform::prepareStandardStreams();
    tree::CommandLine line;
    std::string error;
    if (!tree::readCommandLine(platform::commandLineArguments(argc, argv), {{{"--update"}, ""}}, line, error)) {
        return usageError(error);
    }
    if (line.help) {
        for (const char* text : kHelp) platform::printOut(text);
        return kCurrent;
    }
    if (line.version) {
        platform::printOut(std::string("sidecheck ") + md3tools::kVersion);
        return kCurrent;
    }
    const std::vector<std::string>& paths = line.paths;
    const bool recursive = line.recursive;
    const bool updating = line.own.count("--update") != 0;

    tree::Walk found;
    if (!walk(paths, recursive, found)) return kCannotCheck;
    if (updating) {
        update(found);
        // The check that follows is made afresh, on what is there now.
        if (!walk(paths, recursive, found)) return kCannotCheck;
    }

    tree::Tally tally;
    {
        tree::Progress progress("sidecheck: checked", tree::modelCount(found));
        for (const tree::ModelFolder& folder : found.folders) {
            const tree::FolderCheck check =
                tree::checkFolder(folder, [&progress](tree::ModelCheck&) { progress.step(); });
            progress.hide();
            for (const tree::Finding& finding : check.findings) platform::printOut(finding.line);
            tally.add(check);
        }
    }
    platform::printOut(tree::summaryLine(tally));
    return tally.problemCount() == 0 ? kCurrent : kProblems;
}
