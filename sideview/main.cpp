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

#include "extentgen/model.h"
#include "platform/arguments.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/pattern.h"
#include "sidecheck/command_line.h"
#include "sidecheck/progress.h"
#include "sidecheck/side_check.h"
#include "sidecheck/tree_walk.h"
#include "sidefile/records.h"
#include "sideview/handover.h"
#include "sideview/page.h"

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
    "beside them and a scale. Models that a tool refuses are listed with the",
    "tool's reason, and side files that are missing or stale are marked. The",
    "models are found as the tools find them (\"*.md3\", letter case ignored) and",
    "each is read once. The page needs nothing else to open in a browser: no",
    "network, no script, no other file.",
    "",
    "  -r, --recursive    also show every folder below each PATH (links to folders",
    "                     are not followed)",
    "  -o, --output FILE  write the page to FILE (default: preview.html in the",
    "                     current folder); it is replaced whole. A FILE named",
    "                     *.md3 is refused: the tools would take it for a model",
    "  -h, --help         show this text",
    "",
    "One line on standard output when the page is written:",
    "  wrote FILE: N models",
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

// What stands in the way of the page, where that can be told.
std::string whyNotWritable(const std::string& path) {
    switch (platform::pathKind(path)) {
    case platform::PathKind::Folder:
        return ": a folder is in the way";
    case platform::PathKind::Device:
        return ": a FIFO or device is in the way";
    case platform::PathKind::NameTooLong:
        return ": its name is too long";
    default:
        return "";
    }
}

// One model, checked, on its way to the page.
struct Checked {
    std::string name;
    sidecheck::ModelCheck check;
    extentgen::Model model;
};
using Batch = std::vector<Checked>;

// The memory a loaded model holds, about.
std::size_t heldBy(const extentgen::Model& model) {
    std::size_t bytes = model.tags.size() * sizeof(md3::Md3Tag);
    for (const extentgen::ModelObject& object : model.objects) {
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
    sidecheck::CommandLine line;
    std::string error;
    if (!sidecheck::readCommandLine(platform::commandLineArguments(argc, argv), {{{"-o", "--output"}, "a file name"}},
                                    line, error)) {
        return usageError(error);
    }
    if (line.help) {
        for (const char* text : kHelp) platform::printOut(text);
        return kWritten;
    }
    const std::vector<std::string>& paths = line.paths;
    const bool recursive = line.recursive;
    std::string page = line.own.count("-o") != 0 ? line.own["-o"] : std::string();
    if (page.empty()) page = kDefaultPage;
    // The tools take every "*.md3" for a model: a page of that name would be
    // one to them, and writing it could replace a model.
    if (platform::matchesPattern(page, "*.md3")) {
        return usageError("will not write the page as " + page + ": the tools would take it for a model");
    }

    const sidecheck::Walk found = sidecheck::walkTree(paths, recursive);
    const std::string problem = sidecheck::walkProblem(found, paths, recursive);
    if (!problem.empty()) return fail(problem);
    const std::size_t models = sidecheck::modelCount(found);

    platform::OutputFile out;
    if (!out.open(page)) return fail("cannot write " + page + whyNotWritable(page));
    sideview::Page html;
    bool written = true;
    const auto write = [&out, &written](const std::string& text) {
        written = out.write(text.data(), text.size()) && written;
    };
    write(html.begin(paths, recursive, found.folders.size(), models));
    // This thread reads and checks the models; another draws them and
    // writes their sections, in the same order.
    try {
        sideview::readAndDraw<Batch>(
            [&](sideview::Handover<Batch>& handover) {
                sidecheck::Progress progress("sideview: read", models);
                Batch batch;
                std::size_t batchBytes = 0;
                for (const sidecheck::ModelFolder& folder : found.folders) {
                    sidecheck::checkFolder(folder, [&](sidecheck::ModelCheck& check, extentgen::Model& model) {
                        progress.step();
                        const std::size_t bytes = heldBy(model);
                        const bool large = bytes > kLargeModel;
                        batchBytes += bytes;
                        std::string name = check.name;
                        batch.push_back({std::move(name), std::move(check), std::move(model)});
                        if (large || batch.size() >= kBatchModels || batchBytes >= kBatchBytes) {
                            handover.give(std::move(batch));
                            batch.clear();
                            batchBytes = 0;
                            if (large) handover.waitUntilDrawn();
                        }
                    });
                }
                handover.give(std::move(batch));
            },
            [&html, &write](const Batch& batch) {
                for (const Checked& model : batch) write(html.model(model.name, model.check, model.model));
            });
    } catch (const std::bad_alloc&) {
        return fail("cannot write " + page + ": not enough memory");
    } catch (const std::exception& e) {
        return fail("cannot write " + page + ": " + e.what());
    } catch (...) {
        return fail("cannot write " + page);
    }
    write(html.end());
    if (!(written && out.close())) return fail("cannot write " + page);
    platform::printOut("wrote " + page + ": " + std::to_string(html.models()) +
                       (html.models() == 1 ? " model" : " models"));
    return kWritten;
}
