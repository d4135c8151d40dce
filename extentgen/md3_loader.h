// Reads one model file into a Model: identification, the tags of every frame,
// and one ModelObject per surface with its first frame's vertices decoded,
// its texture coordinates, its faces and the box over its first frame.
//
// Every block of the model is checked against the file's size before anything
// is reserved for it, and the blocks together may not claim more bytes than
// the file has, so no header can make the loader reserve memory out of
// proportion to the file or walk billions of surfaces. Of the vertex block of
// a surface (every frame's positions) only the first frame's records are read:
// nothing else of it reaches a bounds file. The frames and the shaders are
// checked and never read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "extentgen/model.h"
#include "md3/records.h"
#include "platform/files.h"

namespace extentgen {

enum class LoadFailure {
    None,         // loaded
    CannotOpen,   // the file could not be opened for reading
    ShortHeader,  // fewer than 108 bytes
    WrongFormat,  // not "IDP3" version 15
    Corrupt,      // a block lies outside the file, or the blocks claim more bytes than it has
    OutOfMemory,  // a block in the file is more than this program can hold
};

// The loader's own line for a failure, naming the model by `path`
// ("Truncated or corrupt file:ship.md3!"); none (empty) for a model that
// loaded or a file too short to hold a header.
std::string failureLine(LoadFailure failure, const std::string& path);

class Md3Loader {
public:
    // A model of at most this many bytes is read whole, in one read, and its
    // blocks are then taken from memory: most models of a game's folder are
    // this small, and one read costs less than the four or more that their
    // blocks take one by one. A larger model is read block by block.
    static constexpr std::int64_t kReadWholeLimit = 64 * 1024;

    // `readWholeLimit`: the largest model read whole; 0 reads every model
    // block by block. Either way a model loads alike.
    explicit Md3Loader(std::int64_t readWholeLimit = kReadWholeLimit) : readWholeLimit_(readWholeLimit) {}

    // Reads the model that `file` holds into `model`, which must be new and
    // empty. `file` is the model opened for reading, or one whose open failed
    // (CannotOpen). On failure `model` is left empty.
    LoadFailure load(Model& model, platform::InputFile& file);
    // Why the last load failed, in plain words for a user ("the file is
    // empty", "version 14, not 15", "the surfaces run past the end of the
    // file"); empty after a load that succeeded. The tool never prints it.
    const std::string& reason() const { return reason_; }

private:
    LoadFailure readModel(Model& model);
    LoadFailure readSurface(Model& model, std::int64_t start, std::int64_t& next);
    bool surfaceBeginsAt(std::int64_t position);
    bool laidOutByHeaderOffsets(std::int64_t contiguousStart);
    // Checks that `records` records of `recordSize` bytes at `position` lie in
    // the file and fit within what the blocks before them left unclaimed.
    // `what` names the block in the reason for a failure ("the surfaces").
    LoadFailure claimBlock(std::int64_t position, std::int64_t records, std::int64_t recordSize, const char* what);
    // Reads `records` records at `position` into `into`, which gets exactly
    // that many; the block must have been claimed.
    template <typename Record>
    LoadFailure readRecords(std::vector<Record>& into, std::int64_t position, std::int64_t records, const char* what);
    // Fails with `failure` and the reason "`what` `how`".
    LoadFailure fail(LoadFailure failure, const char* what, const char* how);
    void readWholeIfSmall();
    bool readAt(std::int64_t position, void* destination, std::size_t bytes);

    std::int64_t readWholeLimit_;
    platform::InputFile* file_ = nullptr;
    // The model, when it was read whole (inMemory_): as many of its bytes as
    // the read brought.
    std::vector<unsigned char> whole_;
    bool inMemory_ = false;
    md3::Md3Header header;
    // Bytes of the file that the blocks read so far have claimed.
    std::int64_t claimed = 0;
    std::string reason_;
};

}  // namespace extentgen
