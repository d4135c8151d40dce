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

#include "platform/arguments.h"
#include "platform/console.h"
#include "platform/directory_search.h"
#include "platform/files.h"
#include "platform/quoted_name.h"
#include "platform/step_files.h"
#include "sidecheck/reports.h"
#include "tree/command_line.h"
#include "tree/path_list.h"
#include "tree/pipeline.h"
#include "tree/progress.h"
#include "tree/tree_walk.h"
#include "tree/watch.h"

namespace {

// How many models the threads may read ahead of the report, per job and in
// all: enough to keep them busy across folders of a few models, while what
// is held stays small whatever the size of the tree.
constexpr std::size_t kReadAheadPerJob = 64;
constexpr std::size_t kReadAheadMost = 4096;

const char* const kUsage =
    "Usage: sidecheck [-r] [--update [--prune]] [-j N] [-q] [--json] [--shard K/N] [--files-from LIST [-0]] "
    "[PATH...]";
const char* const kStepUsage = "       sidecheck --update [--stamp] [-q] [--bounds-file FILE] [--tag-file FILE] MODEL";
const char* const kWatchUsage =
    "       sidecheck --watch [-r] [--update] [-j N] [-q] [--json] [--files-from LIST [-0]] [PATH...]";

// The options: the one table that reads them and prints them in --help.
const std::vector<tree::Option> kOptions = {
    {'r', "recursive", nullptr, nullptr, "also check every folder below each PATH (links to folders are not followed)"},
    {0, "update", nullptr, nullptr,
     "make every missing or stale side file as the tool would (the same bytes, replacing the file whole) and "
     "report it as made, reading each model once; current side files are left untouched and nothing is deleted "
     "(but with --prune). One that cannot be made stays a problem, and a line on standard error says why"},
    {0, "prune", nullptr, nullptr,
     "with --update, also remove the unexpected side files, orphans and leftovers found, each as a name (a link "
     "goes, what it leads to stays), and report each as removed: it is no problem any more. Only what this run found "
     "so "
     "goes, never a folder, a model or a read-only file; only in folders given whole: not with models given as "
     "files (on the command line or in LIST), nor with --watch"},
    {0, "files-from", "LIST", "a file name",
     "also check the paths (folders or models) that LIST names, one a line (\"-\": standard input); LIST may be "
     "any file that can be read (a pipe, a FIFO) and is read to its end as it comes. An empty list, or one whose "
     "folders hold no model, is no work: 0 models and exit status 0. A line that holds a NUL byte, or is longer "
     "than any path, ends the run (exit status 2)"},
    {'0', "null", nullptr, nullptr, "the paths of LIST each end in a NUL byte, not a line end"},
    {0, "shard", "K/N", "K/N",
     "check part K of N of the folders found (1 <= K <= N): every folder, with its orphans, leftovers and "
     "conflicts, lies in exactly one part, chosen by its path, so N runs given the same PATHs report between "
     "them what one run reports, and their JSON summaries add up to its summary"},
    {'j', "jobs", "N", "a number",
     "read and check N models at once (default: the number of cores); the report is the same with any N"},
    {'q', "quiet", nullptr, nullptr,
     "leave out what is fine: the ok lines, the wrote lines and, when nothing is wrong, the summary, so that "
     "nothing is printed when all is well (problems and failures still are; the JSON report leaves out its ok "
     "objects alone and keeps its summary)"},
    {0, "json", nullptr, nullptr, "the report in JSON Lines, one object a line (below)"},
    {0, "watch", nullptr, nullptr,
     "after the check, go on: follow the models and side files of each PATH as they change (the system's "
     "reports, no polling), and check again (and make, with --update) what changed once it has stopped "
     "changing, printing its lines as they come, until Ctrl+C or SIGTERM; then print the summary of the last "
     "state, whose exit status it gives. Not with --shard, --bounds-file, --tag-file, --stamp or --prune"},
    {0, "bounds-file", "FILE", "a file name",
     "for one MODEL given as a file: its bounds file is FILE, not the one beside it (--update makes the "
     "folders that lead to FILE). FILE may not be a model (*.md3)"},
    {0, "tag-file", "FILE", "a file name", "the same for its tag file"},
    {0, "stamp", nullptr, nullptr,
     "with --update: once checked and made, every side file that is current but older than its model is given "
     "the model's modification time, so that a build that compares times finds it made; a side file as new as its "
     "model keeps its time, and one whose time cannot be set is stale (a line on standard error says why)"},
    {'h', "help", nullptr, nullptr, "show this text"},
    {0, "version", nullptr, nullptr, "show the version"},
};

const char* const kAbout[] = {
    kUsage,
    kStepUsage,
    kWatchUsage,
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
    "The second form is a build's step for one model (md3tools_add_side_files):",
    "it makes the model's side files where it is told, prints nothing when all",
    "is well, and leaves them no older than the model; one that cannot be made",
    "so, or cannot be written, fails it with exit status 1.",
    "",
    "The third form follows the models as an artist saves them: after the check",
    "it watches each PATH and checks again (and makes) what changed once it has",
    "stopped changing, so that a model being written is never read, until Ctrl+C",
    "or SIGTERM ends it with the summary of the last state.",
    "",
    "Options may be bundled (-rq) and their values given as -j 2, -j2, --jobs 2",
    "or --jobs=2; after -- every word is a PATH.",
    "",
};

const char* const kAfterOptions[] = {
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
    "  leftover .PATH.tag.N.R.tmp the temporary file of a run that died (N the",
    "                             process number, R random; also a page's:",
    "                             .NAME.html.N.R.tmp)",
    "  wrote PATH.bounds          (--update) made the side file",
    "  removed PATH.tag           (--prune) removed the orphan, unexpected side",
    "                             file or leftover",
    "A PATH that holds a control character, a backslash, a double quote, bytes",
    "that are not UTF-8 or characters that turn the direction of text is printed",
    "in double quotes with escapes: \\n \\t \\r \\a \\b \\f \\v \\\" \\\\, \\ooo (octal) for",
    "any other control byte and each byte that is not UTF-8, \\uXXXX for a C1",
    "control, a direction mark or override, U+2028, U+2029 and a lone surrogate",
    "of a Windows name. Every other PATH is printed as it is. A folder named",
    "twice, in any spelling, is checked once. A link at a side file's name is",
    "judged by the file it leads to; one that leads to none (dangling, looping)",
    "is missing, and --update replaces the link, as the tools do.",
    "With --update, a folder's wrote and removed lines come before its other lines.",
    "A summary line ends the output: the models checked, how many are current,",
    "and a count of each kind of problem. While it works on a terminal, a line on",
    "standard error shows how far it has come.",
    "",
    "With --json each line is a JSON object whose \"type\" is the first word of",
    "the line above (\"ok\", \"missing\", ... \"wrote\", \"removed\"), with what the",
    "line is about: \"model\", \"models\" (conflict), \"side_file\", \"file\"",
    "(leftover), \"tool\", \"words\" (the tool's own), \"reason\" (also why --update,",
    "--stamp or --prune could not mend it) and \"problem\" (what a removed file",
    "was). The last is {\"type\":\"summary\"} with \"schema\" (the version of these",
    "objects: 1), \"exit_status\", the counts \"folders\", \"models\", \"current\"",
    "and \"with_problems\", \"problems\" (an object with a count for each kind of",
    "problem), \"wrote\" and \"removed\"; or, when the run cannot go on (exit",
    "status 2), {\"type\":\"error\"} with \"schema\", \"exit_status\", \"path\" (what",
    "it is about, where there is one), \"reason\" and \"message\" (the line on",
    "standard error). Every count adds up over the parts of --shard. A path is",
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

// Why the side file of one model may not be written as `file` (--bounds-file,
// --tag-file), or empty when it may: never over a model.
std::string whyNotAsSideFile(const std::string& file) {
    std::string name, why;
    if (!platform::nameTheSystemUses(file, name, why)) return why;
    if (platform::isModelName(name)) return "the tools would take it for a model";
    return std::string();
}

// The run, once the arguments are read.
int check(const tree::CommandLine& line, sidecheck::Report& report) {
    std::vector<std::string> paths = line.paths;
    const bool recursive = line.has("recursive");
    const bool updating = line.has("update");
    const bool listed = line.has("files-from");
    if (line.has("null") && !listed) return usageError(report, "-0 goes with --files-from");
    tree::CheckOptions options;
    options.mend = updating;
    options.stamp = line.has("stamp");
    options.prune = line.has("prune");
    options.boundsFile = line.value("bounds-file");
    options.tagFile = line.value("tag-file");
    const bool placed = !options.boundsFile.empty() || !options.tagFile.empty();
    const bool watching = line.has("watch");
    if (watching && (placed || options.stamp || line.has("shard"))) {
        return usageError(report, "--watch goes with none of --bounds-file, --tag-file, --stamp and --shard");
    }
    // What a step of --update does beyond making side files is asked of it
    // alone: without it they would pass for a check that did them.
    for (const char* step : {"stamp", "prune"}) {
        if (line.has(step) && !updating) return usageError(report, std::string("--") + step + " goes with --update");
    }
    if (watching && options.prune) return usageError(report, "--prune does not go with --watch");
    if (placed) {
        // The side files of one model, where the step says: a folder, a list
        // or a shard has more.
        if (paths.size() != 1 || !platform::isModelName(paths.front()) || recursive || listed || line.has("shard")) {
            return usageError(report,
                              "--bounds-file and --tag-file go with one MODEL (*.md3) and no -r, "
                              "--files-from or --shard");
        }
        if (options.boundsFile == options.tagFile) {
            return usageError(report, "--bounds-file and --tag-file name one file");
        }
        for (const std::string* file : {&options.boundsFile, &options.tagFile}) {
            if (file->empty()) continue;
            const std::string why = whyNotAsSideFile(*file);
            if (!why.empty()) {
                return usageError(report, "will not write a side file as " + platform::quotedName(*file) + ": " + why);
            }
            std::string failure;
            if (updating && !platform::makeFoldersFor(*file, failure)) {
                return report.failure({failure, true, *file, failure});
            }
        }
    }
    if (listed) {
        const std::string from = line.value("files-from");
        std::string error;
        if (!tree::addListedPaths(from, line.has("null"), paths, error))
            return report.failure({error, true, from, error});
    }
    if (options.prune) {
        // What no model calls for is known only of a folder looked at whole,
        // so --prune is refused before anything is removed.
        for (const std::string& path : paths) {
            if (tree::isModelFile(path)) {
                return usageError(report, "--prune goes with folders alone, not with the model " +
                                              platform::quotedName(path) + ": the rest of its folder is not looked at");
            }
        }
    }
    std::size_t jobs = std::max(1u, std::thread::hardware_concurrency());
    if (line.has("jobs")) {
        const std::string given = line.value("jobs");
        if (given.size() > 4 || given.find_first_not_of("0123456789") != std::string::npos || std::stoi(given) < 1) {
            return usageError(report, "-j needs a number from 1 to 9999, not " + platform::quotedName(given));
        }
        jobs = static_cast<std::size_t>(std::stoi(given));
    }
    tree::Shard shard;
    if (line.has("shard") && !tree::readShard(line.value("shard"), shard)) {
        return usageError(report, "--shard needs K/N, part K of N (1 <= K <= N <= 999999), not " +
                                      platform::quotedName(line.value("shard")));
    }

    // Each folder is checked and reported as soon as it is listed, the
    // pool's threads reading the models of the next folders meanwhile: nothing
    // is kept for the whole tree but the counts. A folder that cannot be
    // listed ends the run after the lines of those before it, without a
    // summary.
    options.threads = jobs;
    options.ahead.models = std::min<std::size_t>(kReadAheadPerJob * jobs, kReadAheadMost);
    // --watch: the paths are watched before the check, so that no change
    // after it goes unseen, and the check reports through the watch, which
    // keeps what it finds.
    std::unique_ptr<tree::Watch> watch;
    tree::Sink* sink = &report;
    if (watching && !(listed && paths.empty())) {
        watch = std::make_unique<tree::Watch>(
            paths, recursive, [](const std::string& text) { platform::printErr("sidecheck: " + text); });
        std::string failure;
        if (!watch->start(failure)) return report.failure({failure, false, "", ""});
        sink = &watch->recording(report);
    }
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
        tree::FolderChecks checks(options, *sink);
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
    if (!listed && !problem.empty()) {
        // A folder that has no model yet is one an artist may be about to
        // export into: the watch waits for its models.
        if (!watch) return report.failure({problem, false, "", ""});
        platform::printErr("sidecheck: " + problem + "; watching for models to come");
    }
    const int status = report.summary(tally);
    if (!watch) return status;
    // Each change that settles is checked again, its lines printed as they
    // come, until a stop is asked; the end says what a check of the last
    // state would.
    try {
        tree::Work work;
        while (watch->next(work)) watch->check(work, options);
    } catch (const tree::Stopped&) {
    }
    if (watch->nothingLeft()) return report.failure({"nothing left to watch: every path given is gone", false, "", ""});
    return report.summary(watch->tally());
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
        if (!tree::readCommandLine(arguments, kOptions, line, error)) return usageError(*report, error);
        if (line.has("help")) {
            for (const char* text : kAbout) platform::printOut(text);
            for (const std::string& text : tree::optionLines(kOptions)) platform::printOut(text);
            for (const char* text : kAfterOptions) platform::printOut(text);
            return sidecheck::kCurrent;
        }
        if (line.has("version")) {
            platform::printVersion("sidecheck");
            return sidecheck::kCurrent;
        }
        report = sidecheck::makeReport(line.has("json"), line.has("quiet"), console);
        return check(line, *report);
    } catch (const tree::Stopped&) {
        return report->failure({"stopped before the first check was done", false, "", ""});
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
