// sideview: one HTML page that shows the models of folders (and, with -r, of
// every folder below them) with their boxes and tags, for those who would
// rather look than read numbers. The models are found as sidecheck finds
// them and worked out by the tools' own code; each is read once, and the
// page is the only file written, replaced whole as a side file is. One
// thread reads the models while another draws those read before.
#include <exception>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "md3/model.h"
#include "md3tools/version.h"
#include "platform/arguments.h"
#include "platform/console.h"
#include "platform/directory_search.h"
#include "platform/files.h"
#include "platform/quoted_name.h"
#include "sidefile/records.h"
#include "sideview/handover.h"
#include "sideview/page.h"
#include "tree/command_line.h"
#include "tree/progress.h"
#include "tree/side_check.h"
#include "tree/tree_walk.h"

namespace {

// Exit statuses.
constexpr int kWritten = 0;
constexpr int kCannotWrite = 2;

const char* const kDefaultPage = "preview.html";
const char* const kUsage = "Usage: sideview [-r] [-o FILE] [PATH...]";

const char* const kHelp[] = {
    kUsage,
    "",
    "Writes one HTML page that shows every MD3 model of each PATH (default: the",
    "current folder): three views (front, side, top) of its first animation frame,",
    "each surface's box as extentgen writes it, in a colour of the surface's own,",
    "and each tag's origin and axes (x red, y green, z blue), with the numbers",
    "beside them and a scale. The page opens with every problem that sidecheck",
    "would report, in its words, then a sheet of every model (its boxes from the",
    "front, its name, a red corner where something is wrong), each linked to the",
    "model's section. Models that a tool refuses are shown with the tool's",
    "reason, and side files that are missing or stale are marked. The",
    "models are found as the tools find them (\"*.md3\", letter case ignored) and",
    "each is read once. The page needs nothing else to open in a browser: no",
    "network, no script, no other file.",
    "",
    "  -r, --recursive    also show every folder below each PATH (links to folders",
    "                     are not followed)",
    "  -o, --output FILE  write the page to FILE (default: preview.html in the",
    "                     current folder); it is replaced whole. A FILE is",
    "                     refused when the name the system gives it matches",
    "                     *.md3 (on Windows after dropping the dots and spaces",
    "                     at its end), when it names a stream (NAME:STREAM, on",
    "                     Windows), or when it is the same file as a model shown",
    "  -h, --help         show this text",
    "  --version          show the version",
    "",
    "One line on standard output when the page is written:",
    "  wrote FILE: N models",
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

// Why the page may not be written as `page`, or empty when it may: the name
// the system will use for it matches "*.md3", and the tools would take the
// page for a model (writing it could replace one), or it is the same file as
// a model that the page shows (another spelling of its name, a short 8.3
// name, a hard link).
std::string whyNotAsPage(const std::string& page, const tree::Walk& found) {
    std::string name, why;
    if (!platform::nameTheSystemUses(page, name, why)) return why;
    if (platform::isModelName(name)) return "the tools would take it for a model";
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

// Checked models, with the bounds tool's model of each, on their way to the
// page.
using Batch = std::vector<tree::ModelCheck>;

// The memory a loaded model holds, about.
std::size_t heldBy(const md3::Model& model) {
    std::size_t bytes = model.tags.size() * sizeof(md3::Md3Tag);
    for (const md3::ModelObject& object : model.objects) {
        bytes += object.vertices.size() * sizeof(md3::Vector3) + object.triangles.size() * sizeof(md3::Md3Triangle);
    }
    return bytes;
}

// A batch is handed over once it holds this many models or bytes.
constexpr std::size_t kBatchModels = 32;
constexpr std::size_t kBatchBytes = 4 << 20;
// After a model that holds more than this, the next is read only once it is
// drawn: a large model is never held beside another.
constexpr std::size_t kLargeModel = 16 << 20;

}  // namespace

int main(int argc, char** argv) {
    platform::prepareStandardStreams();
    tree::CommandLine line;
    std::string error;
    if (!tree::readCommandLine(platform::commandLineArguments(argc, argv), {{{"-o", "--output"}, "a file name"}}, line,
                               error)) {
        return usageError(error);
    }
    if (line.help) {
        for (const char* text : kHelp) platform::printOut(text);
        return kWritten;
    }
    if (line.version) {
        platform::printOut(std::string("sideview ") + md3tools::kVersion);
        return kWritten;
    }
    const std::vector<std::string>& paths = line.paths;
    const bool recursive = line.recursive;
    std::string page = line.own.count("-o") != 0 ? line.own["-o"] : std::string();
    if (page.empty()) page = kDefaultPage;
    const std::string shownPage = platform::quotedName(page);
    // The tools take every "*.md3" for a model: a page of that name would be
    // one to them, and writing it could replace a model.
    const std::string notAsPage = whyNotAsPage(page, tree::Walk());
    if (!notAsPage.empty()) return usageError("will not write the page as " + shownPage + ": " + notAsPage);

    const tree::Walk found = tree::walkTree(paths, recursive);
    const std::string problem = tree::walkProblem(found, paths, recursive);
    if (!problem.empty()) return fail(problem);
    const std::size_t models = tree::modelCount(found);
    // Nor is the page written over a model it shows, by any of its names.
    const std::string sameAsModel = whyNotAsPage(page, found);
    if (!sameAsModel.empty()) return fail("will not write the page as " + shownPage + ": " + sameAsModel);

    platform::OutputFile out;
    if (!out.open(page)) return fail("cannot write " + shownPage + ": " + out.failure());
    sideview::Page html;
    bool written = true;
    const auto write = [&out, &written](const std::string& text) {
        written = out.write(text.data(), text.size()) && written;
    };
    write(html.begin(paths, recursive, found.folders.size(), models));
    // Every folder's findings, for the page's list of problems.
    std::vector<tree::Finding> findings;
    // This thread reads and checks the models; another draws them and
    // writes their sections, in the same order.
    try {
        sideview::readAndDraw<Batch>(
            [&](sideview::Handover<Batch>& handover) {
                tree::Progress progress("sideview: read", models);
                Batch batch;
                std::size_t batchBytes = 0;
                for (const tree::ModelFolder& folder : found.folders) {
                    const auto onModel = [&](tree::ModelCheck& check) {
                        progress.step();
                        const std::size_t bytes = heldBy(check.model);
                        const bool large = bytes > kLargeModel;
                        batchBytes += bytes;
                        batch.push_back(std::move(check));
                        if (large || batch.size() >= kBatchModels || batchBytes >= kBatchBytes) {
                            handover.give(std::move(batch));
                            batch.clear();
                            batchBytes = 0;
                            if (large) handover.waitUntilDrawn();
                        }
                    };
                    tree::FolderCheck checked = tree::checkFolder(folder, onModel, true);
                    for (tree::Finding& finding : checked.findings) findings.push_back(std::move(finding));
                }
                handover.give(std::move(batch));
            },
            [&html, &write](const Batch& batch) {
                for (const tree::ModelCheck& check : batch) write(html.model(check));
            });
    } catch (const std::bad_alloc&) {
        return fail("cannot write " + page + ": not enough memory");
    } catch (const std::exception& e) {
        return fail("cannot write " + page + ": " + e.what());
    } catch (...) {
        return fail("cannot write " + page);
    }
    write(html.end(findings));
    if (!(written && out.close())) return fail("cannot write " + shownPage + ": " + out.failure());
    platform::printOut("wrote " + shownPage + ": " + std::to_string(html.models()) +
                       (html.models() == 1 ? " model" : " models"));
    return kWritten;
}
