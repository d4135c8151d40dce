// Md3Loader: what a loaded Model holds, which only shows from inside; and the
// bounds file's trace of it.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extentgen/bounds_file.h"
#include "md3/byte_source.h"
#include "md3/float_text.h"
#include "md3/md3_loader.h"
#include "platform/file_source.h"
#include "sidefile/side_file_writer.h"
#include "tests/temp_folder.h"
#include "testsupport/md3_builder.h"
#include "testsupport/model_catalogue.h"

namespace md3test {
namespace {

using md3::LoadFailure;
using md3::Md3Loader;
using md3::Model;

using md3::ModelParts;

LoadFailure loadBytes(Model& model, const std::string& bytes, ModelParts parts = ModelParts::Drawing) {
    md3::MemorySource source(bytes.data(), bytes.size());
    return Md3Loader().load(model, source, parts);
}

template <typename T>
void appendRaw(std::string& to, const T* records, std::size_t count) {
    to.append(reinterpret_cast<const char*>(records), count * sizeof(T));
}

// Everything a loaded model holds, as bytes, so that two loads compare whole.
std::string contentsOf(const Model& model) {
    std::string bytes;
    appendRaw(bytes, &model.numOfTags, 1);
    appendRaw(bytes, model.tags.data(), model.tags.size());
    for (const md3::ModelObject& object : model.objects) {
        appendRaw(bytes, &object.mins, 1);
        appendRaw(bytes, &object.maxs, 1);
        appendRaw(bytes, &object.numOfVertices, 1);
        appendRaw(bytes, &object.numOfTriangles, 1);
        appendRaw(bytes, object.name, sizeof object.name);
        appendRaw(bytes, object.vertices.data(), object.vertices.size());
        appendRaw(bytes, object.triangles.data(), object.triangles.size());
    }
    return bytes;
}

// A file source reads a small file whole at open and a larger one where it is
// asked. Both ways must give the loader the same model and the same failure,
// as the bytes in memory do: for the catalogue's models and for every
// shortened copy of a model with junk behind its last surface.
TEST(FileSource, ReadWholeOrWhereAskedLoadsAsFromMemory) {
    std::vector<NamedModel> models = wellFormedModels();
    for (NamedModel& model : hostileModels(16 << 10)) models.push_back(model);
    ModelShape ship = sampleShip();
    ship.surfaces.back().gap = 24;
    const std::string full = buildModel(ship).bytes;
    ASSERT_LE(full.size(), static_cast<std::size_t>(platform::FileSource::kReadWholeLimit));
    for (std::size_t length = 0; length <= full.size(); ++length) {
        models.push_back({"cut_" + std::to_string(length) + ".md3", full.substr(0, length)});
    }

    TempFolder folder;
    std::vector<std::string> differ;
    platform::FileSource whole;
    platform::FileSource whereAsked(0);
    for (const NamedModel& model : models) {
        folder.write("m.md3", model.bytes);
        Model fromMemory, fromWhole, fromParts;
        const LoadFailure memoryFailure = loadBytes(fromMemory, model.bytes);
        ASSERT_TRUE(whole.open(folder.file("m.md3")) && whereAsked.open(folder.file("m.md3")));
        const LoadFailure wholeFailure = Md3Loader().load(fromWhole, whole, ModelParts::Drawing);
        const LoadFailure partsFailure = Md3Loader().load(fromParts, whereAsked, ModelParts::Drawing);
        if (wholeFailure != memoryFailure || partsFailure != memoryFailure ||
            contentsOf(fromWhole) != contentsOf(fromMemory) || contentsOf(fromParts) != contentsOf(fromMemory)) {
            differ.push_back(model.name);
        }
    }
    EXPECT_EQ(differ, std::vector<std::string>{});
}

// True when the object's box is the one over its decoded vertices and the
// origin, taken vertex by vertex.
bool boxIsOverVertices(const md3::ModelObject& object) {
    md3::Vector3 low, high;
    for (const md3::Vector3& v : object.vertices) {
        low = md3::Vector3(std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z));
        high = md3::Vector3(std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z));
    }
    return std::memcmp(&low, &object.mins, sizeof low) == 0 && std::memcmp(&high, &object.maxs, sizeof high) == 0;
}

