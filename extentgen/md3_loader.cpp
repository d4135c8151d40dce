#include "extentgen/md3_loader.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "md3/allocation.h"
#include "md3/identification.h"
#include "md3/sizes.h"
#include "md3/vertex_decoding.h"

namespace extentgen {

using md3::recordsOf;

namespace {

// Widens `mins` and `maxs` on each axis, in the order x, y, z, to take in `p`.
void extendBounds(const Vector3& p, Vector3& mins, Vector3& maxs) {
    if (p.x < mins.x) mins.x = p.x;
    if (p.x > maxs.x) maxs.x = p.x;
    if (p.y < mins.y) mins.y = p.y;
    if (p.y > maxs.y) maxs.y = p.y;
    if (p.z < mins.z) mins.z = p.z;
    if (p.z > maxs.z) maxs.z = p.z;
}

// Turns one surface's blocks, as read, into its object: the first frame's
// vertices decoded and its box, the texture coordinates with v negated, the
// triangles' corners as both index triples.
bool buildObject(ModelObject& object, const md3::Md3Surface& meshHeader, const std::vector<md3::Md3Vertex>& firstFrame,
                 const std::vector<md3::Md3TexCoord>& texCoords, const std::vector<md3::Md3Triangle>& triangles) {
    std::memcpy(object.name, meshHeader.name,
                md3::boundedNameLength(meshHeader.name, md3::kNameSize, md3::kNameSize - 1));
    object.numOfVertices = meshHeader.numOfVerts;
    object.numOfTexCoords = meshHeader.numOfVerts;
    object.numOfFaces = meshHeader.numOfTriangles;
    if (!md3::tryResize(object.vertices, static_cast<std::int64_t>(firstFrame.size())) ||
        !md3::tryResize(object.texCoords, static_cast<std::int64_t>(texCoords.size())) ||
        !md3::tryResize(object.faces, static_cast<std::int64_t>(triangles.size()))) {
        return false;
    }

    // The box starts at the origin, so it always holds it.
    Vector3 mins;
    Vector3 maxs;
    for (std::size_t i = 0; i < firstFrame.size(); ++i) {
        object.vertices[i] = md3::decodeVertex(firstFrame[i]);
        extendBounds(object.vertices[i], mins, maxs);
    }
    object.mins = mins;
    object.maxs = maxs;

    for (std::size_t i = 0; i < texCoords.size(); ++i) object.texCoords[i] = TexCoord2(texCoords[i].u, -texCoords[i].v);
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        std::memcpy(object.faces[i].vertexIndices, triangles[i].indices, sizeof triangles[i].indices);
        std::memcpy(object.faces[i].texCoordIndices, triangles[i].indices, sizeof triangles[i].indices);
    }
    return true;
}

}  // namespace

std::string failureLine(LoadFailure failure, const std::string& path) {
    switch (failure) {
    case LoadFailure::CannotOpen:
        return "Unable to find the file:" + path + "!";
    case LoadFailure::WrongFormat:
        return "Invalid file format (Version not 15):" + path + "!";
    case LoadFailure::Corrupt:
        return "Truncated or corrupt file:" + path + "!";
    case LoadFailure::OutOfMemory:
        return "Not enough memory for the file:" + path + "!";
    case LoadFailure::None:
    case LoadFailure::ShortHeader:
        break;
    }
    return std::string();
}

LoadFailure Md3Loader::load(Model& model, platform::InputFile& file) {
    reason_.clear();
    if (!file.isOpen()) {
        reason_ = file.failure();
        return LoadFailure::CannotOpen;
    }
    file_ = &file;
    readWholeIfSmall();
    header = md3::Md3Header();
    LoadFailure failure = LoadFailure::None;
    if (!readAt(0, &header, sizeof header)) {
        failure = LoadFailure::ShortHeader;
        reason_ = file.size() == 0 ? "the file is empty"
                                   : "the file is shorter than an MD3 header (" + std::to_string(file.size()) + " of " +
                                         std::to_string(md3::kHeaderSize) + " bytes)";
    } else if (!md3::isIdentified(header)) {
        failure = LoadFailure::WrongFormat;
        reason_ = std::memcmp(header.magic, md3::kMagic, sizeof header.magic) != 0
                      ? "not an MD3 model (no IDP3 at its start)"
                      : "version " + std::to_string(header.version) + ", not " + std::to_string(md3::kVersion);
    } else {
        try {
            failure = readModel(model);
        } catch (const std::bad_alloc&) {
            // The list of objects, which grows, can still run out of memory.
            failure = fail(LoadFailure::OutOfMemory, "the surfaces", "are more than this program can hold");
        }
    }
    file_ = nullptr;
    whole_.clear();
    inMemory_ = false;
    if (failure != LoadFailure::None) model = Model();
    return failure;
}

