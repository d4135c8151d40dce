/*
 * Builds MD3 models in memory from shapes that tests describe, and supplies ready shapes for a
 * ship, a crate and a cannon. buildModel writes header, frames, tags and surfaces in that order
 * into one growing string, takes each offset from the string's length at that moment, and puts the
 * header in last. makeTag is also open to callers, so that an expected tag record comes from the
 * same arithmetic as the one in the model. The cannon is put together through Mesh, which gathers
 * points and triangles into a surface of one frame.
 */
#include "testsupport/md3_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace md3test {
namespace {

// Copies the record as it lies in memory, so the model has the byte order of the machine and the
// struct's own layout; T must be a plain record without pointers.
template <typename T>
void append(std::string& out, const T& record) {
    out.append(reinterpret_cast<const char*>(&record), sizeof record);
}

// A name of kNameSize bytes or more fills the field and leaves no terminating zero; after a
// shorter one the rest of the field stays as it was.
void copyName(char* field, const std::string& name) {
    std::memcpy(field, name.data(), std::min(name.size(), md3::kNameSize));
}

}  // namespace

// Each frame moves the origin by 100 on every axis, so a reader that takes the wrong frame gets
// other values: the origin (12.5, 0, 8) becomes (212.5, 200, 208) in frame 2. Frame 0 keeps origin
// and axis as the shape gives them.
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

    // The frame records are filler, not real bounds: frame 0 is all 0xF0, frame 1 all 0xF1, and
    // frame 16 is 0xF0 again. Their size comes from the shape, so the tags' place has to be taken
    // from the string and not worked out from a fixed record size.
    for (int f = 0; f < shape.frames; ++f)
        out.append(static_cast<std::size_t>(shape.frameSize), char(0xF0 + (f & 0x0F)));
    built.tagsAt = static_cast<std::int64_t>(out.size());
    // Tags are grouped by frame: all of frame 0, then all of frame 1. Two tags over three frames
    // make six records.
    for (int f = 0; f < shape.frames; ++f) {
        for (const TagShape& tag : shape.tags) append(out, makeTag(tag, f));
    }
    header.ofsTags = static_cast<std::int32_t>(built.tagsAt);
    header.ofsSurfaces = static_cast<std::int32_t>(out.size());

    for (const SurfaceShape& surface : shape.surfaces) {
        // The first frame sets the vertex count, and every other frame must match it, since the
        // surface record holds a single count for all frames. Without frames the count is 0, and
        // texture coordinates are then refused too.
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
        // Offsets inside a surface count from its own start, not from the start of the model. For
        // a surface with 1 shader, 4 triangles and 3 frames of 4 vertices, the triangles start
        // after the surface record and one shader, the texture coordinates 4 triangles later, the
        // vertices 4 coordinates later, and the vertices end 12 vertex records after that.
        std::int32_t at = static_cast<std::int32_t>(md3::kSurfaceSize + md3::kShaderSize * surface.shaders);
        mesh.ofsTriangles = at;
        at += static_cast<std::int32_t>(md3::kTriangleSize * surface.triangles.size());
        mesh.ofsTexCoords = at;
        at += static_cast<std::int32_t>(md3::kTexCoordSize * vertsPerFrame);
        mesh.ofsVertices = at;
        at += static_cast<std::int32_t>(md3::kVertexSize * vertsPerFrame * surface.frames.size());
        // The gap counts as part of the surface, so the next one is reached through ofsEnd and not
        // by adding up the blocks.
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
            // Default coordinates are multiples of 1/8 and 1/16, which a float holds exactly, and
            // u differs from v after the first vertex: vertex 4 gets 0.5 and 0.25.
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
    // Overwrites the zeros reserved at the start, so no offset taken since then moves.
    std::memcpy(&out[0], &header, sizeof header);
    return built;
}

// Asking at() for the last of the four bytes makes a write that would run past the end throw
// std::out_of_range: in 8 bytes, offset 4 passes and offset 5 throws. The copy needs no alignment.
void putInt32(std::string& bytes, std::size_t offset, std::int32_t value) {
    std::memcpy(&bytes.at(offset + 3) - 3, &value, sizeof value);
}

