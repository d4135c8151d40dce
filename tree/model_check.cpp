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

// The bytes of the side file at `path`, for a sink that shows what changed
// in a stale one: none when it is longer than `limit` or cannot be read.
std::vector<unsigned char> presentBytes(const std::string& path, std::size_t limit) {
    platform::InputFile file;
    std::vector<unsigned char> bytes;
    if (!file.open(path) || file.size() < 0 || static_cast<std::uint64_t>(file.size()) > limit) return bytes;
    bytes.resize(static_cast<std::size_t>(file.size()));
    if (file.read(bytes.data(), bytes.size()) != bytes.size()) bytes.clear();
    return bytes;
}

// Where the side file at `path` stands against what the tool's `outcome`
// leaves there. An entry that is not a file where the tool leaves none is no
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
        check.reason = by;
        return check;
    };
    // A side file is wanted from every model the tool does not refuse.
    const bool wanted = !outcome.refused();
    const platform::SideFileContent content = platform::readSideFile(path, outcome.bytes);
    if (content.kind == platform::PathKind::Nothing) {
        if (wanted) check.state = SideState::Missing;
        return check;
    }
    if (content.kind != platform::PathKind::File && content.kind != platform::PathKind::Link) {
        if (!wanted) return check;
        switch (content.kind) {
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
    if (!content.readable) {
        if (content.kind == platform::PathKind::Link) {
            if (wanted) check.state = SideState::Missing;
            return check;
        }
        return wanted ? blocked("it cannot be read: " + content.failure) : check;
    }
    if (!outcome.makesSideFile()) {
        check.state = SideState::Unexpected;
    } else if (!content.holds) {
        check.state = wanted ? SideState::Stale : SideState::Unexpected;
        if (keepBytes && wanted) check.present = presentBytes(path, std::max(kKeptSideFileBytes, outcome.bytes.size()));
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

void SharedReads::start(md3::ByteSource& file) {
    file_ = &file;
    blocks_.clear();
    kept_ = 0;
    remembering_ = false;
}

bool SharedReads::readBlock(std::int64_t position, std::size_t size) {
    if (!remembering_) blocks_.resize(kept_);
    const std::size_t offset = blocks_.empty() ? 0 : blocks_.back().offset + blocks_.back().size;
    if (capacity_ - offset < size) {
        // Grown to twice what it must hold, the blocks kept copied over.
        const std::size_t capacity = 2 * (offset + size);
        std::unique_ptr<unsigned char[]> grown(new unsigned char[capacity]);
        if (offset > 0) std::memcpy(grown.get(), bytes_.get(), offset);
        bytes_ = std::move(grown);
        capacity_ = capacity;
    }
    if (!file_->readAt(position, bytes_.get() + offset, size)) return false;
    blocks_.push_back({position, offset, size});
    if (remembering_) kept_ = blocks_.size();
    return true;
}

bool SharedReads::readAt(std::int64_t position, void* destination, std::size_t bytes) {
    if (file_ == nullptr || position < 0) return false;
    // The latest block first: the loader reads forward.
    for (auto block = blocks_.rbegin(); block != blocks_.rend(); ++block) {
        if (position >= block->position && static_cast<std::uint64_t>(position - block->position) <= block->size &&
            bytes <= block->size - static_cast<std::size_t>(position - block->position)) {
            if (bytes > 0) {
                std::memcpy(destination, bytes_.get() + block->offset + (position - block->position), bytes);
            }
            return true;
        }
    }
    const std::int64_t size = file_->size();
    if (bytes > kDirect || position > size || bytes > static_cast<std::uint64_t>(size - position)) {
        return file_->readAt(position, destination, bytes);
    }
    // Behind the bytes asked, as many of the next ones as the file has.
    const std::size_t ahead =
        static_cast<std::size_t>(std::min<std::uint64_t>(kAhead, static_cast<std::uint64_t>(size - position) - bytes));
    if (!readBlock(position, bytes + ahead)) return file_->readAt(position, destination, bytes);
    if (bytes > 0) std::memcpy(destination, bytes_.get() + blocks_.back().offset, bytes);
    return true;
}

ModelCheck checkModel(const std::string& folder, const std::string& name, ModelReader& reader, Keep keep) {
    const bool keepModel = keep.model;
    ModelCheck check;
    check.name = name;
    check.path = platform::joinPath(folder, name);
    // Both tools' code reads the one open model. A model kept for drawing
    // takes most of its file, which is read whole where it is small. For a
    // check alone the tag tool reads first, its header and tags kept, and the
    // bounds tool then reads them again from memory. A model whose outcome
    // this process has no memory to hold cannot be checked: saying anything
    // of its side files would be a guess.
    platform::FileSource& source = keepModel ? reader.whole : reader.asked;
    md3::ModelFile file = source.openModel(check.path);
    if (!keepModel && file.bytes != nullptr) {
        reader.shared.start(*file.bytes);
        file.bytes = &reader.shared;
    }
    try {
        reader.shared.remember(true);
        check.tag.outcome = attachgen::tagOutcome(name, file);
        reader.shared.remember(false);
        check.bounds.outcome = extentgen::boundsOutcome(name, file, reader.loader, keepModel ? &check.model : nullptr);
    } catch (const std::bad_alloc&) {
        source.close();
        throw CheckFailed(check.path, "not enough memory to check it");
    }
    source.close();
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