// A load of the bounds alone gives every model the verdict, the reason, the
// names, counts, boxes and tags of a load for drawing, and neither triangles
// nor decoded vertices; one loader serves both, model after model. Each box
// is the one over the surface's vertices, whatever their number.
TEST(Md3Loader, TheBoundsAloneAreThoseOfTheWholeModel) {
    for (std::size_t count = 1; count <= 9; ++count) {
        ModelShape shape;
        SurfaceShape surface;
        surface.name = "count_" + std::to_string(count);
        surface.frames.resize(1);
        for (std::size_t i = 0; i < count; ++i) {
            const auto at = static_cast<std::int16_t>(i);
            surface.frames[0].push_back({static_cast<std::int16_t>(100 - 37 * at), static_cast<std::int16_t>(-5 + at),
                                         static_cast<std::int16_t>(i == count - 1 ? -32768 : 32767 - at)});
        }
        shape.surfaces = {surface};
        Model drawing;
        ASSERT_EQ(loadBytes(drawing, buildModel(shape).bytes), LoadFailure::None);
        EXPECT_TRUE(boxIsOverVertices(drawing.objects.at(0))) << count << " vertices";
    }

    std::vector<NamedModel> models = wellFormedModels();
    for (NamedModel& model : hostileModels(16 << 10)) models.push_back(model);
    Md3Loader boundsLoader, drawingLoader;
    std::vector<std::string> differ;
    for (const NamedModel& named : models) {
        md3::MemorySource source(named.bytes.data(), named.bytes.size());
        Model bounds, drawing;
        const LoadFailure boundsFailure = boundsLoader.load(bounds, source, ModelParts::Bounds);
        const LoadFailure drawingFailure = drawingLoader.load(drawing, source, ModelParts::Drawing);
        bool same = boundsFailure == drawingFailure && boundsLoader.reason() == drawingLoader.reason() &&
                    bounds.objects.size() == drawing.objects.size();
        for (md3::ModelObject& object : drawing.objects) {
            same = same && boxIsOverVertices(object);
            object.vertices.clear();
            object.triangles.clear();
        }
        for (const md3::ModelObject& object : bounds.objects) {
            same = same && object.vertices.empty() && object.triangles.empty();
        }
        if (!same || contentsOf(bounds) != contentsOf(drawing)) differ.push_back(named.name);
    }
    EXPECT_EQ(differ, std::vector<std::string>{});
}

TEST(Md3Loader, TrianglesAndDecodedVertices) {
    ModelShape shape;
    SurfaceShape surface;
    surface.name = "mesh";
    surface.frames = {
        {{64, -32768, 32767}, {1, 2, 3}, {0, 0, 0}},
        {{9000, 9000, 9000}, {-9000, -9000, -9000}, {1, 1, 1}},  // far outside frame 0
    };
    surface.texCoords = {{0.5f, 0.25f}, {0.0f, 0.0f}, {1.0f, -2.0f}};
    surface.triangles = {{3, 7, 9}, {0, 1, 2}};
    shape.surfaces = {surface};

    Model model;
    ASSERT_EQ(loadBytes(model, buildModel(shape).bytes), LoadFailure::None);
    ASSERT_EQ(model.objects.size(), 1u);
    const md3::ModelObject& object = model.objects.at(0);
    EXPECT_STREQ(object.name, "mesh");
    EXPECT_EQ(object.numOfVertices, 3);
    EXPECT_EQ(object.numOfTriangles, 2);

    // The first frame only, decoded exactly.
    ASSERT_EQ(object.vertices.size(), 3u);
    EXPECT_EQ(object.vertices[0].x, 1.0f);
    EXPECT_EQ(object.vertices[0].y, -512.0f);
    EXPECT_EQ(object.vertices[0].z, 511.984375f);
    EXPECT_EQ(object.vertices[1].z, 3.0f / 64.0f);

    // Box over frame 0 and the origin only.
    EXPECT_EQ(object.mins.x, 0.0f);
    EXPECT_EQ(object.mins.y, -512.0f);
    EXPECT_EQ(object.mins.z, 0.0f);
    EXPECT_EQ(object.maxs.x, 1.0f);
    EXPECT_EQ(object.maxs.y, 2.0f / 64.0f);
    EXPECT_EQ(object.maxs.z, 511.984375f);

    // The triangles' corners as stored, unchecked.
    ASSERT_EQ(object.triangles.size(), 2u);
    const std::int32_t expected[3] = {3, 7, 9};
    for (int corner = 0; corner < 3; ++corner) EXPECT_EQ(object.triangles[0].indices[corner], expected[corner]);
}

TEST(Md3Loader, KeepsTheFirstFrameTagsAndReadsBlocksWhereTheyLie) {
    ModelShape shape;
    shape.frames = 3;
    shape.tags = {{"tag_a", md3::Vector3(1, 2, 3)}, {"tag_b", md3::Vector3(4, 5, 6)}};
    SurfaceShape first;
    first.name = "first";
    first.shaders = 2;
    first.frames = {{{64, 64, 64}}, {{1, 1, 1}}, {{1, 1, 1}}};
    first.gap = 37;  // junk before the second surface
    SurfaceShape second;
    second.name = "second";
    second.frames = {{{-128, 0, 0}}};
    shape.surfaces = {first, second};
    BuiltModel built = buildModel(shape);
    // Offsets the loader does not consult: the header's tag offset and a
    // surface's shader offset.
    putInt32(built.bytes, offsets::kOfsTags, 12345);
    putInt32(built.bytes, static_cast<std::size_t>(built.surfaceAt[0]) + offsets::kSurfaceOfsShaders, 99999);

    Model model;
    ASSERT_EQ(loadBytes(model, built.bytes), LoadFailure::None);
    EXPECT_EQ(model.numOfTags, 2);
    ASSERT_EQ(model.tags.size(), 2u);
    for (int t = 0; t < 2; ++t) {
        md3::Md3Tag expected = makeTag(shape.tags[static_cast<std::size_t>(t)], 0);
        EXPECT_EQ(std::memcmp(&model.tags[static_cast<std::size_t>(t)], &expected, sizeof expected), 0);
    }
    ASSERT_EQ(model.objects.size(), 2u);
    EXPECT_STREQ(model.objects[0].name, "first");
    EXPECT_STREQ(model.objects[1].name, "second");
    EXPECT_EQ(model.objects[0].maxs.x, 1.0f);
    EXPECT_EQ(model.objects[1].mins.x, -2.0f);
}