// Reads a model of at most readWholeLimit_ bytes into `whole_`, as much of it
// as comes. A larger model, or one whose buffer cannot be had, is read block
// by block.
void Md3Loader::readWholeIfSmall() {
    inMemory_ = false;
    const std::int64_t size = file_->size();
    if (size <= 0 || size > readWholeLimit_ || !md3::tryResize(whole_, size) || !file_->seek(0)) return;
    whole_.resize(file_->read(whole_.data(), whole_.size()));
    inMemory_ = true;
}

// Copies `bytes` bytes at `position` of the model into `destination`; true
// only when they all came. A model read whole ends where its read ended.
bool Md3Loader::readAt(std::int64_t position, void* destination, std::size_t bytes) {
    if (!inMemory_) return file_->seek(position) && file_->read(destination, bytes) == bytes;
    const auto held = static_cast<std::int64_t>(whole_.size());
    if (position < 0 || position > held || static_cast<std::int64_t>(bytes) > held - position) return false;
    if (bytes > 0) std::memcpy(destination, whole_.data() + position, bytes);
    return true;
}

LoadFailure Md3Loader::fail(LoadFailure failure, const char* what, const char* how) {
    reason_ = std::string(what) + " " + how;
    return failure;
}

LoadFailure Md3Loader::claimBlock(std::int64_t position, std::int64_t records, std::int64_t recordSize,
                                  const char* what) {
    if (records == 0) return LoadFailure::None;  // an empty block claims nothing, wherever it points
    const std::int64_t size = file_->size();
    if (position < 0) return fail(LoadFailure::Corrupt, what, "start before the start of the file");
    if (!md3::blockFits(position, records, recordSize, size)) {
        return fail(LoadFailure::Corrupt, what, "run past the end of the file");
    }
    const std::int64_t bytes = records * recordSize;
    if (bytes > size - claimed) {
        return fail(LoadFailure::Corrupt, what, "take more bytes than the file has left beside the blocks before them");
    }
    claimed += bytes;
    return LoadFailure::None;
}

