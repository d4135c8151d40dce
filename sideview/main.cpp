// sideview: one HTML page that shows the models of folders (and, with -r, of
// every folder below them) with their boxes and tags, for those who would
// rather look than read numbers. The models are found as sidecheck finds
// them and worked out by the tools' own code; each is read once, and the
// page is the only file written, replaced whole as a side file is. One
// thread reads the models while another draws those read before.
#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/arguments.h"
#include "platform/console.h"
#include "platform/directory_search.h"
#include "platform/files.h"
#include "platform/quoted_name.h"
#include "sideview/page.h"
#include "tree/command_line.h"
#include "tree/path_list.h"
#include "tree/pipeline.h"
#include "tree/progress.h"
#include "tree/tree_walk.h"

namespace {

// Exit statuses.
constexpr int kWritten = 0;
constexpr int kCannotWrite = 2;

const char* const kDefaultPage = "preview.html";
const char* const kUsage = "Usage: sideview [-r] [-o FILE] [--files-from LIST [-0]] [PATH...]";

// The options: the one table that reads them and prints them in --help.
const std::vector<tree::Option> kOptions = {
    {'r', "recursive", nullptr, nullptr, "also show every folder below each PATH (links to folders are not followed)"},
    {'o', "output", "FILE", "a file name",
     "write the page to FILE (default: preview.html in the current folder); it is replaced whole. -o - writes it "
     "to standard output. The page is written over no model and no side file: FILE is refused when the name the "
     "system gives it matches *.md3, *.bounds or *.tag (on Windows after dropping the dots and spaces at its end), "
     "when it names a stream (NAME:STREAM, on Windows), when a link (/dev/stdout, say), a FIFO, a device or a "
     "folder stands there, or when it is the same file as a model shown"},
    {0, "files-from", "LIST", "a file name",
     "also show the paths (folders or models) that LIST names, one a line (\"-\": standard input), as sidecheck "
     "--files-from reads them: any file that can be read, to its end; a line that holds a NUL byte, or is longer "
     "than any path, ends the run"},
    {'0', "null", nullptr, nullptr, "the paths of LIST each end in a NUL byte, not a line end"},
    {'h', "help", nullptr, nullptr, "show this text"},
    {0, "version", nullptr, nullptr, "show the version"},
};

const char* const kAbout[] = {
    kUsage,
    "",
    "Writes one HTML page that shows every MD3 model of each PATH (default: the",
    "current folder; a PATH may also be a model file, as sidecheck takes it):",
    "three views (front, side, top) of its first animation frame,",
    "each surface's box as extentgen writes it, in a colour of the surface's own,",
    "and each tag's origin and axes (x red, y green, z blue), with the numbers",
    "beside them and a scale. The page opens with every problem that sidecheck",
    "would report, in its words, then a sheet of the models folder by folder",
    "(each drawn from the front with its boxes, every model of a folder at one",
    "scale, its name, and its folder where a name repeats), each linked to the",
    "model's section by an anchor made from its path (#m-PATH). Models that a",
    "tool refuses are shown with the tool's reason, side files that are missing,",
    "stale or unexpected are marked, each state in a colour a legend names, and",
    "for a stale side file the values it holds are shown beside the model's. The",
    "models are found as the tools find them (\"*.md3\", letter case ignored) and",
    "each is read once. The page needs nothing else to open in a browser: no",
    "network, no script, no other file.",
    "",
    "Options may be bundled (-ro page.html) and their values given as -o FILE,",
    "-oFILE, --output FILE or --output=FILE; after -- every word is a PATH.",
    "",
};

const char* const kAfterOptions[] = {
    "",
    "One line on standard output when the page is written to a file:",
    "  wrote FILE: N models",
    "With -o - the page is all that goes to standard output.",
    "A FILE or PATH in a line that holds a control character, a backslash, a",
    "double quote, bytes that are not UTF-8 or characters that turn the direction",
    "of text is printed in double quotes with escapes, as sidecheck prints it",
    "(see sidecheck --help): \\n \\t \\\" \\\\ and the like, \\ooo for other control",
    "bytes and bytes that are not UTF-8, \\uXXXX for C1 controls, direction marks",
    "and overrides, U+2028, U+2029 and lone surrogates.",
    "While it works on a terminal, a line on standard error shows how far it has",
    "come.",
    "",
    "Exit status:",
    "  0  the page is written",
    "  2  a folder cannot be read, the arguments are wrong, no model was found, or",
    "     the page cannot be written",
};

int fail(const std::string& message) {
    platform::printErr("sideview: " + message);
    return kCannotWrite;
}

int usageError(const std::string& message) {
    fail(message);
    platform::printErr(kUsage);
    return kCannotWrite;
}

// The side file's extension that `name` ends in, letter case ignored where
// the system ignores it (as the walk tells side files), or null.
const char* sideFileExtension(const std::string& name) {
    const std::string key = platform::nameKey(name);
    for (const char* extension : {".bounds", ".tag"}) {
        const std::string end = platform::nameKey(extension);
        if (key.size() >= end.size() && key.compare(key.size() - end.size(), end.size(), end) == 0) return extension;
    }
    return nullptr;
}

// Why the page may not be written as `page`, or empty when it may. The page
// is only ever written over a page, or a file that is no model or side file:
// - not when the name the system will use for it matches "*.md3": the tools
//   would take the page for a model, and writing it could replace one;
// - nor a side file's name: replacing one loses what a tool wrote;
// - nor where a link is, whatever it points at (/dev/stdout, say: "-o -"
//   writes to standard output): the page would replace the link that the
//   user made, and no page is written through one;
// - nor where a FIFO, a device or a folder is;
// - nor when it is the same file as a model that the page shows (another
//   spelling of its name, a short 8.3 name, a hard link).
std::string whyNotAsPage(const std::string& page, const tree::Walk& found) {
    std::string name, why;
    if (!platform::nameTheSystemUses(page, name, why)) return why;
    if (platform::isModelName(name)) return "the tools would take it for a model";
    if (const char* extension = sideFileExtension(name)) return std::string("it is a side file (*") + extension + ")";
    switch (platform::pathKind(page)) {
    case platform::PathKind::Link:
        return "it is a link";
    case platform::PathKind::Device:
        return "it is a FIFO or device";
    case platform::PathKind::Folder:
        return "it is a folder";
    default:
        break;
    }
    platform::FileIdentity pageFile;
    if (!platform::identityOf(page, pageFile)) return std::string();
    for (const tree::ModelFolder& folder : found.folders) {
        for (const std::string& model : folder.models) {
            const std::string path = platform::joinPath(folder.path, model);
            platform::FileIdentity modelFile;
            if (platform::identityOf(path, modelFile) && modelFile == pageFile) {
                return "it is the model " + platform::quotedName(path);
            }
        }
    }
    return std::string();
}

// Where the page goes: a file, replaced whole, or standard output.
class PageOutput {
public:
    // "-" is standard output.
    explicit PageOutput(const std::string& page) : page_(page), standardOutput_(page == "-") {}

