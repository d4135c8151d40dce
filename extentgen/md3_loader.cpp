#include "extentgen/md3_loader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "md3/allocation.h"
#include "md3/identification.h"
#include "md3/layout.h"
#include "md3/vertex_decoding.h"

namespace extentgen {

using md3::recordsOf;

namespace {

template <typename T>
bool resizeBlock(std::vector<T>& block, std::int64_t records) {
    return md3::tryResize(block, records);
}
template <typename T>
bool resizeBlock(RecordScratch<T>& block, std::int64_t records) {
    return block.resize(records);
}

// Widens `mins` and `maxs` on each axis, in the order x, y, z, to take in `p`.
void extendBounds(const Vector3& p, Vector3& mins, Vector3& maxs) {
    if (p.x < mins.x) mins.x = p.x;
    if (p.x > maxs.x) maxs.x = p.x;
    if (p.y < mins.y) mins.y = p.y;
    if (p.y > maxs.y) maxs.y = p.y;
    if (p.z < mins.z) mins.z = p.z;
    if (p.z > maxs.z) maxs.z = p.z;
}

}  // namespace

bool Md3Loader::load(Model& model, const std::string& path) {
    close();
    if (!file.open(path)) {
        console_.printErr("Unable to find the file:" + path + "!");
        return false;
    }
    readWholeIfSmall();
    return loadOpen(model, path);
}

bool Md3Loader::loadBytes(Model& model, const std::string& path, const void* data, std::size_t size) {
    close();
    file.openBytes(data, size);
    wholeSize = -1;  // the bytes are in memory already
    return loadOpen(model, path);
}

bool Md3Loader::loadOpen(Model& model, const std::string& path) {
    if (!readAt(0, &header, sizeof header)) {
        close();
        return false;
    }
    if (!md3::isIdentified(header)) {
        console_.printErr("Invalid file format (Version not 15):" + path + "!");
        close();
        return false;
    }

    Outcome outcome;
    try {
        outcome = readModel(model);
    } catch (const std::bad_alloc&) {
        // The list of objects, which grows, can still run out of memory.
        outcome = Outcome::OutOfMemory;
    }
    close();

    if (outcome == Outcome::Loaded) return true;
    model.destroy();
    model.numOfObjects = 0;
    model.numOfTags = 0;
    console_.printErr((outcome == Outcome::Corrupt ? "Truncated or corrupt file:" : "Not enough memory for the file:") +
                      path + "!");
    return false;
}

// Reads the open model whole into `whole` when it is small (see kSmallModel);
// otherwise, or when that read fails, its blocks are read from the file.
void Md3Loader::readWholeIfSmall() {
    wholeSize = -1;
    const std::int64_t size = file.size();
    if (size > kSmallModel) return;
    if (!whole) whole.reset(new (std::nothrow) unsigned char[kSmallModel]);
    if (whole && file.read(whole.get(), static_cast<std::size_t>(size)) == static_cast<std::size_t>(size)) {
        wholeSize = size;
    }
}

// Copies `bytes` bytes at `position` of the model into `destination`; true
// only when they all came.
bool Md3Loader::readAt(std::int64_t position, void* destination, std::size_t bytes) {
    if (wholeSize < 0) return file.seek(position) && file.read(destination, bytes) == bytes;
    if (position < 0 || position > wholeSize || bytes > static_cast<std::uint64_t>(wholeSize - position)) {
        return false;
    }
    std::memcpy(destination, whole.get() + position, bytes);
    return true;
}

Md3Loader::Outcome Md3Loader::claimBlock(std::int64_t position, std::int64_t records, std::int64_t recordSize) {
    const std::int64_t size = file.size();
    if (!md3::blockFits(position, records, recordSize, size)) return Outcome::Corrupt;
    const std::int64_t bytes = records * recordSize;
    if (bytes > size - claimed) return Outcome::Corrupt;
    claimed += bytes;
    return Outcome::Loaded;
}

// Reads `records` records at `position` into `into`: a std::vector, which is
// zero-filled first, or a RecordScratch, which is not (it is read over whole,
// and a short read fails the load).
template <typename Array>
Md3Loader::Outcome Md3Loader::readBlock(Array& into, std::int64_t position, std::int64_t records) {
    constexpr std::int64_t kRecordSize = sizeof(typename Array::value_type);
    resizeBlock(into, 0);
    if (records == 0) return Outcome::Loaded;  // an empty block reads nothing
    Outcome outcome = claimBlock(position, records, kRecordSize);
    if (outcome != Outcome::Loaded) return outcome;
    if (!resizeBlock(into, records)) return Outcome::OutOfMemory;
    const std::size_t want = into.size() * static_cast<std::size_t>(kRecordSize);
    return readAt(position, into.data(), want) ? Outcome::Loaded : Outcome::Corrupt;
}

// Reads the surface's vertex records of every frame and decodes them into
// `decoded`, a piece at a time (see kVertexPiece). As with readBlock, the
// whole block is checked against the file before anything is reserved, and
// a piece that does not come whole fails the load.
Md3Loader::Outcome Md3Loader::readVertices(std::int64_t position, std::int64_t records) {
    decoded.resize(0);
    if (records == 0) return Outcome::Loaded;
    Outcome outcome = claimBlock(position, records, md3::kVertexSize);
    if (outcome != Outcome::Loaded) return outcome;
    if (!decoded.resize(records)) return Outcome::OutOfMemory;
    auto* to = static_cast<unsigned char*>(decoded.data());
    for (std::int64_t done = 0; done < records; done += kVertexPiece) {
        const std::size_t count = static_cast<std::size_t>(std::min(records - done, kVertexPiece));
        // The piece's records land in the back of the memory that takes
        // their values, and are decoded there in place.
        unsigned char* piece = to + count * (sizeof(md3::Vector3) - sizeof(md3::Md3Vertex));
        if (!readAt(position + done * md3::kVertexSize, piece, count * sizeof(md3::Md3Vertex))) {
            return Outcome::Corrupt;
        }
        md3::decodeVerticesInPlace(to, count);
        to += count * sizeof(md3::Vector3);
    }
    return Outcome::Loaded;
}

// True when the four bytes at `position` are a surface's ident, "IDP3".
bool Md3Loader::surfaceBeginsAt(std::int64_t position) {
    char ident[sizeof md3::kSurfaceIdent];
    return position >= 0 && readAt(position, ident, sizeof ident) &&
           std::memcmp(ident, md3::kSurfaceIdent, sizeof ident) == 0;
}

// The blocks are read one after another, the frames taken as 56-byte
// records. Some exporters write longer frame records; read that way, their
// models give surfaces without names and boxes of nothing, or seem corrupt.
// Such a model is told by its header: the first surface is not where the
// reading one after another puts it (`contiguousStart`), but where the
// header's ofsSurfaces points, and every surface begins with "IDP3". Its tags
// and first surface are then taken where the header's offsets say.
bool Md3Loader::laidOutByHeaderOffsets(std::int64_t contiguousStart) {
    return header.numOfSurfaces > 0 && header.ofsSurfaces != contiguousStart && surfaceBeginsAt(header.ofsSurfaces) &&
           !surfaceBeginsAt(contiguousStart);
}

Md3Loader::Outcome Md3Loader::readModel(Model& model) {
    claimed = md3::kHeaderSize;

    // Frames: read past them; nothing of them is kept.
    const std::int64_t frameCount = recordsOf(header.numOfFrames);
    if (Outcome o = readBlock(frames, md3::kHeaderSize, frameCount); o != Outcome::Loaded) return o;

    // Tags of every frame, directly behind the frames. Tags without a frame to
    // hold them make the file corrupt, so a loaded model always holds at least
    // numOfTags records when numOfTags is positive.
    if (header.numOfTags > 0 && header.numOfFrames <= 0) return Outcome::Corrupt;
    const std::int64_t tagCount = recordsOf(header.numOfFrames, header.numOfTags);
    std::int64_t tagsAt = md3::kHeaderSize + md3::kFrameSize * frameCount;
    // Surfaces, one after another, the first directly behind the tags.
    std::int64_t start = tagsAt + md3::kTagSize * tagCount;
    if (laidOutByHeaderOffsets(start)) {
        tagsAt = header.ofsTags;
        start = header.ofsSurfaces;
    }
    if (Outcome o = readBlock(model.tags, tagsAt, tagCount); o != Outcome::Loaded) return o;
    model.numOfTags = header.numOfTags;

    for (std::int32_t i = 0; i < header.numOfSurfaces; ++i) {
        if (Outcome o = readBlock(meshHeaders, start, 1); o != Outcome::Loaded) return o;
        const md3::Md3Surface meshHeader = meshHeaders[0];

        if (Outcome o = readBlock(shaders, start + md3::kSurfaceSize, recordsOf(meshHeader.numOfShaders));
            o != Outcome::Loaded) {
            return o;
        }
        if (Outcome o = readBlock(triangles, start + meshHeader.ofsTriangles, recordsOf(meshHeader.numOfTriangles));
            o != Outcome::Loaded) {
            return o;
        }
        if (Outcome o = readBlock(texCoords, start + meshHeader.ofsTexCoords, recordsOf(meshHeader.numOfVerts));
            o != Outcome::Loaded) {
            return o;
        }
        if (Outcome o =
                readVertices(start + meshHeader.ofsVertices, recordsOf(meshHeader.numOfFrames, meshHeader.numOfVerts));
            o != Outcome::Loaded) {
            return o;
        }

        if (!buildObject(model, meshHeader)) return Outcome::OutOfMemory;
        start += meshHeader.ofsEnd;
    }
    return Outcome::Loaded;
}

bool Md3Loader::buildObject(Model& model, const md3::Md3Surface& meshHeader) {
    model.numOfObjects = md3::wrapAdd(model.numOfObjects, 1);

    ModelObject currentMesh;
    std::memcpy(currentMesh.name, meshHeader.name,
                md3::boundedNameLength(meshHeader.name, md3::kNameSize, md3::kNameSize - 1));
    currentMesh.numOfVertices = meshHeader.numOfVerts;
    currentMesh.numOfTexCoords = meshHeader.numOfVerts;
    currentMesh.numOfFaces = meshHeader.numOfTriangles;

    // The scratch blocks were sized from the same counts, so they decide how
    // many entries each array gets.
    //
    // The vertices of every frame are decoded into the loader's own scratch,
    // not into a fresh array of the object: that storage is reused from
    // surface to surface, so it needs no zero-fill and no new pages, and it
    // stays in the processor's cache for all but the largest surfaces.
    // Decoding is the loader's inner loop (bench/run). The working object
    // takes the first frame from there, which is all that its copy in the
    // Model keeps and all that anything reads.
    const std::size_t firstFrame =
        std::min(static_cast<std::size_t>(recordsOf(currentMesh.numOfVertices)), decoded.size());
    if (!md3::tryResize(currentMesh.vertices, static_cast<std::int64_t>(firstFrame)) ||
        !md3::tryResize(currentMesh.texCoords, static_cast<std::int64_t>(texCoords.size())) ||
        !md3::tryResize(currentMesh.faces, static_cast<std::int64_t>(triangles.size()))) {
        return false;
    }

    // The first frame in one copy, then its box, which starts at the origin,
    // so always holds it. The box is kept in locals: widened through the
    // object's own fields, it is stored and loaded again for every vertex.
    if (firstFrame > 0) std::memcpy(currentMesh.vertices.data(), decoded.data(), firstFrame * sizeof(Vector3));
    Vector3 mins = currentMesh.mins;
    Vector3 maxs = currentMesh.maxs;
    for (const Vector3& p : currentMesh.vertices) extendBounds(p, mins, maxs);
    currentMesh.mins = mins;
    currentMesh.maxs = maxs;

    for (std::size_t i = 0; i < texCoords.size(); ++i) {
        const md3::Md3TexCoord tc = texCoords[i];
        currentMesh.texCoords[i] = TexCoord2(tc.u, -tc.v);
    }

    // The three corners go straight from the record into both index triples
    // (copying the whole record out first costs a stalled store per face).
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const unsigned char* indices = triangles.record(i);
        std::memcpy(currentMesh.faces[i].vertexIndices, indices, sizeof(md3::Md3Triangle));
        std::memcpy(currentMesh.faces[i].texCoordIndices, indices, sizeof(md3::Md3Triangle));
    }

    model.appendObject(std::move(currentMesh));
    return true;
}

}  // namespace extentgen
