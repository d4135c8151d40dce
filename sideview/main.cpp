// sideview: one HTML page that shows the models of folders (and, with -r, of
// every folder below them) with their boxes and tags, for those who would
// rather look than read numbers. The models are found as sidecheck finds
// them and worked out by the tools' own code; each is read once, and the
// page is the only file written, replaced whole as a side file is. One
// thread reads the models while another draws those read before. With
// --watch it goes on: it follows the models as they are saved and makes the
// page again whenever they have changed, a page that a browser loads again
// by itself.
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
#include "tree/watch.h"

namespace {

// Exit statuses.
constexpr int kWritten = 0;
constexpr int kCannotWrite = 2;

const char* const kDefaultPage = "preview.html";
const char* const kUsage = "Usage: sideview [-r] [-o FILE] [--watch] [--files-from LIST [-0]] [PATH...]";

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
    {0, "watch", nullptr, nullptr,
     "after writing the page, go on: follow the models and side files of each PATH as they change (the "
     "system's reports, no polling) and, once a change has stopped changing, write the page again whole, until "
     "Ctrl+C or SIGTERM. A page written so loads itself again every second in the browser that shows it, at "
     "the place scrolled to (see below). Not with -o -"},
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
    "With --watch, the page is written again whole after each change, once it",
    "has stopped changing (a model still being written is waited for), and the",
    "wrote line comes for each page written. A page that cannot be made again",
    "(its last model deleted, say) is said on standard error, the page before it",
    "is left, and the watch goes on. Ctrl+C or SIGTERM ends it at once, the last",
    "page whole and no temporary file left.",
    "A page written so loads itself again every second in a browser that shows",
    "the file (no server, no script), from its own file name, and the browser",
    "keeps the place scrolled to, as on a reload. An #anchor in the address (a",
    "card followed) is dropped by the first reload, its place kept: with the",
    "anchor kept, a browser would only jump back to it every second and never",
    "show a change.",
    "",
    "Exit status:",
    "  0  the page is written (--watch: the last page was written)",
    "  2  a folder cannot be read, the arguments are wrong, no model was found, or",
    "     the page cannot be written (--watch: the first page or the last one",
    "     could not be made, or every PATH is gone)",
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

// What every page of a run shows, and where it goes.
struct PageJob {
    std::vector<std::string> paths;  // to walk
    std::vector<std::string> given;  // as the heading names them
    bool recursive = false;
    std::string page;  // "-": standard output
    // With --watch, the page's own file name, from which a browser loads it
    // again; empty for a page that stays as it is.
    std::string reloadFrom;
};

// Writes the page once, from a walk of its paths as they are now: kWritten,
// or kCannotWrite after a line that says why. With `watch`, the check
// reports through the watch, so that the watch knows what the page shows;
// tree::Stopped comes out when a stop is asked, the page's temporary file
// discarded and the earlier page left as it was. `doing` says, for the line
// that reports an exception, what sideview was doing when it came ("cannot
// write preview.html").
int writePage(const PageJob& job, tree::Watch* watch, std::string& doing) {
    PageOutput out(job.page);
    const std::string shownPage = platform::quotedName(job.page);
    const std::string cannotWrite =
        out.toStandardOutput() ? "cannot write the page to standard output" : "cannot write " + shownPage;

    doing = "cannot find the models";
    // The whole walk first: the page's heading counts the models and folders
    // before their sections.
    tree::Walk found = tree::walkTree(job.paths, job.recursive, true);
    const std::string problem = tree::walkProblem(found, job.paths, job.recursive);
    if (!problem.empty()) return fail(problem);
    const std::size_t models = tree::modelCount(found);
    // Nor is the page written over a model it shows, by any of its names.
    if (!out.toStandardOutput()) {
        const std::string notAsPage = whyNotAsPage(job.page, found);
        if (!notAsPage.empty()) return fail("will not write the page as " + shownPage + ": " + notAsPage);
    }

    doing = cannotWrite;
    if (!out.open()) return fail(cannotWrite + ": " + out.failure());
    sideview::Page html;
    out.write(html.begin(job.given, job.recursive, found.folders.size(), models, job.reloadFrom));
    // The models are read ahead on the pool's threads while this one draws
    // them, in order.
    tree::CheckOptions options;
    options.threads = std::max(2u, std::thread::hardware_concurrency());
    options.ahead = kReadAhead;
    options.keepModels = true;
    options.keepSideFiles = true;
    std::vector<tree::Finding> findings;
    {
        // The progress line lives while the models are read: it is cleared
        // before any line that follows, the one of an exception included.
        tree::Progress progress("sideview: read", models);
        PageSink sink(html, out, progress);
        tree::FolderChecks checks(options, watch != nullptr ? watch->recording(sink) : sink);
        for (tree::ModelFolder& folder : found.folders) checks.add(folder);
        checks.finish();
        findings = std::move(sink.findings);
    }
    out.write(html.end(findings));
    if (!out.close()) return fail(cannotWrite + ": " + out.failure());
    // On standard output the page is all there is.
    if (!out.toStandardOutput()) {
        platform::printOut("wrote " + shownPage + ": " + std::to_string(html.models()) +
                           (html.models() == 1 ? " model" : " models"));
    }
    return kWritten;
}

// The last name of `path`: what follows its last folder separator.
std::string lastName(const std::string& path) { return path.substr(tree::nameStart(path)); }

// --watch: the page once, then again after every change that has settled,
// until a stop is asked. The paths are watched before the first page, so
// that no change after its walk goes unseen.
int watchAndWrite(const PageJob& job, std::string& doing) {
    tree::Watch watch(job.paths, job.recursive,
                      [](const std::string& text) { platform::printErr("sideview: " + text); });
    std::string failure;
    if (!watch.start(failure)) return fail(failure);
    int status = kCannotWrite;
    try {
        // A first page that cannot be made ends the run, as without --watch:
        // a path or an argument is wrong.
        status = writePage(job, &watch, doing);
        if (status != kWritten) return status;
        // Every page is made whole from a fresh walk: the page is for the
        // eye, and one made again is the same as the page of a run then. A
        // page that cannot be made (its last model deleted, say) has said
        // why; the earlier page stays, and the next change is waited for.
        tree::Work work;
        while (watch.next(work)) status = writePage(job, &watch, doing);
    } catch (const tree::Stopped&) {
        // The page being made is dropped, its temporary file with it: the
        // last page written stays whole.
        if (status != kWritten) return fail("stopped before the page was written");
        return status;
    }
    if (watch.nothingLeft()) return fail("nothing left to watch: every path given is gone");
    return status;
}

// Writes the page (with --watch, again and again). `doing` says, for the
// line that reports an exception, what sideview was doing when it came.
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
    PageJob job;
    job.paths = line.paths;
    job.recursive = line.has("recursive");
    const bool listed = line.has("files-from");
    if (line.has("null") && !listed) return usageError("-0 goes with --files-from");
    job.page = line.value("output");
    if (job.page.empty()) job.page = kDefaultPage;
    const bool watching = line.has("watch");
    // A page on standard output cannot be replaced.
    if (watching && job.page == "-") return usageError("--watch writes the page to a file, not to standard output");
    // The heading names what was given: the paths, and a list by its name.
    job.given = job.paths;
    if (listed) {
        const std::string from = line.value("files-from");
        job.given.push_back(from);
        if (!tree::addListedPaths(from, line.has("null"), job.paths, error)) return fail(error);
        // An empty list names no folder: not the current one.
        if (job.paths.empty()) {
            return fail("no model (*.md3) found: the list " + platform::quotedName(from) + " is empty");
        }
    }
    // What stands at the name is looked at again once the models are found:
    // the walk may take a while.
    if (job.page != "-") {
        const std::string notAsPage = whyNotAsPage(job.page, tree::Walk());
        if (!notAsPage.empty()) {
            return usageError("will not write the page as " + platform::quotedName(job.page) + ": " + notAsPage);
        }
    }
    if (!watching) return writePage(job, nullptr, doing);
    std::string name, why;
    if (!platform::nameTheSystemUses(job.page, name, why)) return fail(why);
    job.reloadFrom = lastName(name);
    return watchAndWrite(job, doing);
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