    bool toStandardOutput() const { return standardOutput_; }
    bool open() { return standardOutput_ || file_.open(page_); }
    // Later writes after one that failed do nothing; close() then fails.
    void write(const std::string& text) {
        if (!standardOutput_) {
            written_ = file_.write(text.data(), text.size()) && written_;
            return;
        }
        pending_ += text;
        if (pending_.size() >= kOutputChunk) flush();
    }
    // True when the page is whole where it goes.
    bool close() {
        if (standardOutput_) {
            flush();
            return written_;
        }
        return file_.close() && written_;
    }
    // Why the page could not be written.
    const std::string& failure() const { return standardOutput_ ? failure_ : file_.failure(); }

private:
    // Standard output is handed the page in pieces of this size.
    static constexpr std::size_t kOutputChunk = 1 << 16;

    void flush() {
        if (written_ && !platform::writeOut(pending_.data(), pending_.size(), failure_)) written_ = false;
        pending_.clear();
    }

    std::string page_;
    bool standardOutput_;
    // The page's file, when it goes to one: its temporary file is discarded
    // unless it is closed whole.
    platform::OutputFile file_;
    std::string pending_;
    bool written_ = true;
    std::string failure_;
};

// How far the check may read ahead of the page: the models it holds are
// drawn in order, so a few suffice to keep the threads that read busy, and
// what they hold stays small (a large model is held alone).
constexpr tree::ReadAhead kReadAhead{64, 16 << 20};

// The page as a sink of the check: each model's section as the check hands
// it over, with the bounds tool's model of it and its stale side files'
// bytes, each folder's cards when its last model has come, and every
// finding kept for the list of problems that ends the page.
class PageSink final : public tree::Sink {
public:
    PageSink(sideview::Page& html, PageOutput& out, tree::Progress& progress)
        : html_(html), out_(out), progress_(progress) {}
    void model(const tree::ModelCheck& check) override {
        progress_.step();
        out_.write(html_.model(check));
    }
    void finding(const tree::Finding& finding) override { findings.push_back(finding); }
    void folderEnd(const tree::ModelFolder& folder) override { html_.folderEnd(folder.path); }

