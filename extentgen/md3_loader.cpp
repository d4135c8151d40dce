#include "extentgen/md3_loader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "md3/allocation.h"
#include "md3/identification.h"
#include "md3/layout.h"
#include "md3/vertex_decoding.h"
#include "platform/console.h"

namespace extentgen {

using md3::recordsOf;

void extendBounds(const Vector3& p, Vector3& mins, Vector3& maxs) {
    if (p.x < mins.x) mins.x = p.x;
    if (p.x > maxs.x) maxs.x = p.x;
    if (p.y < mins.y) mins.y = p.y;
    if (p.y > maxs.y) maxs.y = p.y;
    if (p.z < mins.z) mins.z = p.z;
    if (p.z > maxs.z) maxs.z = p.z;
}

bool Md3Loader::load(Model& model, const std::string& path) {
    close();
    if (!file.open(path)) {
        platform::printErr("Unable to find the file:" + path + "!");
        return false;
    }
    if (file.read(&header, sizeof header) != sizeof header) {
        close();
        return false;
    }
    if (!md3::isIdentified(header)) {
        platform::printErr("Invalid file format (Version not 15):" + path + "!");
        close();
        return false;
    }

    Outcome outcome;
    try {
        outcome = readModel(model);
    } catch (const std::bad_alloc&) {
        // An object copy or a list that grows can still run out of memory.
        outcome = Outcome::OutOfMemory;
    }
    releaseScratch();
    close();

    if (outcome == Outcome::Loaded) return true;
    model.destroy();
    model.numOfObjects = 0;
    model.numOfTags = 0;
    platform::printErr((outcome == Outcome::Corrupt ? "Truncated or corrupt file:"
                                                    : "Not enough memory for the file:") +
                       path + "!");
    return false;
}

template <typename T>
Md3Loader::Outcome Md3Loader::readBlock(std::vector<T>& into, std::int64_t position,
                                        std::int64_t records) {
    std::vector<T>().swap(into);
    if (records == 0) return Outcome::Loaded;  // an empty block reads nothing
    const std::int64_t size = file.size();
    if (!md3::blockFits(position, records, sizeof(T), size)) return Outcome::Corrupt;
    const std::int64_t bytes = records * static_cast<std::int64_t>(sizeof(T));
    if (bytes > size - claimed) return Outcome::Corrupt;
    claimed += bytes;
    if (!md3::tryResize(into, records)) return Outcome::OutOfMemory;
    file.seek(position);
    const std::size_t want = into.size() * sizeof(T);
    return file.read(into.data(), want) == want ? Outcome::Loaded : Outcome::Corrupt;
}

Md3Loader::Outcome Md3Loader::readModel(Model& model) {
    claimed = md3::kHeaderSize;
    Outcome outcome;

    // Frames: read past them; nothing of them is kept.
    const std::int64_t frameCount = recordsOf(header.numOfFrames);
    if ((outcome = readBlock(frames, md3::kHeaderSize, frameCount)) != Outcome::Loaded) return outcome;
    std::vector<md3::Md3Frame>().swap(frames);

    // Tags of every frame, directly behind the frames. Tags without a frame to
    // hold them make the file corrupt, so a loaded model always holds at least
    // numOfTags records when numOfTags is positive.
    if (header.numOfTags > 0 && header.numOfFrames <= 0) return Outcome::Corrupt;
    const std::int64_t tagsAt = md3::kHeaderSize + md3::kFrameSize * frameCount;
    const std::int64_t tagCount = recordsOf(header.numOfFrames, header.numOfTags);
    if ((outcome = readBlock(model.tags, tagsAt, tagCount)) != Outcome::Loaded) return outcome;
    model.numOfTags = header.numOfTags;

    // Surfaces, one after another, the first directly behind the tags.
    std::int64_t start = tagsAt + md3::kTagSize * tagCount;
    std::vector<md3::Md3Surface> meshHeaders;
    for (std::int32_t i = 0; i < header.numOfSurfaces; ++i) {
        if ((outcome = readBlock(meshHeaders, start, 1)) != Outcome::Loaded) return outcome;
        const md3::Md3Surface meshHeader = meshHeaders.front();

        if ((outcome = readBlock(shaders, start + md3::kSurfaceSize, recordsOf(meshHeader.numOfShaders))) !=
                Outcome::Loaded ||
            (outcome = readBlock(triangles, start + meshHeader.ofsTriangles,
                                 recordsOf(meshHeader.numOfTriangles))) != Outcome::Loaded ||
            (outcome = readBlock(texCoords, start + meshHeader.ofsTexCoords,
                                 recordsOf(meshHeader.numOfVerts))) != Outcome::Loaded ||
            (outcome = readBlock(vertices, start + meshHeader.ofsVertices,
                                 recordsOf(meshHeader.numOfFrames, meshHeader.numOfVerts))) !=
                Outcome::Loaded) {
            return outcome;
        }

        if (!buildObject(model, meshHeader)) return Outcome::OutOfMemory;
        releaseScratch();
        start += meshHeader.ofsEnd;
    }
    return Outcome::Loaded;
}

bool Md3Loader::buildObject(Model& model, const md3::Md3Surface& meshHeader) {
    model.numOfObjects = md3::wrapAdd(model.numOfObjects, 1);

    ModelObject currentMesh;
    std::memcpy(currentMesh.name, meshHeader.name,
                boundedNameLength(meshHeader.name, md3::kNameSize, md3::kNameSize - 1));
    currentMesh.numOfVertices = meshHeader.numOfVerts;
    currentMesh.numOfTexCoords = meshHeader.numOfVerts;
    currentMesh.numOfFaces = meshHeader.numOfTriangles;

    // The scratch blocks were sized from the same counts, so they decide how
    // many entries each array gets.
    if (!md3::tryResize(currentMesh.vertices, static_cast<std::int64_t>(vertices.size())) ||
        !md3::tryResize(currentMesh.texCoords, static_cast<std::int64_t>(texCoords.size())) ||
        !md3::tryResize(currentMesh.faces, static_cast<std::int64_t>(triangles.size()))) {
        return false;
    }

    // Vertices of every frame, frame after frame.
    for (std::size_t i = 0; i < vertices.size(); ++i) currentMesh.vertices[i] = md3::decodeVertex(vertices[i]);

    // The box of the first frame; it starts at the origin, so always holds it.
    const std::size_t firstFrame =
        std::min(static_cast<std::size_t>(recordsOf(currentMesh.numOfVertices)), currentMesh.vertices.size());
    for (std::size_t i = 0; i < firstFrame; ++i) extendBounds(currentMesh.vertices[i], currentMesh.mins, currentMesh.maxs);

    for (std::size_t i = 0; i < texCoords.size(); ++i) {
        currentMesh.texCoords[i] = TexCoord2(texCoords[i].u, -texCoords[i].v);
    }

    for (std::size_t i = 0; i < triangles.size(); ++i) {
        for (int corner = 0; corner < 3; ++corner) {
            currentMesh.faces[i].vertexIndices[corner] = triangles[i].indices[corner];
            currentMesh.faces[i].texCoordIndices[corner] = triangles[i].indices[corner];
        }
    }

    model.appendObject(currentMesh);
    return true;
}

void Md3Loader::releaseScratch() {
    std::vector<md3::Md3Frame>().swap(frames);
    std::vector<md3::Md3Shader>().swap(shaders);
    std::vector<md3::Md3TexCoord>().swap(texCoords);
    std::vector<md3::Md3Triangle>().swap(triangles);
    std::vector<md3::Md3Vertex>().swap(vertices);
}

}  // namespace extentgen