template <typename Record>
LoadFailure Md3Loader::readRecords(std::vector<Record>& into, std::int64_t position, std::int64_t records,
                                   const char* what) {
    if (!md3::tryResize(into, records)) {
        return fail(LoadFailure::OutOfMemory, what, "are more than this program can hold");
    }
    const std::size_t bytes = into.size() * sizeof(Record);
    return bytes == 0 || readAt(position, into.data(), bytes) ? LoadFailure::None
                                                              : fail(LoadFailure::Corrupt, what, "cannot be read");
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
// header's ofsSurfaces points, past the header, and every surface begins with
// "IDP3". Its tags and first surface are then taken where the header's
// offsets say. (The file's own "IDP3" at offset 0 is no surface: a header
// whose ofsSurfaces is 0, as some exporters leave it, reads as before.)
bool Md3Loader::laidOutByHeaderOffsets(std::int64_t contiguousStart) {
    return header.numOfSurfaces > 0 && header.ofsSurfaces >= md3::kHeaderSize &&
           header.ofsSurfaces != contiguousStart && surfaceBeginsAt(header.ofsSurfaces) &&
           !surfaceBeginsAt(contiguousStart);
}

LoadFailure Md3Loader::readModel(Model& model) {
    claimed = md3::kHeaderSize;

    // Frames: nothing of them is used; they only take their place.
    const std::int64_t frameCount = recordsOf(header.numOfFrames);
    if (LoadFailure f = claimBlock(md3::kHeaderSize, frameCount, md3::kFrameSize, "the frames"); f != LoadFailure::None)
        return f;

    // Tags of every frame, directly behind the frames. Tags without a frame to
    // hold them make the file corrupt, so a loaded model always holds at least
    // numOfTags records when numOfTags is positive.
    if (header.numOfTags > 0 && header.numOfFrames <= 0) {
        return fail(LoadFailure::Corrupt, "the tags", "have no frame to belong to");
    }
    const std::int64_t tagCount = recordsOf(header.numOfFrames, header.numOfTags);
    std::int64_t tagsAt = md3::kHeaderSize + md3::kFrameSize * frameCount;
    // Surfaces, one after another, the first directly behind the tags.
    std::int64_t start = md3::blockEnd(tagsAt, tagCount, md3::kTagSize);
    if (laidOutByHeaderOffsets(start)) {
        tagsAt = header.ofsTags;
        start = header.ofsSurfaces;
    }
    if (LoadFailure f = claimBlock(tagsAt, tagCount, md3::kTagSize, "the tags"); f != LoadFailure::None) return f;
    if (LoadFailure f = readRecords(model.tags, tagsAt, tagCount, "the tags"); f != LoadFailure::None) return f;
    model.numOfTags = header.numOfTags;

    for (std::int32_t i = 0; i < header.numOfSurfaces; ++i) {
        if (LoadFailure f = readSurface(model, start, start); f != LoadFailure::None) return f;
    }
    return LoadFailure::None;
}

// Reads the surface at `start` into a new object of `model` and sets `next`
// to where the next surface starts.
LoadFailure Md3Loader::readSurface(Model& model, std::int64_t start, std::int64_t& next) {
    md3::Md3Surface meshHeader;
    if (LoadFailure f = claimBlock(start, 1, md3::kSurfaceSize, "the surfaces"); f != LoadFailure::None) return f;
    if (!readAt(start, &meshHeader, sizeof meshHeader))
        return fail(LoadFailure::Corrupt, "the surfaces", "cannot be read");

    // Every block of the surface must lie in the file, the vertex positions
    // of every frame included, though only the first frame's are read.
    const std::int64_t verts = recordsOf(meshHeader.numOfVerts);
    const std::int64_t triangleCount = recordsOf(meshHeader.numOfTriangles);
    const std::int64_t trianglesAt = start + meshHeader.ofsTriangles;
    const std::int64_t texCoordsAt = start + meshHeader.ofsTexCoords;
    const std::int64_t verticesAt = start + meshHeader.ofsVertices;
    const std::int64_t vertexRecords = recordsOf(meshHeader.numOfFrames, meshHeader.numOfVerts);
    LoadFailure f = claimBlock(start + md3::kSurfaceSize, recordsOf(meshHeader.numOfShaders), md3::kShaderSize,
                               "a surface's shaders");
    if (f == LoadFailure::None) f = claimBlock(trianglesAt, triangleCount, md3::kTriangleSize, "a surface's triangles");
    if (f == LoadFailure::None)
        f = claimBlock(texCoordsAt, verts, md3::kTexCoordSize, "a surface's texture coordinates");
    if (f == LoadFailure::None) f = claimBlock(verticesAt, vertexRecords, md3::kVertexSize, "a surface's vertices");

    std::vector<md3::Md3Triangle> triangles;
    std::vector<md3::Md3TexCoord> texCoords;
    std::vector<md3::Md3Vertex> firstFrame;
    // A surface without frames has no vertex positions at all.
    const std::int64_t firstFrameRecords = vertexRecords > 0 ? verts : 0;
    if (f == LoadFailure::None) f = readRecords(triangles, trianglesAt, triangleCount, "a surface's triangles");
    if (f == LoadFailure::None) f = readRecords(texCoords, texCoordsAt, verts, "a surface's texture coordinates");
    if (f == LoadFailure::None) f = readRecords(firstFrame, verticesAt, firstFrameRecords, "a surface's vertices");
    if (f != LoadFailure::None) return f;

    ModelObject object;
    if (!buildObject(object, meshHeader, firstFrame, texCoords, triangles)) {
        return fail(LoadFailure::OutOfMemory, "a surface", "is more than this program can hold");
    }
    model.objects.push_back(std::move(object));
    ++model.numOfObjects;
    next = start + meshHeader.ofsEnd;
    return LoadFailure::None;
}

}  // namespace extentgen
