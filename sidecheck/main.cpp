// sidecheck: tells whether the side files beside the models of folders (and,
// with -r, of every folder below them) are what extentgen and attachgen would
// write there now, and what lies there that should not. One line per model or
// problem on standard output, a summary line, and an exit status that a build
// script can act on. With --update it first makes the missing and stale side
// files as the tools would.
#include <algorithm>
#include <exception>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "md3tools/version.h"
#include "platform/arguments.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/quoted_name.h"
#include "platform/side_file_output.h"
#include "sidecheck/json_lines.h"
#include "tree/command_line.h"
#include "tree/path_list.h"
#include "tree/progress.h"
#include "tree/side_check.h"
#include "tree/tree_walk.h"

namespace {

// Exit statuses.
constexpr int kCurrent = 0;
constexpr int kProblems = 1;
constexpr int kCannotCheck = 2;

// The version of the JSON report's objects and fields (docs/JSON-REPORT.md),
// in every summary and error object.
constexpr std::size_t kJsonSchema = 1;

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

// The report, in lines for people or in JSON Lines, printed as it comes.
// A failure that ends the run is said on standard error and, in JSON, as an
// object of its own, so that a consumer of the report never reads an empty
// one as a clean check.
class Report {
public:
    explicit Report(bool json) : json_(json) {}
    // Once the arguments are read: the form they ask for.
    void takeForm(bool json, bool quiet) {
        json_ = json;
        quiet_ = quiet;
    }

    void finding(const tree::Finding& finding) {
        if (quiet_ && !finding.problem) return;
        if (!json_) {
            platform::printOut(finding.line);
            return;
        }
        sidecheck::JsonObject object;
        object.string("type", finding.problem ? tree::problemWord(finding.kind) : "ok");
        if (!finding.model.empty()) object.path("model", finding.model);
        if (!finding.models.empty()) object.paths("models", finding.models);
        if (!finding.sideFile.empty()) object.path("side_file", finding.sideFile);
        if (!finding.file.empty()) object.path("file", finding.file);
        if (!finding.tool.empty()) object.string("tool", finding.tool);
        if (!finding.words.empty()) object.string("words", finding.words);
        if (!finding.reason.empty()) object.string("reason", finding.reason);
        platform::printOut(object.text());
    }
    void wrote(const std::string& path, const std::string& model, const char* tool) {
        ++wrote_;
        if (json_) {
            platform::printOut(sidecheck::JsonObject()
                                   .string("type", "wrote")
                                   .path("model", model)
                                   .path("side_file", path)
                                   .string("tool", tool)
                                   .text());
        } else {
            platform::printOut("wrote " + platform::quotedName(path));
        }
    }
    // The summary, and the exit status it gives.
    int summary(const tree::Tally& tally) {
        const int status = tally.problemCount() == 0 ? kCurrent : kProblems;
        if (!json_) {
            platform::printOut(tree::summaryLine(tally));
            return status;
        }
        sidecheck::JsonObject problems;
        for (std::size_t kind = 0; kind < tree::kProblemKinds; ++kind) {
            problems.number(tree::problemWord(static_cast<tree::Problem>(kind)), tally.problems[kind]);
        }
        platform::printOut(sidecheck::JsonObject()
                               .string("type", "summary")
                               .number("schema", kJsonSchema)
                               .number("exit_status", static_cast<std::size_t>(status))
                               .number("folders", tally.folders)
                               .number("models", tally.models)
                               .number("current", tally.current)
                               .number("with_problems", tally.models - tally.current)
                               .object("problems", problems)
                               .number("wrote", wrote_)
                               .text());
        return status;
    }
    // The run cannot go on: `message` on standard error (after "sidecheck: "),
    // and the usage line when the arguments are wrong; in JSON an error
    // object with the path it is about (when `path` is given) and the reason.
    int failure(const std::string& message, const std::string* path = nullptr, const std::string& reason = "",
                bool usage = false) {
        platform::printErr("sidecheck: " + message);
        if (usage) platform::printErr(kUsage);
        if (json_) {
            sidecheck::JsonObject object;
            object.string("type", "error")
                .number("schema", kJsonSchema)
                .number("exit_status", static_cast<std::size_t>(kCannotCheck));
            if (path != nullptr) object.path("path", *path);
            object.string("reason", reason.empty() ? message : reason).string("message", "sidecheck: " + message);
            platform::printOut(object.text());
        }
        return kCannotCheck;
    }

private:
    bool json_;
    bool quiet_ = false;
    std::size_t wrote_ = 0;
};

// Makes the model's missing and stale side files as the tool would, and
// takes each one written for current. A model that the tool refuses gets
// nothing: the game has no use for what the tool would leave.
void mend(tree::ModelCheck& model, Report& report, tree::Progress& progress) {
    for (const auto& [tool, side, outcome] : {std::make_tuple("extentgen", &model.boundsFile, &model.bounds),
                                              std::make_tuple("attachgen", &model.tagFile, &model.tag)}) {
        const bool outOfDate = side->state == tree::SideState::Missing || side->state == tree::SideState::Stale;
        if (!outOfDate || outcome->refused()) continue;
        progress.hide();
        std::string failure;
        if (platform::writeSideFile(side->path, outcome->bytes, &failure) == platform::SideFileWrite::Written) {
            side->state = tree::SideState::Current;
            report.wrote(side->path, model.path, tool);
        } else {
            platform::printErr("sidecheck: cannot write " + platform::quotedName(side->path) + ": " + failure);
        }
    }
}

// True when `--json` is among the arguments as an option, so that even an
// error in the others is reported in JSON.
bool asksForJson(const std::vector<std::string>& arguments) {
    for (std::size_t i = 1; i < arguments.size() && arguments[i] != "--"; ++i) {
        if (arguments[i] == "--json") return true;
    }
    return false;
}

// The run, once the arguments are read.
int check(tree::CommandLine& line, Report& report) {
    std::vector<std::string> paths = line.paths;
    const bool recursive = line.recursive;
    const bool updating = line.own.count("--update") != 0;
    const bool listed = line.own.count("--files-from") != 0;
    if (line.own.count("-0") != 0 && !listed) return report.failure("-0 goes with --files-from", nullptr, "", true);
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
        if (!list.error().empty()) return report.failure(list.error(), &from, list.error());
        paths.assign(listedPaths.begin(), listedPaths.end());
    }
    std::size_t jobs = std::max(1u, std::thread::hardware_concurrency());
    if (line.own.count("-j") != 0) {
        const std::string& given = line.own["-j"];
        if (given.size() > 4 || given.find_first_not_of("0123456789") != std::string::npos || std::stoi(given) < 1) {
            return report.failure("-j needs a number from 1 to 9999, not " + platform::quotedName(given), nullptr, "",
                                  true);
        }
        jobs = static_cast<std::size_t>(std::stoi(given));
    }
    tree::Shard shard;
    if (line.own.count("--shard") != 0 && !tree::readShard(line.own["--shard"], shard)) {
        return report.failure(
            "--shard needs K/N, part K of N (1 <= K <= N <= 999999), not " + platform::quotedName(line.own["--shard"]),
            nullptr, "", true);
    }
    // As many threads as the system gives, up to those asked for.
    tree::CheckPool pool(jobs);