TEST(Md3Loader, NegativeAndZeroSurfaceCountsGiveEmptyBlocks) {
    ModelShape shape;
    SurfaceShape surface;
    surface.name = "odd";
    surface.frames = {{{64, 64, 64}, {128, 128, 128}}};
    surface.triangles = {{0, 1, 0}};
    shape.surfaces = {surface};
    BuiltModel built = buildModel(shape);
    const std::size_t s = static_cast<std::size_t>(built.surfaceAt[0]);

    struct Case {
        const char* title;
        std::size_t field;
        std::int32_t value;
        std::size_t vertices, triangles;
    };
    const Case cases[] = {
        {"no frames: no positions, box at the origin", offsets::kSurfaceNumOfFrames, 0, 0, 1},
        {"negative frames", offsets::kSurfaceNumOfFrames, -7, 0, 1},
        {"negative vertices", offsets::kSurfaceNumOfVerts, -2, 0, 1},
        {"negative triangles", offsets::kSurfaceNumOfTriangles, -1, 2, 0},
        {"negative shaders", offsets::kSurfaceNumOfShaders, -100, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::string bytes = built.bytes;
        putInt32(bytes, s + c.field, c.value);
        Model model;
        ASSERT_EQ(loadBytes(model, bytes), LoadFailure::None);
        const md3::ModelObject& object = model.objects.at(0);
        EXPECT_EQ(object.vertices.size(), c.vertices);
        EXPECT_EQ(object.triangles.size(), c.triangles);
        if (c.vertices == 0) {
            EXPECT_EQ(object.maxs.x, 0.0f);
            EXPECT_EQ(object.mins.x, 0.0f);
        } else {
            EXPECT_EQ(object.maxs.x, 2.0f);
        }
    }
}

TEST(Md3Loader, SurfaceNameWithoutNulStopsAt63Characters) {
    ModelShape shape;
    SurfaceShape surface;
    surface.name = std::string(64, 'q');  // fills the field, no NUL
    shape.surfaces = {surface};
    Model model;
    ASSERT_EQ(loadBytes(model, buildModel(shape).bytes), LoadFailure::None);
    EXPECT_EQ(std::string(model.objects.at(0).name), std::string(63, 'q'));
}

// Every coordinate a box can have (a whole number of 64ths from -512 to 512,
// and -0) and its neighbours, in the digits of C's "%g" and of the general
// conversion alike.
TEST(FloatText, EveryBoxCoordinateIsSpelledAsPrintfSpellsIt) {
    std::vector<std::string> differ;
    for (std::int32_t k = -32768; k <= 32768; ++k) {
        const float exact = static_cast<float>(k) / 64.0f;
        for (float value : {exact, std::nextafter(exact, 1e9f), std::nextafter(exact, -1e9f)}) {
            char printed[64];
            std::snprintf(printed, sizeof printed, "%g", static_cast<double>(value));
            char general[64];
            const char* end = std::to_chars(general, general + sizeof general, static_cast<double>(value),
                                            std::chars_format::general, 6)
                                  .ptr;
            const std::string shown = md3::formatFloat(value);
            if (shown != printed || shown != std::string(static_cast<const char*>(general), end))
                differ.push_back(shown + " for " + printed);
        }
    }
    EXPECT_EQ(md3::formatFloat(-0.0f), "-0");
    EXPECT_EQ(differ, std::vector<std::string>{});
}

// The trace spells every number as C's "%g" does on Linux, whatever the
// system's own formatting: the same lines from every build.
TEST(BoundsFile, TraceSpellsNumbersAlikeEverywhere) {
    Model model;
    model.numOfTags = 2;
    md3::Md3Tag tag{};
    std::strcpy(tag.name, "tag_a");
    tag.origin = md3::Vector3(1e-5f, 123456.0f, -0.0f);
    model.tags.push_back(tag);
    tag.origin = md3::Vector3(-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                              -std::numeric_limits<float>::quiet_NaN());
    model.tags.push_back(tag);
    std::vector<std::string> trace;
    extentgen::traceBoundsFile(sidefile::boundsFileBytes(extentgen::boundsFileOf(model)),
                               [&trace](const std::string& line) { trace.push_back(line); });
    EXPECT_EQ(trace, (std::vector<std::string>{"this->numOfObjects:0", "this->numOfTags:2", "Name: tag_a",
                                               "Origin: 1e-05 123456 -0", "Name: tag_a", "Origin: -inf nan -nan"}));
}

}  // namespace
}  // namespace md3test
