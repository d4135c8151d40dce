// sidecheck: tells whether the side files beside the models of folders (and,
// with -r, of every folder below them) are what extentgen and attachgen would
// write there now, and what lies there that should not. One line per model or
// problem on standard output, a summary line, and an exit status that a build
// script can act on. With --update it first makes the missing and stale side
// files as the tools would.
#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "md3tools/version.h"
#include "platform/arguments.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/quoted_name.h"
#include "sidecheck/reports.h"
#include "tree/command_line.h"
#include "tree/path_list.h"
#include "tree/pipeline.h"
#include "tree/progress.h"
#include "tree/tree_walk.h"

namespace {

// How many models the threads may read ahead of the report, per job and in
// all: enough to keep them busy across folders of a few models, while what
// is held stays small whatever the size of the tree.
constexpr std::size_t kReadAheadPerJob = 64;
constexpr std::size_t kReadAheadMost = 4096;

const char* const kUsage =
    "Usage: sidecheck [-r] [--update] [-j N] [-q] [--json] [--shard K/N] [--files-from LIST [-0]] [PATH...]";

const char* const kHelp[] = {
    kUsage,
    "",
    "Checks that the side files beside the MD3 models of each PATH (default: the",
    "current folder) are what extentgen and attachgen would write there now. The",
    "models are found as the tools find them (\"*.md3\", letter case ignored) and",
    "each is read once. A PATH may also be a model file: then its two side files",
    "are checked (and made), and nothing else of its folder; orphans, leftovers",
    "and conflicts with models not given are reported only for a folder given.",
    "A model is a path: given twice, in any spelling of its folder, or in a",
    "folder given, it is checked once; two names of one file (hard links) are",
    "two models, each with side files of its own.",
    "",
    "  -r, --recursive  also check every folder below each PATH (links to",
    "                   folders are not followed)",
    "  --update         make every missing or stale side file as the tool would",
    "                   (the same bytes, replacing the file whole) and report",
    "                   it as made, reading each model once; current side files",
    "                   are left untouched and nothing is deleted",
    "  --files-from LIST  also check the paths (folders or models) that LIST",
    "                   names, one a line (\"-\": standard input); LIST may be",
    "                   any file that can be read (a pipe, a FIFO) and is read",
    "                   to its end as it comes. An empty list, or one whose",
    "                   folders hold no model, is no work: 0 models and exit",
    "                   status 0. A line that holds a NUL byte, or is longer",
    "                   than any path, ends the run (exit status 2)",
    "  -0, --null       the paths of LIST each end in a NUL byte, not a line end",
    "  --shard K/N      check part K of N of the folders found (1 <= K <= N):",
    "                   every folder, with its orphans, leftovers and conflicts,",
    "                   lies in exactly one part, chosen by its path, so N runs",
    "                   given the same PATHs report between them what one run",
    "                   reports, and their JSON summaries add up to its summary",
    "  -j, --jobs N     read and check N models at once (default: the number of",
    "                   cores); the report is the same with any N",
    "  -q, --quiet      leave out the ok lines",
    "  --json           the report in JSON Lines, one object a line (below)",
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
    "With --update, a folder's wrote lines come before its other lines.",
    "A summary line ends the output: the models checked, how many are current,",
    "and a count of each kind of problem. While it works on a terminal, a line on",
    "standard error shows how far it has come.",
    "",
    "With --json each line is a JSON object whose \"type\" is the first word of",
    "the line above (\"ok\", \"missing\", ... \"wrote\"), with what the line is",
    "about: \"model\", \"models\" (conflict), \"side_file\", \"file\" (leftover),",
    "\"tool\", \"words\" (the tool's own) and \"reason\". The last is",
    "{\"type\":\"summary\"} with \"schema\" (the version of these objects: 1),",
    "\"exit_status\", the counts \"folders\", \"models\", \"current\" and",
    "\"with_problems\", \"problems\" (an object with a count for each kind of",
    "problem) and \"wrote\"; or, when the run cannot go on (exit status 2),",
    "{\"type\":\"error\"} with \"schema\", \"exit_status\", \"path\" (what it is",
    "about, where there is one), \"reason\" and \"message\" (the line on standard",
    "error). Every count adds up over the parts of --shard. A path is",
    "{\"text\": \"...\"} when it is valid UTF-8 and {\"bytes\": \"BASE64\"}",
    "otherwise: the bytes of the name in standard base64, so that every path is",
    "recovered byte for byte. In \"words\", \"reason\" and \"message\" a byte",
    "that is not UTF-8 becomes U+FFFD.",
    "",
    "Exit status:",
    "  0  every side file is current and nothing else is wrong",
    "  1  there is a problem of any kind above",
    "  2  a folder or list cannot be read, a file given is no model (*.md3), the",
    "     arguments are wrong, no model was found in any part (but with",
    "     --files-from), or the run cannot go on (no memory left for a model)",
};

// True when `--json` is among the arguments as an option, so that even an
// error in the others is reported in JSON.
bool asksForJson(const std::vector<std::string>& arguments) {
    for (std::size_t i = 1; i < arguments.size() && arguments[i] != "--"; ++i) {
        if (arguments[i] == "--json") return true;
    }
    return false;
}

// The arguments are wrong: the failure, then the usage line.
int usageError(sidecheck::Report& report, const std::string& message) {
    report.failure({message, false, "", ""});
    platform::printErr(kUsage);
    return sidecheck::kCannotCheck;
}

// The run, once the arguments are read.
int check(tree::CommandLine& line, sidecheck::Report& report) {
    std::vector<std::string> paths = line.paths;
    const bool recursive = line.recursive;
    const bool updating = line.own.count("--update") != 0;
    const bool listed = line.own.count("--files-from") != 0;
    if (line.own.count("-0") != 0 && !listed) return usageError(report, "-0 goes with --files-from");
    if (listed) {
        // The list is read as it comes; a path listed again adds nothing, so
        // what is held grows with the distinct paths alone.
        const std::string& from = line.own["--files-from"];
        tree::PathList list;
        std::set<std::string> listedPaths(paths.begin(), paths.end());
        std::string path;
        if (list.open(from, line.own.count("-0") != 0)) {
            while (list.next(path)) listedPaths.insert(path);
        }
        if (!list.error().empty()) return report.failure({list.error(), true, from, list.error()});
        paths.assign(listedPaths.begin(), listedPaths.end());
    }
    std::size_t jobs = std::max(1u, std::thread::hardware_concurrency());
    if (line.own.count("-j") != 0) {
        const std::string& given = line.own["-j"];
        if (given.size() > 4 || given.find_first_not_of("0123456789") != std::string::npos || std::stoi(given) < 1) {
            return usageError(report, "-j needs a number from 1 to 9999, not " + platform::quotedName(given));
        }
        jobs = static_cast<std::size_t>(std::stoi(given));
    }
    tree::Shard shard;
    if (line.own.count("--shard") != 0 && !tree::readShard(line.own["--shard"], shard)) {
        return usageError(report, "--shard needs K/N, part K of N (1 <= K <= N <= 999999), not " +
                                      platform::quotedName(line.own["--shard"]));
    }

    // Each folder is checked and reported as soon as it is listed, the
    // pool's threads reading the models of the next folders meanwhile: nothing
    // is kept for the whole tree but the counts. A folder that cannot be
    // listed ends the run after the lines of those before it, without a
    // summary.
    tree::CheckOptions options;
    options.threads = jobs;
    options.ahead.models = std::min<std::size_t>(kReadAheadPerJob * jobs, kReadAheadMost);
    options.mend = updating;
    tree::Walk found;
    tree::Tally tally;
    {
        tree::Progress progress(updating ? "sidecheck: checked and updated" : "sidecheck: checked", 0);
        // The report draws the progress line while it lives, whatever ends
        // the run.
        struct Shown {
            sidecheck::Report& report;
            ~Shown() { report.showProgress(nullptr); }
        } shown{report};
        report.showProgress(&progress);
        tree::FolderChecks checks(options, report);
        // A shard checks its own folders; the walk lists them all, to find
        // the folders below and to tell whether the tree holds any model.
        found.onFolder = [&checks, &shard](tree::ModelFolder& folder) {
            if (shard.holds(folder.path)) checks.add(folder);
        };
        // A list is work handed out: one without entries, or whose folders
        // hold no model, is no work, not an error.
        if (!listed || !paths.empty()) tree::walkTree(paths, recursive, true, found);
        checks.finish();
        tally = checks.tally();
    }
    const std::string problem = tree::walkProblem(found, paths, recursive);
    if (!found.failedPath.empty()) return report.failure({problem, true, found.failedPath, found.failure});
    if (!listed && !problem.empty()) return report.failure({problem, false, "", ""});
    return report.summary(tally);
}

}  // namespace

