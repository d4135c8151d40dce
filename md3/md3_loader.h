// Reads one model into a Model: identification, the first frame's tags, and
// one ModelObject per surface with its name, its counts and the box over its
// first frame; and, where the caller asks for them (ModelParts::Drawing), its
// first frame's vertices decoded and its triangles.
//
// Every block of the model is checked against the file's size before anything
// is reserved for it, and the blocks together may not claim more bytes than
// the file has, so no header can make the loader reserve memory out of
// proportion to the file or walk billions of surfaces. Of the tag block (every
// frame's tags) and of a surface's vertex block (every frame's positions)
// only the first frame's records are read: nothing else of them reaches an
// output. The frames, the shaders and the texture coordinates are checked and
// never read, and so are the triangles unless they are asked for: a bounds
// file needs of a surface nothing but its first frame's stored positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "md3/byte_source.h"
#include "md3/model.h"
#include "md3/records.h"

namespace md3 {

enum class LoadFailure {
    None,         // loaded
    CannotOpen,   // the file could not be opened for reading
    ShortHeader,  // fewer than 108 bytes
    WrongFormat,  // not "IDP3" version 15
    Corrupt,      // a block lies outside the file, or the blocks claim more bytes than it has
    OutOfMemory,  // a block in the file is more than one array of this program can ever hold
};

// What of a model a load fills in. Either way every block is checked alike,
// so the verdict on a model is the same.
enum class ModelParts {
    Bounds,   // what a bounds file holds: each surface's name, counts and box, and the first frame's tags
    Drawing,  // those, and each surface's first-frame vertices, decoded, and its triangles
};

class Md3Loader {
public:
    // Reads `parts` of the model that `source` holds into `model`, which must
    // be new and empty. On failure `model` is left empty. Throws
    // std::bad_alloc, `model` left empty, when the system has no memory now
    // for what the model holds.
    LoadFailure load(Model& model, ByteSource& source, ModelParts parts);
    // Why the last load failed, in plain words for a user ("the file is
    // empty", "version 14, not 15", "the surfaces run past the end of the
    // file"); empty after a load that succeeded. The tool never prints it.
    const std::string& reason() const { return reason_; }

private:
    LoadFailure readModel(Model& model);
    // Reads the surface at `at` into a new object of `model` and moves `at`
    // to where the next surface starts.
    LoadFailure readSurface(Model& model, std::int64_t& at);
    bool surfaceBeginsAt(std::int64_t position);
    bool laidOutByHeaderOffsets(std::int64_t contiguousStart);
    // Checks that `records` records of `recordSize` bytes at `position` lie in
    // the source and fit within what the blocks before them left unclaimed.
    // `what` names the block in the reason for a failure ("the surfaces").
    LoadFailure claimBlock(std::int64_t position, std::int64_t records, std::int64_t recordSize, const char* what);
    // Reads `records` records at `position` into `into`, which gets exactly
    // that many; the block must have been claimed.
    template <typename Record>
    LoadFailure readRecords(std::vector<Record>& into, std::int64_t position, std::int64_t records, const char* what);
    // Fails with `failure` and the reason "`what` `how`".
    LoadFailure fail(LoadFailure failure, const char* what, const char* how);

    ByteSource* source_ = nullptr;
    ModelParts parts_ = ModelParts::Bounds;
    Md3Header header_;
    // The first frame's vertex records of the surface being read, as they lie
    // in the file, four int16 each (x, y, z and two bytes not read): a buffer
    // that lives as long as the loader, which its owner keeps for a run (one
    // per thread that reads models), and only grows, so that a surface costs
    // no allocation and no zero-filling. Bounded by the largest surface read,
    // which is bounded by its file.
    std::vector<std::int16_t> firstFrame_;
    // Bytes of the source that the blocks read so far have claimed.
    std::int64_t claimed_ = 0;
    std::string reason_;
};

}  // namespace md3
