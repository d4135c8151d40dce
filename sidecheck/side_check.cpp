#include "sidecheck/side_check.h"

#include <cstring>

#include "attachgen/md3_tag_source.h"
#include "extentgen/model.h"
#include "platform/directory_search.h"
#include "platform/files.h"
#include "sidefile/records.h"

namespace sidecheck {
namespace {

// Takes the bounds file's trace, which nobody reads here, and keeps nothing.
class DroppedLines : public platform::Console {
public:
    void printOut(const std::string&) override {}
    void printErr(const std::string&) override {}
};

}  // namespace

std::string summaryLine(std::size_t checked, std::size_t current) {
    return std::to_string(checked) + (checked == 1 ? " model" : " models") + " checked: " + std::to_string(current) +
           " current, " + std::to_string(checked - current) + " with problems";
}

SideCheck::SideCheck() : loader_(loaderLines_) {}

// Reads the model `name` whole into model_; false when it cannot be opened as
// a file, held in memory or read to its end.
bool SideCheck::readWhole(const std::string& name) {
    platform::InputFile file;
    if (!file.open(name) || !model_.resize(file.size())) return false;
    return file.read(model_.data(), model_.size()) == model_.size();
}

ModelCheck SideCheck::checkModel(const std::string& name) {
    ModelCheck check;
    check.model = name;
    loaderLines_.err.clear();
    extentgen::Model model;
    attachgen::Md3TagSource source;
    bool loaded;
    bool opened;
    if (readWhole(name)) {
        // Both tools' code works on the one copy of the model's bytes.
        loaded = loader_.loadBytes(model, name, model_.data(), model_.size());
        opened = source.openBytes(model_.data(), model_.size());
    } else {
        // A model that cannot be opened fails to open in the tools too, with
        // the loader's own line; one that cannot be held whole (or changed
        // under the read) is read from the file, as the tools read it.
        loaded = loader_.load(model, name);
        opened = source.open(name);
    }

    // What extentgen leaves: the bounds file of a loaded model; nothing for a
    // refused one, whose reason is the loader's line ("Failed to load md3"
    // for a file too short to hold a header, where the loader says nothing).
    Expected bounds;
    const std::string refusedBy = "refused " + name + " (";
    if (loaded) {
        DroppedLines trace;
        bounds.touched = true;
        bounds.bytes = model.boundsFileBytes(trace);
    } else {
        if (loaderLines_.err.empty()) loaderLines_.err.push_back("Failed to load md3");
        for (const std::string& line : loaderLines_.err) check.lines.push_back(refusedBy + "extentgen): " + line);
    }

    // What attachgen leaves: nothing for a model it cannot open; for one whose
    // tags it cannot take, "Failed to write tag file" and either nothing (a
    // negative tag offset) or a tag file of 0 bytes.
    Expected tag;
    if (!opened) {
        check.lines.push_back(refusedBy + "attachgen): Failed to load md3");
    } else {
        const auto content = source.tagFileContent(tag.bytes);
        tag.touched = content != attachgen::Md3TagSource::TagFileContent::None;
        if (content != attachgen::Md3TagSource::TagFileContent::Whole) {
            check.lines.push_back(refusedBy + "attachgen): Failed to write tag file");
        }
    }
    source.close();

    compare(sidefile::sideFileName(name, "bounds"), bounds, check);
    compare(sidefile::sideFileName(name, "tag"), tag, check);
    if (check.lines.empty()) check.lines.push_back("ok " + name);
    return check;
}

// Adds the line for the side file `sideName` unless it is as `expected` says.
// An entry that is not a regular file counts as no side file.
void SideCheck::compare(const std::string& sideName, const Expected& expected, ModelCheck& check) {
    platform::InputFile file;
    const bool present = file.open(sideName);
    const char* problem = nullptr;
    if (!expected.touched) {
        if (present) problem = "unexpected ";
    } else if (!present) {
        problem = "missing ";
    } else {
        // Read only as much as the expected content: a file of another length
        // is stale whatever it holds.
        const std::size_t size = expected.bytes.size();
        const bool same = file.size() == static_cast<std::int64_t>(size) && side_.resize(file.size()) &&
                          file.read(side_.data(), size) == size &&
                          (size == 0 || std::memcmp(side_.data(), expected.bytes.data(), size) == 0);
        if (!same) problem = "stale ";
    }
    if (problem != nullptr) {
        check.lines.push_back(problem + sideName);
        check.current = false;
    }
}

bool SideCheck::checkFolder(const std::function<void(const ModelCheck&)>& report) {
    platform::DirectorySearch search;
    std::string found;
    if (!search.first("*.md3", found)) return !search.failed();
    do {
        report(checkModel(found));
    } while (search.next(found));
    const bool complete = !search.failed();
    search.end();
    return complete;
}

}  // namespace sidecheck