    std::vector<tree::Finding> findings;

private:
    sideview::Page& html_;
    PageOutput& out_;
    tree::Progress& progress_;
};

// Writes the page. `doing` says, for the line that reports an exception,
// what sideview was doing when it came ("cannot write preview.html").
int run(int argc, char** argv, std::string& doing) {
    tree::CommandLine line;
    std::string error;
    if (!tree::readCommandLine(platform::commandLineArguments(argc, argv), kOptions, line, error)) {
        return usageError(error);
    }
    if (line.has("help")) {
        for (const char* text : kAbout) platform::printOut(text);
        for (const std::string& text : tree::optionLines(kOptions)) platform::printOut(text);
        for (const char* text : kAfterOptions) platform::printOut(text);
        return kWritten;
    }
    if (line.has("version")) {
        platform::printVersion("sideview");
        return kWritten;
    }
    std::vector<std::string> paths = line.paths;
    const bool recursive = line.has("recursive");
    const bool listed = line.has("files-from");
    if (line.has("null") && !listed) return usageError("-0 goes with --files-from");
    // The heading names what was given: the paths, and a list by its name.
    std::vector<std::string> given = paths;
    if (listed) {
        const std::string from = line.value("files-from");
        given.push_back(from);
        if (!tree::addListedPaths(from, line.has("null"), paths, error)) return fail(error);
        // An empty list names no folder: not the current one.
        if (paths.empty()) return fail("no model (*.md3) found: the list " + platform::quotedName(from) + " is empty");
    }
    std::string page = line.value("output");
    if (page.empty()) page = kDefaultPage;
    PageOutput out(page);
    const std::string shownPage = platform::quotedName(page);
    const std::string cannotWrite =
        out.toStandardOutput() ? "cannot write the page to standard output" : "cannot write " + shownPage;
    // What stands at the name is looked at again once the models are found:
    // the walk may take a while.
    if (!out.toStandardOutput()) {
        const std::string notAsPage = whyNotAsPage(page, tree::Walk());
        if (!notAsPage.empty()) return usageError("will not write the page as " + shownPage + ": " + notAsPage);
    }

    doing = "cannot find the models";
    // The whole walk first: the page's heading counts the models and folders
    // before their sections.
    tree::Walk found = tree::walkTree(paths, recursive, true);
    const std::string problem = tree::walkProblem(found, paths, recursive);
    if (!problem.empty()) return fail(problem);
    const std::size_t models = tree::modelCount(found);
    // Nor is the page written over a model it shows, by any of its names.
    if (!out.toStandardOutput()) {
        const std::string notAsPage = whyNotAsPage(page, found);
        if (!notAsPage.empty()) return fail("will not write the page as " + shownPage + ": " + notAsPage);
    }

    doing = cannotWrite;
    if (!out.open()) return fail(cannotWrite + ": " + out.failure());
    tree::Progress progress("sideview: read", models);
    sideview::Page html;
    out.write(html.begin(given, recursive, found.folders.size(), models));
    // The models are read ahead on the pool's threads while this one draws
    // them, in order.
    tree::CheckOptions options;
    options.threads = std::max(2u, std::thread::hardware_concurrency());
    options.ahead = kReadAhead;
    options.keepModels = true;
    options.keepSideFiles = true;
    PageSink sink(html, out, progress);
    {
        tree::FolderChecks checks(options, sink);
        for (tree::ModelFolder& folder : found.folders) checks.add(folder);
        checks.finish();
    }
    const std::vector<tree::Finding>& findings = sink.findings;
    out.write(html.end(findings));
    if (!out.close()) return fail(cannotWrite + ": " + out.failure());
    // On standard output the page is all there is.
    if (!out.toStandardOutput()) {
        platform::printOut("wrote " + shownPage + ": " + std::to_string(html.models()) +
                           (html.models() == 1 ? " model" : " models"));
    }
    return kWritten;
}

// The line for an exception that ended the run: `doing`, then `reason`.
int failedOn(const std::string& doing, const char* reason) {
    try {
        return fail(doing + ": " + (*reason != '\0' ? reason : "an unknown error"));
    } catch (...) {
        // Not even the line can be had: the exit status says it.
        return kCannotWrite;
    }
}

}  // namespace

// Whatever is thrown anywhere (memory that cannot be had, a thread that
// cannot start) ends the run with one line and exit status 2, never with an
// abort; the objects of the run are destroyed first, so the page's temporary
// file is discarded and the earlier page stays.
int main(int argc, char** argv) {
    platform::prepareStandardStreams();
    std::string doing = "cannot start";
    try {
        return run(argc, argv, doing);
    } catch (const tree::CheckFailed& failed) {
        return failedOn("cannot check " + platform::quotedName(failed.path), failed.reason.c_str());
    } catch (const std::bad_alloc&) {
        return failedOn(doing, "not enough memory");
    } catch (const std::exception& e) {
        return failedOn(doing, e.what());
    } catch (...) {
        return failedOn(doing, "an unknown error");
    }
}
