#include "testsupport/md3_builder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace md3test {
namespace {

template <typename T>
void append(std::string& out, const T& record) {
    out.append(reinterpret_cast<const char*>(&record), sizeof record);
}

void copyName(char* field, const std::string& name) {
    std::memcpy(field, name.data(), std::min(name.size(), md3::kNameSize));
}

}  // namespace

md3::Md3Tag makeTag(const TagShape& tag, int frame) {
    md3::Md3Tag record;
    copyName(record.name, tag.name);
    const float shift = 100.0f * static_cast<float>(frame);
    record.origin = md3::Vector3(tag.origin.x + shift, tag.origin.y + shift, tag.origin.z + shift);
    // The tag's orientation, with the frame added to the last value so that
    // the axis bytes differ between frames too.
    std::memcpy(record.axis, tag.axis.data(), sizeof record.axis);
    record.axis[8] += static_cast<float>(frame);
    return record;
}

BuiltModel buildModel(const ModelShape& shape) {
    BuiltModel built;
    std::string& out = built.bytes;

    md3::Md3Header header;
    std::memcpy(header.magic, shape.magic.data(), std::min<std::size_t>(shape.magic.size(), 4));
    header.version = shape.version;
    header.numOfFrames = shape.frames;
    header.numOfTags = static_cast<std::int32_t>(shape.tags.size());
    header.numOfSurfaces = static_cast<std::int32_t>(shape.surfaces.size());
    header.ofsFrames = static_cast<std::int32_t>(md3::kHeaderSize);
    out.append(sizeof header, '\0');  // written last, when the offsets are known

    for (int f = 0; f < shape.frames; ++f)
        out.append(static_cast<std::size_t>(shape.frameSize), char(0xF0 + (f & 0x0F)));
    built.tagsAt = static_cast<std::int64_t>(out.size());
    for (int f = 0; f < shape.frames; ++f) {
        for (const TagShape& tag : shape.tags) append(out, makeTag(tag, f));
    }
    header.ofsTags = static_cast<std::int32_t>(built.tagsAt);
    header.ofsSurfaces = static_cast<std::int32_t>(out.size());

    for (const SurfaceShape& surface : shape.surfaces) {
        const std::size_t vertsPerFrame = surface.frames.empty() ? 0 : surface.frames.front().size();
        for (const auto& frame : surface.frames) {
            if (frame.size() != vertsPerFrame) throw std::invalid_argument("ragged surface frames");
        }
        if (!surface.texCoords.empty() && surface.texCoords.size() != vertsPerFrame) {
            throw std::invalid_argument("one texture coordinate per vertex");
        }

        md3::Md3Surface mesh;
        std::memcpy(mesh.ident, shape.surfaceIdent.data(), std::min<std::size_t>(shape.surfaceIdent.size(), 4));
        copyName(mesh.name, surface.name);
        mesh.numOfFrames = static_cast<std::int32_t>(surface.frames.size());
        mesh.numOfShaders = surface.shaders;
        mesh.numOfVerts = static_cast<std::int32_t>(vertsPerFrame);
        mesh.numOfTriangles = static_cast<std::int32_t>(surface.triangles.size());
        std::int32_t at = static_cast<std::int32_t>(md3::kSurfaceSize + md3::kShaderSize * surface.shaders);
        mesh.ofsTriangles = at;
        at += static_cast<std::int32_t>(md3::kTriangleSize * surface.triangles.size());
        mesh.ofsTexCoords = at;
        at += static_cast<std::int32_t>(md3::kTexCoordSize * vertsPerFrame);
        mesh.ofsVertices = at;
        at += static_cast<std::int32_t>(md3::kVertexSize * vertsPerFrame * surface.frames.size());
        mesh.ofsEnd = at + static_cast<std::int32_t>(surface.gap);

        built.surfaceAt.push_back(static_cast<std::int64_t>(out.size()));
        append(out, mesh);
        for (int s = 0; s < surface.shaders; ++s) {
            md3::Md3Shader shader;
            std::memset(shader.bytes, 'S', sizeof shader.bytes);
            append(out, shader);
        }
        for (const auto& t : surface.triangles) {
            md3::Md3Triangle triangle;
            std::memcpy(triangle.indices, t.data(), sizeof triangle.indices);
            append(out, triangle);
        }
        for (std::size_t i = 0; i < vertsPerFrame; ++i) {
            md3::Md3TexCoord tc;
            if (surface.texCoords.empty()) {
                tc.u = static_cast<float>(i) / 8.0f;
                tc.v = static_cast<float>(i) / 16.0f;
            } else {
                tc.u = surface.texCoords[i][0];
                tc.v = surface.texCoords[i][1];
            }
            append(out, tc);
        }
        for (const auto& frame : surface.frames) {
            for (const auto& p : frame) {
                md3::Md3Vertex v;
                v.x = p[0];
                v.y = p[1];
                v.z = p[2];
                v.unused6[0] = 0x12;  // normal bytes: not read, so not zero here
                v.unused6[1] = 0x34;
                append(out, v);
            }
        }
        out.append(surface.gap, '\xAB');
    }
    header.ofsEnd = static_cast<std::int32_t>(out.size());
    std::memcpy(&out[0], &header, sizeof header);
    return built;
}

void putInt32(std::string& bytes, std::size_t offset, std::int32_t value) {
    std::memcpy(&bytes.at(offset + 3) - 3, &value, sizeof value);
}

std::int32_t getInt32(const std::string& bytes, std::size_t offset) {
    std::int32_t value;
    std::memcpy(&value, &bytes.at(offset + 3) - 3, sizeof value);
    return value;
}

ModelShape sampleShip() {
    ModelShape shape;
    shape.frames = 3;
    shape.tags = {{"tag_weapon", md3::Vector3(12.5f, 0, 8)}, {"tag_flag", md3::Vector3(-4, 2.25f, 30)}};
    SurfaceShape hull;
    hull.name = "hull";
    hull.shaders = 1;
    hull.frames = {
        {{-1024, -512, 0}, {1024, -512, 0}, {0, 512, 0}, {0, 0, 2592}},
        {{-1100, -512, 0}, {1100, -512, 0}, {0, 600, 0}, {0, 0, 2600}},
        {{-1200, -512, 0}, {1200, -512, 0}, {0, 700, 0}, {0, 0, 2700}},
    };
    hull.triangles = {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};
    SurfaceShape sail;
    sail.name = "sail";
    sail.frames = {
        {{64, 64, 640}, {-64, 64, 1280}, {0, 96, 1920}},
        {{70, 64, 640}, {-70, 64, 1280}, {0, 99, 1920}},
        {{80, 64, 640}, {-80, 64, 1280}, {0, 101, 1920}},
    };
    sail.triangles = {{0, 1, 2}};
    shape.surfaces = {hull, sail};
    return shape;
}

ModelShape sampleCrate() {
    ModelShape shape;
    SurfaceShape box;
    box.name = "crate";
    box.frames = {{{-512, -512, 0},
                   {512, -512, 0},
                   {512, 512, 0},
                   {-512, 512, 0},
                   {-512, -512, 1024},
                   {512, -512, 1024},
                   {512, 512, 1024},
                   {-512, 512, 1024}}};
    box.triangles = {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}};
    shape.surfaces = {box};
    return shape;
}

}  // namespace md3test
