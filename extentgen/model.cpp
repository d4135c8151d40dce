/*
 * Copies, appends and frees the in-memory model, holding each object's arrays to the counts stored
 * beside them. Copying trims through copyPrefix and moving in trims through cutTo, so both
 * appendObject overloads store the same entries. Neither append nor destroy touches numOfObjects.
 */
#include "extentgen/model.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace extentgen {
namespace {

// The first min(count, what the source holds) entries; none when the source
// has no array.
template <typename T>
std::vector<T> copyPrefix(const std::vector<T>& source, std::int32_t count) {
    // A negative count becomes 0 before the cast, which would otherwise make it huge. Count 5 with
    // 3 entries held copies 3.
    std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    n = std::min(n, source.size());
    return std::vector<T>(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(n));
}

// Drops the entries past `count`, as copyPrefix leaves them out.
template <typename T>
void cutTo(std::vector<T>& array, std::int32_t count) {
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    // Only shrinks: count 10 with 4 entries held stays at 4, with no zeros added.
    if (array.size() > n) array.resize(n);
}

}  // namespace

ModelObject::ModelObject(const ModelObject& source)
    : mins(source.mins),
      maxs(source.maxs),
      numOfVertices(source.numOfVertices),
      numOfFaces(source.numOfFaces),
      numOfTexCoords(source.numOfTexCoords),
      vertices(copyPrefix(source.vertices, source.numOfVertices)),
      texCoords(copyPrefix(source.texCoords, source.numOfTexCoords)),
      faces(copyPrefix(source.faces, source.numOfFaces)) {
    // Copies no NUL; the terminator comes from the name's zero initializer.
    std::memcpy(name, source.name, md3::boundedNameLength(source.name, kObjectNameSize, kObjectNameSize - 1));
}

void ModelObject::destroy() {
    // Swapping with an empty temporary releases the capacity, which clear() would keep.
    std::vector<Vector3>().swap(vertices);
    std::vector<TexCoord2>().swap(texCoords);
    std::vector<Face>().swap(faces);
}

void Model::appendObject(const ModelObject& object) { objects.push_back(object); }

void Model::appendObject(ModelObject&& object) {
    cutTo(object.vertices, object.numOfVertices);
    cutTo(object.texCoords, object.numOfTexCoords);
    cutTo(object.faces, object.numOfFaces);
    objects.push_back(std::move(object));
}

void Model::destroy() {
    std::vector<md3::Md3Tag>().swap(tags);
    std::vector<ModelObject>().swap(objects);
}

}  // namespace extentgen