std::int32_t getInt32(const std::string& bytes, std::size_t offset) {
    std::int32_t value;
    std::memcpy(&value, &bytes.at(offset + 3) - 3, sizeof value);
    return value;
}

// Coordinates are stored in 64ths of a unit: the hull's 1024 is 16 and its top at 2592 is 40.5.
// Both surfaces grow from frame to frame, so bounds taken from one frame differ from those of
// another.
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

// A cube of 16 units standing on z = 0. The triangles cover only its bottom and top; the four
// sides are open.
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

namespace {

// A surface built up from points in model units and triangles between them.
class Mesh {
public:
    explicit Mesh(std::string name) { surface_.name = std::move(name); }
    // Rounds to the nearest 64th, so 2.6 is stored as 166. The value times 64 must fit in 16 bits,
    // which keeps coordinates from -512 to just below 512. The index returned is what triangle and
    // quad take.
    int point(double x, double y, double z) {
        const auto stored = [](double value) { return static_cast<std::int16_t>(std::lround(value * 64)); };
        points_.push_back({stored(x), stored(y), stored(z)});
        return static_cast<int>(points_.size()) - 1;
    }
    void triangle(int a, int b, int c) { surface_.triangles.push_back({a, b, c}); }
    // The corners must be given in order around the edge, because the quad is split along the line
    // from a to c.
    void quad(int a, int b, int c, int d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }
    // A prism: the outline (x, z) at y from `y0` to `y1`, sides and ends.
    void prism(const std::vector<std::array<double, 2>>& outline, double y0, double y1) {
        const int n = static_cast<int>(outline.size());
        // Indices start at the points already in the mesh, so several prisms can share it. The
        // outline at y0 takes the first n indices and the one at y1 the next n.
        const int first = static_cast<int>(points_.size());
        for (double y : {y0, y1}) {
            for (const auto& p : outline) point(p[0], y, p[1]);
        }
        for (int i = 0; i < n; ++i) quad(first + i, first + (i + 1) % n, first + n + (i + 1) % n, first + n + i);
        // Each end is a fan of n - 2 triangles from the first corner. The second fan runs the
        // other way round, so the two ends face apart.
        for (int i = 1; i + 1 < n; ++i) {
            triangle(first, first + i, first + i + 1);
            triangle(first + n, first + n + i + 1, first + n + i);
        }
    }
    // Call this after the last point, since the single frame is a copy of the points so far.
    SurfaceShape done() {
        surface_.frames = {points_};
        return surface_;
    }

private:
    SurfaceShape surface_;
    std::vector<std::array<std::int16_t, 3>> points_;
};

}  // namespace

