// Where the side files of one model stand: each tool's outcome for the model,
// worked out by the tools' own code reading no more of it than the tools do,
// compared with what lies at each side file's name. Nothing is written here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "md3/byte_source.h"
#include "md3/md3_loader.h"
#include "md3/model.h"
#include "md3/records.h"
#include "platform/file_source.h"
#include "sidefile/outcome.h"
#include "tree/findings.h"

namespace tree {

// Thrown when a model cannot be checked at all (there is not the memory to
// work out what the tools would make of it): nothing true can be said of its
// side files, so the check of the whole cannot go on.
struct CheckFailed : std::runtime_error {
    CheckFailed(std::string modelPath, std::string why)
        : std::runtime_error(why), path(std::move(modelPath)), reason(std::move(why)) {}
    std::string path;
    std::string reason;
};

// Where one side file of a model stands.
enum class SideState {
    Current,     // as the tool leaves it: the same bytes, or none where the tool leaves none
    Missing,     // the tool would write one, and there is none
    Stale,       // there is one, but not what the tool would write now
    Unexpected,  // the tool would write none, but one is there
    Blocked,     // something that is not a side file stands at its name, or the name is too long
    Shared,      // another model of the folder has a side file of the same name
};

// The kind of problem a side file in `state` is, as the report names it (a
// Shared one is a conflict); for Current, whose file is no problem, Missing.
Problem problemOf(SideState state);

struct SideFileCheck {
    std::string path;
    SideState state = SideState::Current;
    // For Blocked: what stands in the way; for Missing or Stale after a
    // mending that failed (--update, --stamp): why it could not be made so.
    std::string reason;
    // For a Stale one, when the check keeps side files: its bytes as they lie
    // on disk (none when it is longer than kKeptSideFileBytes and the tool's
    // own bytes, or cannot be read whole).
    std::vector<unsigned char> present;
};

// A stale side file's bytes are kept up to this length, or the length of
// what the tool writes where that is more: enough for any side file a tool
// writes, and little whatever stands at its name.
constexpr std::size_t kKeptSideFileBytes = std::size_t(1) << 20;

// One tool's part of a model's check: its outcome and where its side file
// stands.
struct ToolCheck {
    const Tool* tool;
    sidefile::Outcome outcome;
    SideFileCheck side;
};

// The verdict on one model.
struct ModelCheck {
    std::string name;  // the model's name, as the tools find it in its folder
    std::string path;  // the model's path
    ToolCheck bounds{&kBoundsTool, {}, {}};
    ToolCheck tag{&kTagTool, {}, {}};
    // The bounds tool's model of it (empty for a model it refuses), when the
    // check is asked to keep it; empty otherwise.
    md3::Model model;

    // Both tools' parts, in the order the reports name them.
    std::array<ToolCheck*, 2> tools() { return {&bounds, &tag}; }
    std::array<const ToolCheck*, 2> tools() const { return {&bounds, &tag}; }
};

// Where the side file at `path` stands against what the tool's `outcome`
// leaves there. With `keepBytes`, a stale side file's bytes are kept in the
// check.
SideFileCheck compareSideFile(const std::string& path, const sidefile::Outcome& outcome, bool keepBytes = false);

// A model's bytes as both tools' checks read them, each byte from the file
// once. What the first reads while `remembering` (the tag tool's header and
// tags) is kept until the next model; other reads keep only their last block.
// A read from the file takes, behind the bytes asked, the few that a model's
// next block most often starts with (one frame and a surface's header: the
// first surface behind the header of a model of one frame without tags, the
// next surface behind a surface's first-frame positions in a model of one
// frame), so that most reads of the loader are served from memory. A read
// larger than kDirect goes straight to its destination and is not kept.
class SharedReads final : public md3::ByteSource {
public:
    static constexpr std::size_t kAhead = static_cast<std::size_t>(md3::kFrameSize + md3::kSurfaceSize);
    static constexpr std::size_t kDirect = 64 * 1024;

    // Reads `file` from now on, nothing of an earlier file kept.
    void start(md3::ByteSource& file);
    // Keeps every block read from now on (true) or from now on only the last
    // one besides those kept so far (false).
    void remember(bool keep) { remembering_ = keep; }

    std::int64_t size() const override { return file_ != nullptr ? file_->size() : 0; }
    bool readAt(std::int64_t position, void* destination, std::size_t bytes) override;

private:
    struct Block {
        std::int64_t position;
        std::size_t offset;  // in bytes_
        std::size_t size;
    };
    // Reads `size` bytes at `position` into a new block, dropping the last
    // block when it is not remembered; false when they are not all there.
    bool readBlock(std::int64_t position, std::size_t size);

    md3::ByteSource* file_ = nullptr;
    bool remembering_ = false;
    // The blocks, their bytes one after another in a buffer that only grows
    // and is never zero-filled; those below `kept_` are remembered.
    std::vector<Block> blocks_;
    std::size_t kept_ = 0;
    std::unique_ptr<unsigned char[]> bytes_;
    std::size_t capacity_ = 0;
};

// What reading models takes, kept by each thread that reads them from model
// to model: the open file with its buffer and the loader with its own.
struct ModelReader {
    // For a model kept for drawing, which takes most of its file: a small
    // file is read whole, in one read.
    platform::FileSource whole;
    // For a check alone: only the blocks the tools read, each once.
    platform::FileSource asked{0};
    SharedReads shared;
    md3::Md3Loader loader;
};

// What a check keeps beside its verdict, for a sink that draws the model.
struct Keep {
    bool model = false;      // the bounds tool's model of it
    bool sideFiles = false;  // each stale side file's bytes as they lie on disk
};

// Checks the model `name` of the folder `folder` with `reader`, keeping what
// `keep` asks for. Throws CheckFailed when there is not the memory for it.
ModelCheck checkModel(const std::string& folder, const std::string& name, ModelReader& reader, Keep keep = {});

// The memory a check holds, about: its side files' bytes (the tools' and
// those kept from disk) and its model.
std::size_t heldBy(const ModelCheck& check);

}  // namespace tree
