// Reads one model file into a Model: identification, the tags of every frame,
// and one ModelObject per surface with decoded vertices, texture coordinates,
// faces and the bounding box of the first frame.
//
// Every block is checked against the file's size before anything is reserved
// for it, and the blocks together may not claim more bytes than the file has,
// so no header can make the loader reserve memory out of proportion to the
// file or walk billions of surfaces.
//
// Memory: besides the Model, the loader holds one surface at a time, as its
// vertices of every frame decoded (12 bytes per vertex and frame) and its
// other blocks as read; the vertex records are read into the memory of their
// decoded values. No model file is ever held whole, except one of at most
// 64 KiB.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "extentgen/model.h"
#include "extentgen/record_scratch.h"
#include "md3/records.h"
#include "platform/console.h"
#include "platform/files.h"

namespace extentgen {

class Md3Loader {
public:
    // The loader's failure lines go to `console`'s standard error.
    explicit Md3Loader(platform::Console& console = platform::standardConsole()) : console_(console) {}
    ~Md3Loader() { close(); }
    Md3Loader(const Md3Loader&) = delete;
    Md3Loader& operator=(const Md3Loader&) = delete;

    // Reads the model file at `path` into `model`, which must be new and
    // empty. On failure prints the reason on standard error (except for a file
    // too short to hold a header), leaves `model` empty and returns false.
    bool load(Model& model, const std::string& path);
    // The same for a model whose `size` bytes at `data` were read already:
    // `path` names it in the failure lines.
    bool loadBytes(Model& model, const std::string& path, const void* data, std::size_t size);

    // Closes the model file if one is open; may be called any number of times.
    void close() { file.close(); }

private:
    enum class Outcome { Loaded, Corrupt, OutOfMemory };

    // Loads the model that `file` has open.
    bool loadOpen(Model& model, const std::string& path);
    Outcome readModel(Model& model);
    bool surfaceBeginsAt(std::int64_t position);
    bool laidOutByHeaderOffsets(std::int64_t contiguousStart);
    bool buildObject(Model& model, const md3::Md3Surface& meshHeader);
    Outcome claimBlock(std::int64_t position, std::int64_t records, std::int64_t recordSize);
    void readWholeIfSmall();
    bool readAt(std::int64_t position, void* destination, std::size_t bytes);
    Outcome readVertices(std::int64_t position, std::int64_t records);
    template <typename Array>
    Outcome readBlock(Array& into, std::int64_t position, std::int64_t records);

    platform::Console& console_;
    platform::InputFile file;
    md3::Md3Header header;
    // A model of at most kSmallModel bytes, most models of a game, is read
    // whole by one system call when it is opened, and its blocks are then
    // taken from `whole`: the dozen reads that its blocks need otherwise
    // cost more than the model's bytes (bench/run). Larger models are read
    // block by block, so none is ever held in memory whole. wholeSize is -1
    // while the model is read from the file.
    static constexpr std::int64_t kSmallModel = 64 * 1024;
    std::unique_ptr<unsigned char[]> whole;
    std::int64_t wholeSize = -1;
    // Bytes of the file that the blocks read so far have claimed.
    std::int64_t claimed = 0;

    // Scratch blocks of the model being loaded. Their storage outlives each
    // block and each model, growing to the largest block seen (see
    // RecordScratch for why), and is released with the loader.
    RecordScratch<md3::Md3Frame> frames;
    RecordScratch<md3::Md3Surface> meshHeaders;
    RecordScratch<md3::Md3Shader> shaders;
    RecordScratch<md3::Md3TexCoord> texCoords;
    RecordScratch<md3::Md3Triangle> triangles;
    // The surface's vertices of every frame, decoded, frame after frame.
    // The vertex records are read a piece of this many at a time straight
    // into this memory, into the back of the 12 bytes per record that their
    // values take, and each piece is decoded there at once, while it is
    // still in the processor's cache (768 KiB with its values). Reading a
    // surface's records whole and decoding them afterwards is slower and
    // holds 8 bytes more per vertex; reading them into a buffer of their own
    // costs a pass over that buffer (bench/run).
    static constexpr std::int64_t kVertexPiece = 65536;
    RecordScratch<md3::Vector3> decoded;
};

}  // namespace extentgen