ModelShape sampleCannon() {
    const double pi = 3.14159265358979323846;
    const double elevation = 12 * pi / 180, c = std::cos(elevation), s = std::sin(elevation);
    const double pivotHeight = 21;
    // The barrel, along x before it is raised about the trunnions at the
    // origin of its own: (x along the barrel, radius) from breech to muzzle.
    const std::vector<std::array<double, 2>> profile = {{-19, 0},   {-18.5, 2}, {-17, 2.6},  {-16, 1.6}, {-15, 5.6},
                                                        {-13, 6.2}, {-4, 5.8},  {0, 5.6},    {18, 4.6},  {30, 4.1},
                                                        {32, 4.9},  {34, 5.0},  {34.5, 4.2}, {34.5, 2.2}};
    const int around = 14;
    Mesh barrel("barrel");
    std::vector<std::vector<int>> rings;
    for (const auto& [along, radius] : profile) {
        std::vector<int> ring;
        for (int k = 0; k < around; ++k) {
            const double angle = 2 * pi * k / around;
            const double y = radius * std::cos(angle), z = radius * std::sin(angle);
            // Turns the ring's point about the y axis by the elevation and then lifts it to the
            // pivot. The middle of the muzzle, 34.5 along the barrel, lands at about x 33.7 and z
            // 28.2.
            ring.push_back(barrel.point(along * c - z * s, y, pivotHeight + along * s + z * c));
        }
        rings.push_back(ring);
    }
    // Joins each ring to the next: 14 rings give 13 bands of 14 quads. The last two rings share x
    // 34.5 with radii 4.2 and 2.2, so their band is the flat face of the muzzle around an open
    // bore.
    for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
        for (int k = 0; k < around; ++k) {
            barrel.quad(rings[r][k], rings[r][(k + 1) % around], rings[r + 1][(k + 1) % around], rings[r + 1][k]);
        }
    }
    const int back = barrel.point(-19 * c, 0, pivotHeight - 19 * s);
    for (int k = 0; k < around; ++k) barrel.triangle(back, rings.front()[(k + 1) % around], rings.front()[k]);

    // The carriage: two stepped cheeks, the axle tree and the trail.
    Mesh carriage("carriage");
    // The top edge, from x -4 to 6, lies at z 21, the pivot's height; keep the two equal if either
    // changes.
    const std::vector<std::array<double, 2>> cheek = {{-24, 6}, {12, 6},  {12, 16},  {6, 21},
                                                      {-4, 21}, {-8, 17}, {-16, 15}, {-24, 11}};
    carriage.prism(cheek, 6, 9);
    carriage.prism(cheek, -9, -6);
    carriage.prism({{-3, 7}, {3, 7}, {3, 11}, {-3, 11}}, -14, 14);
    carriage.prism({{-46, 0}, {-42, 0}, {-22, 6}, {-22, 11}, {-26, 11}}, -4, 4);

    // Two wheels on the axle: a rim of 16 sides, and a spoke at every
    // other side.
    Mesh wheels("wheels");
    const int spokes = 16;
    for (double side : {1.0, -1.0}) {
        const int hub = wheels.point(0, side * 15, 10);
        // Entries 0 to 15 lie on the rim's face nearer the carriage and 16 to 31 on the outer one,
        // so adding `spokes` to an index crosses the rim. Radius 10 around z 10 puts the wheel's
        // lowest point at z 0.
        std::vector<int> inner, outer;
        for (double y : {side * 11.5, side * 13.5}) {
            for (int k = 0; k < spokes; ++k) {
                const double angle = 2 * pi * k / spokes;
                inner.push_back(wheels.point(8.5 * std::cos(angle), y, 10 + 8.5 * std::sin(angle)));
                outer.push_back(wheels.point(10 * std::cos(angle), y, 10 + 10 * std::sin(angle)));
            }
        }
        for (int k = 0; k < spokes; ++k) {
            const int next = (k + 1) % spokes;
            wheels.quad(outer[k], outer[next], outer[spokes + next], outer[spokes + k]);
            wheels.quad(inner[k], inner[next], inner[spokes + next], inner[spokes + k]);
            wheels.quad(outer[k], outer[next], inner[next], inner[k]);
            wheels.quad(outer[spokes + k], outer[spokes + next], inner[spokes + next], inner[spokes + k]);
            if (k % 2 == 0) wheels.triangle(hub, inner[spokes + k], inner[spokes + next]);
        }
    }

    ModelShape shape;
    shape.surfaces = {barrel.done(), carriage.done(), wheels.done()};
    const double muzzle = 34.5;
    // The muzzle tag takes the same turn as the barrel: its first axis (c, 0, s) points along the
    // bore. The limber tag is turned half round about z, so its first axis points backwards from
    // the end of the trail.
    shape.tags = {
        {"tag_muzzle",
         md3::Vector3(static_cast<float>(muzzle * c), 0, static_cast<float>(pivotHeight + muzzle * s)),
         {static_cast<float>(c), 0, static_cast<float>(s), 0, 1, 0, static_cast<float>(-s), 0, static_cast<float>(c)}},
        {"tag_limber", md3::Vector3(-45, 0, 1), {-1, 0, 0, 0, -1, 0, 0, 0, 1}}};
    return shape;
}

}  // namespace md3test