    // Each folder is checked and reported as soon as it is listed, the
    // pool's threads reading the models of the next folders meanwhile: nothing
    // is kept for the whole tree but the counts. A folder that cannot be
    // listed ends the run after the lines of those before it, without a
    // summary.
    tree::Tally tally;
    tree::Walk found;
    {
        tree::Progress progress(updating ? "sidecheck: checked and updated" : "sidecheck: checked", 0);
        tree::ModelReport mendModel = nullptr;
        if (updating) mendModel = [&](tree::ModelCheck& model) { mend(model, report, progress); };
        tree::FolderChecks checks(
            pool, std::min<std::size_t>(kReadAheadPerJob * pool.threads(), kReadAheadMost),
            [&progress](tree::ModelCheck&) { progress.step(); }, mendModel,
            [&](const tree::FolderCheck& check) {
                progress.hide();
                for (const tree::Finding& finding : check.findings) report.finding(finding);
                tally.add(check);
            });
        // A shard checks its own folders; the walk lists them all, to find
        // the folders below and to tell whether the tree holds any model.
        found.onFolder = [&checks, &shard](tree::ModelFolder& folder) {
            if (shard.holds(folder.path)) checks.add(folder);
        };
        // A list is work handed out: one without entries, or whose folders
        // hold no model, is no work, not an error.
        if (!listed || !paths.empty()) tree::walkTree(paths, recursive, true, found);
        checks.finish();
    }
    if (!found.failedPath.empty()) {
        return report.failure(tree::walkProblem(found, paths, recursive), &found.failedPath, found.failure);
    }
    const std::string problem = tree::walkProblem(found, paths, recursive);
    if (!listed && !problem.empty()) return report.failure(problem);
    return report.summary(tally);
}

}  // namespace

int main(int argc, char** argv) {
    platform::prepareStandardStreams();
    const std::vector<std::string> arguments = platform::commandLineArguments(argc, argv);
    Report report(asksForJson(arguments));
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
        if (!tree::readCommandLine(arguments, options, line, error)) return report.failure(error, nullptr, "", true);
        report.takeForm(line.own.count("--json") != 0, line.own.count("-q") != 0);
        if (line.help) {
            for (const char* text : kHelp) platform::printOut(text);
            return kCurrent;
        }
        if (line.version) {
            platform::printOut(std::string("sidecheck ") + md3tools::kVersion);
            return kCurrent;
        }
        return check(line, report);
    } catch (const tree::CheckFailed& failed) {
        return report.failure("cannot check " + platform::quotedName(failed.path) + ": " + failed.reason, &failed.path,
                              failed.reason);
    } catch (const std::bad_alloc&) {
        return report.failure("not enough memory to go on");
    } catch (const std::exception& e) {
        return report.failure(std::string("cannot go on: ") + e.what());
    } catch (...) {
        return report.failure("cannot go on");
    }
}
