#include "sidecheck/side_check.h"

#include <cstring>

#include "attachgen/tag_outcome.h"
#include "extentgen/bounds_outcome.h"
#include "platform/directory_search.h"
#include "platform/files.h"

namespace sidecheck {
namespace {

// True when the file `name` holds exactly `bytes`. Only a file of the same
// length is read, so a side file of any other length costs no read.
bool holdsExactly(platform::InputFile& file, const std::vector<unsigned char>& bytes) {
    if (file.size() != static_cast<std::int64_t>(bytes.size())) return false;
    std::vector<unsigned char> present(bytes.size());
    return file.read(present.data(), present.size()) == present.size() &&
           (bytes.empty() || std::memcmp(present.data(), bytes.data(), bytes.size()) == 0);
}

// Adds the line for the side file that `outcome` is about unless what is on
// disk is as the tool leaves it. An entry that is not a regular file counts
// as no side file.
void compare(const std::string& sideName, const sidefile::Outcome& outcome, ModelCheck& check) {
    platform::InputFile file;
    const bool present = file.open(sideName);
    const char* problem = nullptr;
    if (!outcome.leavesSideFile) {
        if (present) problem = "unexpected ";
    } else if (!present) {
        problem = "missing ";
    } else if (!holdsExactly(file, outcome.bytes)) {
        problem = "stale ";
    }
    if (problem != nullptr) {
        check.lines.push_back(problem + sideName);
        check.current = false;
    }
}

}  // namespace

std::string summaryLine(std::size_t checked, std::size_t current) {
    return std::to_string(checked) + (checked == 1 ? " model" : " models") + " checked: " + std::to_string(current) +
           " current, " + std::to_string(checked - current) + " with problems";
}

ModelCheck checkModel(const std::string& name) {
    ModelCheck check;
    check.model = name;
    // Both tools' code reads the one open model.
    platform::InputFile model;
    model.open(name);
    const sidefile::Outcome bounds = extentgen::boundsOutcome(name, model);
    const sidefile::Outcome tag = attachgen::tagOutcome(name, model);
    model.close();

    if (!bounds.refusal.empty()) check.lines.push_back("refused " + name + " (extentgen): " + bounds.refusal);
    if (!tag.refusal.empty()) check.lines.push_back("refused " + name + " (attachgen): " + tag.refusal);
    compare(sidefile::sideFileName(name, "bounds"), bounds, check);
    compare(sidefile::sideFileName(name, "tag"), tag, check);
    if (check.lines.empty()) check.lines.push_back("ok " + name);
    return check;
}

bool checkFolder(const std::function<void(const ModelCheck&)>& report) {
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
