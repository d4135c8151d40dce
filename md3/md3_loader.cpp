#include "md3/md3_loader.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "md3/allocation.h"
#include "md3/identification.h"
#include "md3/sizes.h"
#include "md3/vertex_box.h"
#include "md3/vertex_decoding.h"

namespace md3 {

namespace {

// Each vertex record as four int16 lanes: x, y, z and the two bytes that are
// not read.
constexpr std::size_t kLanesPerVertex = sizeof(Md3Vertex) / sizeof(std::int16_t);
static_assert(2 * kLanesPerVertex == kBoxLanes, "two vertex records make the lanes of a box");

// The box over `count` vertex records held as lanes, which always holds the
// origin. Each coordinate decodes to its int16 times 1/64, exactly and in the
// same order, so the box is taken over the stored integers (widenBox) and
// decoded once: the same floats as a box widened vertex by vertex (a 0
// decodes to +0, as the origin's coordinates are). The unused lanes are never
// looked at.
void boxOf(const std::int16_t* lanes, std::size_t count, Vector3& mins, Vector3& maxs) {
    std::int16_t low[kBoxLanes] = {}, high[kBoxLanes] = {};
    widenBox(lanes, count / 2, low, high);
    // The last record of an odd count, in the first four lanes.
    for (std::size_t k = 0; k < kLanesPerVertex && count % 2 != 0; ++k) {
        const std::int16_t lane = lanes[count / 2 * kBoxLanes + k];
        low[k] = lane < low[k] ? lane : low[k];
        high[k] = lane > high[k] ? lane : high[k];
    }
    const auto lowest = [&low](std::size_t axis) {
        const std::int16_t other = low[axis + kLanesPerVertex];
        return decodeCoordinate(low[axis] < other ? low[axis] : other);
    };
    const auto highest = [&high](std::size_t axis) {
        const std::int16_t other = high[axis + kLanesPerVertex];
        return decodeCoordinate(high[axis] > other ? high[axis] : other);
    };
    mins = Vector3(lowest(0), lowest(1), lowest(2));
    maxs = Vector3(highest(0), highest(1), highest(2));
}

}  // namespace

LoadFailure Md3Loader::load(Model& model, ByteSource& source, ModelParts parts) {
    reason_.clear();
    source_ = &source;
    parts_ = parts;
    header_ = Md3Header();
    LoadFailure failure = LoadFailure::None;
    if (!source.readAt(0, &header_, sizeof header_)) {
        failure = LoadFailure::ShortHeader;
        reason_ = noHeaderReason(source);
    } else if (!isIdentified(header_)) {
        failure = LoadFailure::WrongFormat;
        reason_ = notAModel(source);
        if (reason_.empty()) {
            reason_ = "version " + std::to_string(header_.version) + ", not " + std::to_string(kVersion);
        }
    } else {
        // Where the system has no memory left for what fits (std::bad_alloc),
        // the load stops and the exception goes to the caller, the model
        // emptied: that is a fact of this run, which the caller says so.
        try {
            failure = readModel(model);
        } catch (...) {
            source_ = nullptr;
            model = Model();
            throw;
        }
    }
    source_ = nullptr;
    if (failure != LoadFailure::None) model = Model();
    return failure;
}

LoadFailure Md3Loader::fail(LoadFailure failure, const char* what, const char* how) {
    reason_ = std::string(what) + " " + how;
    return failure;
}

LoadFailure Md3Loader::claimBlock(std::int64_t position, std::int64_t records, std::int64_t recordSize,
                                  const char* what) {
    if (records == 0) return LoadFailure::None;  // an empty block claims nothing, wherever it points
    const std::int64_t size = source_->size();
    if (position < 0) return fail(LoadFailure::Corrupt, what, "start before the start of the file");
    if (!blockFits(position, records, recordSize, size)) {
        return fail(LoadFailure::Corrupt, what, "run past the end of the file");
    }
    const std::int64_t bytes = records * recordSize;
    if (bytes > size - claimed_) {
        return fail(LoadFailure::Corrupt, what, "take more bytes than the file has left beside the blocks before them");
    }
    claimed_ += bytes;
    return LoadFailure::None;
}

template <typename Record>
LoadFailure Md3Loader::readRecords(std::vector<Record>& into, std::int64_t position, std::int64_t records,
                                   const char* what) {
    if (!tryResize(into, records)) {
        return fail(LoadFailure::OutOfMemory, what, "are more than this program can hold");
    }
    const std::size_t bytes = into.size() * sizeof(Record);
    return bytes == 0 || source_->readAt(position, into.data(), bytes)
               ? LoadFailure::None
               : fail(LoadFailure::Corrupt, what, "cannot be read");
}

// True when the four bytes at `position` are a surface's ident, "IDP3".
bool Md3Loader::surfaceBeginsAt(std::int64_t position) {
    char ident[sizeof kSurfaceIdent];
    return source_->readAt(position, ident, sizeof ident) && std::memcmp(ident, kSurfaceIdent, sizeof ident) == 0;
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
    return header_.numOfSurfaces > 0 && header_.ofsSurfaces >= kHeaderSize && header_.ofsSurfaces != contiguousStart &&
           surfaceBeginsAt(header_.ofsSurfaces) && !surfaceBeginsAt(contiguousStart);
}

LoadFailure Md3Loader::readModel(Model& model) {
    claimed_ = kHeaderSize;

    // Frames: nothing of them is used; they only take their place.
    const std::int64_t frameCount = recordsOf(header_.numOfFrames);
    if (LoadFailure f = claimBlock(kHeaderSize, frameCount, kFrameSize, "the frames"); f != LoadFailure::None) {
        return f;
    }

    // Tags of every frame, directly behind the frames; the first frame's come
    // first. Tags without a frame to hold them make the file corrupt, so a
    // loaded model always holds numOfTags records when numOfTags is positive.
    if (header_.numOfTags > 0 && header_.numOfFrames <= 0) {
        return fail(LoadFailure::Corrupt, "the tags", "have no frame to belong to");
    }
    const std::int64_t tagCount = recordsOf(header_.numOfFrames, header_.numOfTags);
    std::int64_t tagsAt = kHeaderSize + kFrameSize * frameCount;
    // Surfaces, one after another, the first directly behind the tags.
    std::int64_t start = blockEnd(tagsAt, tagCount, kTagSize);
    if (laidOutByHeaderOffsets(start)) {
        tagsAt = header_.ofsTags;
        start = header_.ofsSurfaces;
    }
    if (LoadFailure f = claimBlock(tagsAt, tagCount, kTagSize, "the tags"); f != LoadFailure::None) return f;
    const std::int64_t firstFrameTags = tagCount > 0 ? recordsOf(header_.numOfTags) : 0;
    if (LoadFailure f = readRecords(model.tags, tagsAt, firstFrameTags, "the tags"); f != LoadFailure::None) return f;
    model.numOfTags = header_.numOfTags;

    for (std::int32_t i = 0; i < header_.numOfSurfaces; ++i) {
        if (LoadFailure f = readSurface(model, start); f != LoadFailure::None) return f;
    }
    return LoadFailure::None;
}

LoadFailure Md3Loader::readSurface(Model& model, std::int64_t& at) {
    const std::int64_t start = at;
    Md3Surface meshHeader;
    if (LoadFailure f = claimBlock(start, 1, kSurfaceSize, "the surfaces"); f != LoadFailure::None) return f;
    if (!source_->readAt(start, &meshHeader, sizeof meshHeader)) {
        return fail(LoadFailure::Corrupt, "the surfaces", "cannot be read");
    }

    // Every block of the surface must lie in the file, the vertex positions
    // of every frame included, though only the first frame's are read.
    const std::int64_t verts = recordsOf(meshHeader.numOfVerts);
    const std::int64_t triangleCount = recordsOf(meshHeader.numOfTriangles);
    const std::int64_t trianglesAt = start + meshHeader.ofsTriangles;
    const std::int64_t verticesAt = start + meshHeader.ofsVertices;
    const std::int64_t vertexRecords = recordsOf(meshHeader.numOfFrames, meshHeader.numOfVerts);
    LoadFailure f =
        claimBlock(start + kSurfaceSize, recordsOf(meshHeader.numOfShaders), kShaderSize, "a surface's shaders");
    if (f == LoadFailure::None) f = claimBlock(trianglesAt, triangleCount, kTriangleSize, "a surface's triangles");
    if (f == LoadFailure::None) {
        f = claimBlock(start + meshHeader.ofsTexCoords, verts, kTexCoordSize, "a surface's texture coordinates");
    }
    if (f == LoadFailure::None) f = claimBlock(verticesAt, vertexRecords, kVertexSize, "a surface's vertices");

    if (f != LoadFailure::None) return f;

    ModelObject object;
    std::memcpy(object.name, meshHeader.name, boundedNameLength(meshHeader.name, kNameSize, kNameSize - 1));
    object.numOfVertices = meshHeader.numOfVerts;
    object.numOfTriangles = meshHeader.numOfTriangles;
    const bool drawing = parts_ == ModelParts::Drawing;
    // The triangles are only read for a drawing. Their block is checked all
    // the same (above), and so is whether this program could hold them, so
    // that a model gets one verdict whatever is read of it.
    if (drawing) {
        f = readRecords(object.triangles, trianglesAt, triangleCount, "a surface's triangles");
        if (f != LoadFailure::None) return f;
    } else if (!canHold<Md3Triangle>(triangleCount)) {
        return fail(LoadFailure::OutOfMemory, "a surface's triangles", "are more than this program can hold");
    }
    // The first frame's records are read into the loader's buffer, kept from
    // surface to surface and model to model (see firstFrame_). A surface
    // without frames has no vertex positions at all. At most numOfVerts, so
    // a size_t on every system; its bytes are counted only once the buffer
    // holds that many records.
    const std::int64_t firstFrameRecords = vertexRecords > 0 ? verts : 0;
    const auto count = static_cast<std::size_t>(firstFrameRecords);
    const auto lanes = static_cast<std::int64_t>(kLanesPerVertex) * firstFrameRecords;
    if (firstFrame_.size() < count * kLanesPerVertex && !tryResize(firstFrame_, lanes)) {
        return fail(LoadFailure::OutOfMemory, "a surface's vertices", "are more than this program can hold");
    }
    if (count > 0 && !source_->readAt(verticesAt, firstFrame_.data(), count * sizeof(Md3Vertex))) {
        return fail(LoadFailure::Corrupt, "a surface's vertices", "cannot be read");
    }
    // Decoded only for a drawing, and otherwise only checked, as the
    // triangles are.
    if (drawing ? !tryResize(object.vertices, firstFrameRecords) : !canHold<Vector3>(firstFrameRecords)) {
        return fail(LoadFailure::OutOfMemory, "a surface", "is more than this program can hold");
    }
    for (std::size_t i = 0; drawing && i < count; ++i) {
        const std::int16_t* vertex = firstFrame_.data() + i * kLanesPerVertex;
        object.vertices[i] =
            Vector3(decodeCoordinate(vertex[0]), decodeCoordinate(vertex[1]), decodeCoordinate(vertex[2]));
    }
    boxOf(firstFrame_.data(), count, object.mins, object.maxs);
    model.objects.push_back(std::move(object));
    at = start + meshHeader.ofsEnd;
    return LoadFailure::None;
}

}  // namespace md3
