#include "testsupport/model_catalogue.h"

#include <cstdint>
#include <limits>

#include "testsupport/md3_builder.h"

namespace md3test {
namespace {

constexpr std::int32_t kMaxInt32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMinInt32 = std::numeric_limits<std::int32_t>::min();

std::size_t at(std::int64_t offset) { return static_cast<std::size_t>(offset); }

SurfaceShape surface(const std::string& name, int frames, int vertices, int triangles) {
    SurfaceShape s;
    s.name = name;
    for (int f = 0; f < frames; ++f) {
        std::vector<std::array<std::int16_t, 3>> frame;
        for (int v = 0; v < vertices; ++v) {
            const auto c = static_cast<std::int16_t>(64 * (v + 1) * (f % 2 == 0 ? 1 : -1));
            frame.push_back({c, static_cast<std::int16_t>(-c / 2), static_cast<std::int16_t>(3 * v)});
        }
        s.frames.push_back(frame);
    }
    for (int t = 0; t < triangles; ++t) s.triangles.push_back({t, t + 1, t + 2});
    return s;
}

// One surface of `vertices` vertices in one frame and no triangles: its
// texture-coordinate and vertex blocks are 8 bytes per vertex each.
BuiltModel bigSurfaceModel(std::size_t vertices) {
    ModelShape shape;
    shape.tags = {{"tag_big", md3::Vector3(1, 2, 3)}};
    SurfaceShape big;
    big.name = "big";
    big.frames.emplace_back(vertices, std::array<std::int16_t, 3>{64, -64, 128});
    big.texCoords.assign(vertices, {0.5f, 0.5f});
    shape.surfaces = {big};
    return buildModel(shape);
}

}  // namespace

std::vector<NamedModel> wellFormedModels() {
    std::vector<NamedModel> models;
    models.push_back({"ship.md3", buildModel(sampleShip()).bytes});
    models.push_back({"crate.md3", buildModel(sampleCrate()).bytes});

    ModelShape headerOnly;
    headerOnly.frames = 0;
    models.push_back({"header_only.md3", buildModel(headerOnly).bytes});

    ModelShape tagsOnly;
    tagsOnly.frames = 4;
    tagsOnly.tags = {
        {"tag_a", md3::Vector3(1, 2, 3)}, {"tag_b", md3::Vector3(-4, 5.5f, 0)}, {"tag_c", md3::Vector3(0, 0, -7)}};
    models.push_back({"tags_only.md3", buildModel(tagsOnly).bytes});

    {
        // Shaders, junk between surfaces and behind the last one, a surface
        // without vertices and one without triangles.
        ModelShape shape;
        shape.frames = 2;
        shape.tags = {{"tag_x", md3::Vector3(9, 8, 7)}};
        SurfaceShape first = surface("first", 2, 3, 2);
        first.shaders = 2;
        first.gap = 37;
        SurfaceShape empty;
        empty.name = "empty";
        SurfaceShape last = surface("last", 3, 2, 0);
        last.gap = 20;
        shape.surfaces = {first, empty, last};
        models.push_back({"gaps_and_shaders.md3", buildModel(shape).bytes});
    }
    {
        // Negative counts stand for empty blocks; a surface with no frames
        // has no vertex positions.
        ModelShape shape;
        shape.frames = 2;
        shape.surfaces = {surface("negatives", 2, 3, 1), surface("no_frames", 1, 2, 1)};
        BuiltModel built = buildModel(shape);
        putInt32(built.bytes, offsets::kNumOfTags, -5);
        const std::size_t s0 = at(built.surfaceAt[0]);
        putInt32(built.bytes, s0 + offsets::kSurfaceNumOfShaders, -3);
        putInt32(built.bytes, s0 + offsets::kSurfaceNumOfTriangles, -1);
        putInt32(built.bytes, at(built.surfaceAt[1]) + offsets::kSurfaceNumOfFrames, 0);
        models.push_back({"negative_counts.md3", built.bytes});
    }
    {
        // Names that fill their 64 bytes without a NUL; extreme coordinates.
        ModelShape shape;
        shape.tags = {{std::string(64, 'T'), md3::Vector3(1e30f, -0.0f, 1e-30f)}};
        SurfaceShape s;
        s.name = std::string(64, 'S');
        s.frames = {{{-32768, 32767, 64}, {32767, -32768, -1}}};
        s.triangles = {{-1, 2147483647, 0}};
        shape.surfaces = {s};
        models.push_back({"long_names_extremes.md3", buildModel(shape).bytes});
    }
    {
        // The header's tag offset points elsewhere: the tag tool takes the
        // record stored there, the bounds tool the ones behind the frames.
        ModelShape shape = sampleCrate();
        shape.frames = 2;
        shape.surfaces[0].frames.push_back(shape.surfaces[0].frames[0]);
        shape.tags = {{"tag_behind_frames", md3::Vector3(1, 1, 1)}};
        BuiltModel built = buildModel(shape);
        putInt32(built.bytes, offsets::kOfsTags, static_cast<std::int32_t>(built.bytes.size()));
        const md3::Md3Tag elsewhere = makeTag({"tag_elsewhere", md3::Vector3(5, 5, 5)}, 0);
        built.bytes.append(reinterpret_cast<const char*>(&elsewhere), sizeof elsewhere);
        models.push_back({"tags_elsewhere.md3", built.bytes});
    }
    {
        // Frame records of 104 bytes: the bounds tool finds the tags and the
        // first surface by the header's offsets, where the tag tool finds
        // the tags too.
        ModelShape shape = sampleShip();
        shape.frameSize = 104;
        models.push_back({"long_frame_records.md3", buildModel(shape).bytes});
    }
    {
        // The tag tool refuses a negative tag offset; the bounds tool never
        // looks at it.
        std::string bytes = buildModel(sampleShip()).bytes;
        putInt32(bytes, offsets::kOfsTags, -112);
        models.push_back({"negative_tag_offset.md3", bytes});
    }
    return models;
}

std::vector<NamedModel> unidentifiedModels() {
    const std::string ship = buildModel(sampleShip()).bytes;
    auto withHeader = [&](const char* name, const char* magic, std::int32_t version) {
        std::string bytes = ship;
        bytes.replace(0, 4, magic, 4);
        putInt32(bytes, offsets::kVersion, version);
        return NamedModel{name, bytes};
    };
    return {{"empty.md3", ""},
            {"header_cut_short.md3", ship.substr(0, md3::kHeaderSize - 1)},
            withHeader("version_16.md3", "IDP3", 16),
            withHeader("lower_case_magic.md3", "idp3", 15),
            withHeader("fourth_character.md3", "IDPX", 15)};
}

std::vector<NamedModel> hostileModels(std::size_t sharedBlockBytes) {
    std::vector<NamedModel> models;
    const BuiltModel ship = buildModel(sampleShip());
    auto patched = [&](const char* name, std::size_t offset, std::int32_t value) {
        std::string bytes = ship.bytes;
        putInt32(bytes, offset, value);
        models.push_back({name, bytes});
    };
    const std::size_t hull = at(ship.surfaceAt[0]);
    const std::size_t sail = at(ship.surfaceAt[1]);

    patched("tags_2147483647.md3", offsets::kNumOfTags, kMaxInt32);
    patched("surfaces_2147483647.md3", offsets::kNumOfSurfaces, kMaxInt32);
    patched("frames_2147483647.md3", offsets::kNumOfFrames, kMaxInt32);
    patched("shaders_2147483647.md3", hull + offsets::kSurfaceNumOfShaders, kMaxInt32);
    patched("one_surface_too_many.md3", offsets::kNumOfSurfaces, 3);
    // 3 frames × 1431655766 tags is 2^32 + 2 records: 2 in 32 bits.
    patched("tag_records_wrap_to_2.md3", offsets::kNumOfTags, 1431655766);
    // 3 frames × 112 bytes × 12782641 tags is 2^32 + 80 bytes: 80 in 32 bits.
    patched("tag_bytes_wrap_to_80.md3", offsets::kNumOfTags, 12782641);
    // 1073741824 frames × 4 vertices is 2^32 records: none in 32 bits.
    patched("vertex_records_wrap_to_0.md3", hull + offsets::kSurfaceNumOfFrames, 1073741824);
    // Surface start plus offset beyond 2^31: negative in 32 bits.
    patched("triangle_offset_wraps.md3", hull + offsets::kSurfaceOfsTriangles, kMaxInt32 - 8);
    patched("vertex_offset_before_start.md3", sail + offsets::kSurfaceOfsVertices, kMinInt32);
    patched("end_offset_most_negative.md3", hull + offsets::kSurfaceOfsEnd, kMinInt32);

    {
        // Two tags per frame but no frame: the surfaces that follow are whole,
        // so nothing but the missing tags is wrong.
        ModelShape shape = sampleCrate();
        shape.frames = 0;
        shape.surfaces[0].frames.clear();
        std::string bytes = buildModel(shape).bytes;
        putInt32(bytes, offsets::kNumOfTags, 2);
        models.push_back({"tags_without_frames.md3", bytes});
    }
    {
        // The second surface leads back to the first: a chain without end.
        std::string bytes = ship.bytes;
        putInt32(bytes, offsets::kNumOfSurfaces, 1000000);
        putInt32(bytes, sail + offsets::kSurfaceOfsEnd, -static_cast<std::int32_t>(sail - hull));
        models.push_back({"surface_chain_runs_backwards.md3", bytes});
    }

    // Large blocks that many surfaces claim at once.
    const std::size_t vertices = sharedBlockBytes / sizeof(md3::Md3Vertex);
    const BuiltModel big = bigSurfaceModel(vertices);
    const std::size_t s0 = at(big.surfaceAt[0]);
    {
        // ofsEnd 0: the same surface again and again.
        std::string bytes = big.bytes;
        putInt32(bytes, offsets::kNumOfSurfaces, 1000);
        putInt32(bytes, s0 + offsets::kSurfaceOfsEnd, 0);
        models.push_back({"end_offset_0_on_large_block.md3", bytes});
    }
    {
        // 32 surface headers side by side, each pointing at the one pair of
        // texture-coordinate and vertex blocks behind them.
        constexpr int kSurfaces = 32;
        const std::string head = big.bytes.substr(0, s0);
        const std::string mesh = big.bytes.substr(s0, md3::kSurfaceSize);
        const std::string blocks = big.bytes.substr(s0 + md3::kSurfaceSize);
        std::string bytes = head;
        for (int i = 0; i < kSurfaces; ++i) {
            std::string header = mesh;
            const auto toBlocks = static_cast<std::int32_t>(md3::kSurfaceSize * (kSurfaces - i));
            putInt32(header, offsets::kSurfaceOfsTriangles, toBlocks);
            putInt32(header, offsets::kSurfaceOfsTexCoords, toBlocks);
            putInt32(header, offsets::kSurfaceOfsVertices,
                     toBlocks + static_cast<std::int32_t>(sizeof(md3::Md3TexCoord) * vertices));
            putInt32(header, offsets::kSurfaceOfsEnd, static_cast<std::int32_t>(md3::kSurfaceSize));
            bytes += header;
        }
        bytes += blocks;
        putInt32(bytes, offsets::kNumOfSurfaces, kSurfaces);
        models.push_back({"surfaces_share_large_block.md3", bytes});
    }
    return models;
}

}  // namespace md3test
