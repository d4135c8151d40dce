#include "tree/model_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "attachgen/tag_outcome.h"
#include "extentgen/bounds_outcome.h"
#include "platform/directory_search.h"
#include "platform/files.h"
#include "sidefile/records.h"

namespace tree {
namespace {

// True when the open file holds exactly `bytes`. Only a file of the same
// length is read, so a side file of any other length costs no read, unless
// `keep` asks for the bytes of a file that does not hold them: then a file
// no longer than `keptBytes` is read whole into `keep`.
bool holdsExactly(platform::InputFile& file, const std::vector<unsigned char>& bytes, std::vector<unsigned char>* keep,
                  std::size_t keptBytes) {
    const std::int64_t size = file.size();
    const bool sameLength = size == static_cast<std::int64_t>(bytes.size());
    if (!sameLength && (keep == nullptr || size < 0 || static_cast<std::uint64_t>(size) > keptBytes)) return false;
    std::vector<unsigned char> present(static_cast<std::size_t>(size));
    if (file.read(present.data(), present.size()) != present.size()) return false;
    if (sameLength && (bytes.empty() || std::memcmp(present.data(), bytes.data(), bytes.size()) == 0)) return true;
    if (keep != nullptr) *keep = std::move(present);
    return false;
}

// An entry that is not a file where the tool leaves none is no
// side file; where the tool leaves one, it stands in the way. A link is
// judged by the file it leads to; one that leads to no file (dangling,
// looping, or to a folder) is no side file, and the tool replaces it. For a
// model that the tool refuses, nothing is missing, and only what the tool
// itself leaves (attachgen's empty tag file) is expected.
}  // namespace

SideFileCheck compareSideFile(const std::string& path, const sidefile::Outcome& outcome, bool keepBytes) {
    SideFileCheck check;
    check.path = path;
    auto blocked = [&check](const std::string& by) {
        check.state = SideState::Blocked;
        check.blockedBy = by;
        return check;
    };
    // A side file is wanted from every model the tool does not refuse.
    const bool wanted = !outcome.refused();
    const platform::PathKind kind = platform::pathKind(path);
    if (kind == platform::PathKind::Nothing) {
        if (wanted) check.state = SideState::Missing;
        return check;
    }
    if (kind != platform::PathKind::File && kind != platform::PathKind::Link) {
        if (!wanted) return check;
        switch (kind) {
        case platform::PathKind::Folder:
            return blocked("a folder is in the way");
        case platform::PathKind::Device:
            return blocked("a FIFO or device is in the way");
        case platform::PathKind::NameTooLong:
            return blocked("the path is too long");
        default:
            return blocked("it cannot be looked at");
        }
    }
    platform::InputFile file;
    if (!file.open(path)) {
        if (kind == platform::PathKind::Link) {
            if (wanted) check.state = SideState::Missing;
            return check;
        }
        return wanted ? blocked("it cannot be read: " + file.failure()) : check;
    }
    if (!outcome.makesSideFile()) {
        check.state = SideState::Unexpected;
    } else if (!holdsExactly(file, outcome.bytes, keepBytes && wanted ? &check.present : nullptr,
                             std::max(kKeptSideFileBytes, outcome.bytes.size()))) {
        check.state = wanted ? SideState::Stale : SideState::Unexpected;
    }
    return check;
}

Problem problemOf(SideState state) {
    switch (state) {
    case SideState::Current:
    case SideState::Missing:
        return Problem::Missing;
    case SideState::Stale:
        return Problem::Stale;
    case SideState::Unexpected:
        return Problem::Unexpected;
    case SideState::Blocked:
        return Problem::Blocked;
    case SideState::Shared:
        return Problem::Conflict;
    }
    return Problem::Missing;
}

ModelCheck checkModel(const std::string& folder, const std::string& name, ModelReader& reader, Keep keep) {
    ModelCheck check;
    check.name = name;
    check.path = platform::joinPath(folder, name);
    // Both tools' code reads the one open model. A model whose outcome this
    // process has no memory to hold cannot be checked: saying anything of
    // its side files would be a guess.
    const md3::ModelFile file = reader.source.openModel(check.path);
    try {
        check.bounds.outcome = extentgen::boundsOutcome(name, file, reader.loader, keep.model ? &check.model : nullptr);
        check.tag.outcome = attachgen::tagOutcome(name, file);
    } catch (const std::bad_alloc&) {
        reader.source.close();
        throw CheckFailed(check.path, "not enough memory to check it");
    }
    reader.source.close();
    for (ToolCheck* tool : check.tools()) {
        tool->side = compareSideFile(platform::joinPath(folder, sidefile::sideFileName(name, tool->tool->extension)),
                                     tool->outcome, keep.sideFiles);
    }
    return check;
}

std::size_t heldBy(const ModelCheck& check) {
    // The strings and records of the check itself, about.
    std::size_t bytes = sizeof check + 4 * check.path.size();
    for (const ToolCheck* tool : check.tools()) bytes += tool->outcome.bytes.size() + tool->side.present.size();
    bytes += check.model.tags.size() * sizeof(md3::Md3Tag);
    for (const md3::ModelObject& object : check.model.objects) {
        bytes += sizeof object + object.vertices.size() * sizeof(md3::Vector3) +
                 object.triangles.size() * sizeof(md3::Md3Triangle);
    }
    return bytes;
}

}  // namespace tree