int main(int argc, char** argv) {
    platform::prepareStandardStreams();
    const std::vector<std::string> arguments = platform::commandLineArguments(argc, argv);
    // A folder's lines are held until its findings are all out.
    const sidecheck::Lines console{platform::holdOut, platform::holdErr, platform::flushLines};
    std::unique_ptr<sidecheck::Report> report = sidecheck::makeReport(asksForJson(arguments), false, console);
    // Whatever fails on the way (no memory left, a thread the system
    // refuses) ends the run with a line that says so and exit status 2: no
    // abort, and never a summary that could pass for a clean check.
    try {
        tree::CommandLine line;
        std::string error;
        const std::vector<tree::OwnOption> options = {{{"--update"}, ""},     {{"-q", "--quiet"}, ""},
                                                      {{"--json"}, ""},       {{"--files-from"}, "a file name"},
                                                      {{"-0", "--null"}, ""}, {{"-j", "--jobs"}, "a number"},
                                                      {{"--shard"}, "K/N"}};
        if (!tree::readCommandLine(arguments, options, line, error)) return usageError(*report, error);
        if (line.help) {
            for (const char* text : kHelp) platform::printOut(text);
            return sidecheck::kCurrent;
        }
        if (line.version) {
            platform::printOut(std::string("sidecheck ") + md3tools::kVersion);
            return sidecheck::kCurrent;
        }
        report = sidecheck::makeReport(line.own.count("--json") != 0, line.own.count("-q") != 0, console);
        return check(line, *report);
    } catch (const tree::CheckFailed& failed) {
        return report->failure({"cannot check " + platform::quotedName(failed.path) + ": " + failed.reason, true,
                                failed.path, failed.reason});
    } catch (const std::bad_alloc&) {
        return report->failure({"not enough memory to go on", false, "", ""});
    } catch (const std::exception& e) {
        return report->failure({std::string("cannot go on: ") + e.what(), false, "", ""});
    } catch (...) {
        return report->failure({"cannot go on", false, "", ""});
    }
}
