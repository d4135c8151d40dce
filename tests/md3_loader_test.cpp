// Md3Loader: what a loaded Model holds, which only shows from inside.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "extentgen/md3_loader.h"
#include "tests/temp_folder.h"
#include "testsupport/md3_builder.h"

namespace md3test {
namespace {

using extentgen::Md3Loader;
using extentgen::Model;

bool loadBytes(Md3Loader& loader, Model& model, const TempFolder& folder, const std::string& bytes) {
    folder.write("m.md3", bytes);
    return loader.load(model, folder.file("m.md3"));
}

TEST(Md3Loader, FacesTextureCoordinatesAndDecodedVertices) {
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

    TempFolder folder;
    platform::ConsoleRecorder console;  // keeps failure lines out of the test's output
    Md3Loader loader(console);
    Model model;
    ASSERT_TRUE(loadBytes(loader, model, folder, buildModel(shape).bytes));
    ASSERT_EQ(model.numOfObjects, 1);
    const extentgen::ModelObject& object = model.objects.at(0);
    EXPECT_STREQ(object.name, "mesh");
    EXPECT_EQ(object.numOfVertices, 3);
    EXPECT_EQ(object.numOfTexCoords, 3);
    EXPECT_EQ(object.numOfFaces, 2);

    // The list's copy holds the first frame only, decoded exactly.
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

    ASSERT_EQ(object.texCoords.size(), 3u);
    EXPECT_EQ(object.texCoords[0].u, 0.5f);
    EXPECT_EQ(object.texCoords[0].v, -0.25f);
    EXPECT_TRUE(std::signbit(object.texCoords[1].v));  // 0.0 becomes -0.0
    EXPECT_EQ(object.texCoords[2].v, 2.0f);

    ASSERT_EQ(object.faces.size(), 2u);
    const std::int32_t expected[3] = {3, 7, 9};
    for (int corner = 0; corner < 3; ++corner) {
        EXPECT_EQ(object.faces[0].vertexIndices[corner], expected[corner]);
        EXPECT_EQ(object.faces[0].texCoordIndices[corner], expected[corner]);
    }
}

// The loader reads and decodes vertex records a piece of 65,536 at a time,
// in place. A first frame that runs over a piece, with its extremes on both
// sides of the seam and last, followed by a frame far outside it, shows a
// piece read to or decoded from the wrong place.
TEST(Md3Loader, FirstFrameAcrossThePiecesOfTheVertexBlock) {
    constexpr std::size_t kVerts = 65536 + 3;
    SurfaceShape surface;
    surface.name = "wide";
    surface.frames.assign(2, std::vector<std::array<std::int16_t, 3>>(kVerts, {0, 0, 0}));
    surface.frames[0][65535] = {64, 0, 0};
    surface.frames[0][65536] = {0, -128, 0};
    surface.frames[0][kVerts - 1] = {0, 0, 192};
    for (auto& v : surface.frames[1]) v = {9000, -9000, 9000};
    surface.texCoords.assign(kVerts, {0.0f, 0.0f});
    surface.triangles = {{0, 1, 2}};
    ModelShape shape;
    shape.surfaces = {surface};

    TempFolder folder;
    Md3Loader loader;
    Model model;
    ASSERT_TRUE(loadBytes(loader, model, folder, buildModel(shape).bytes));
    const extentgen::ModelObject& object = model.objects.at(0);
    ASSERT_EQ(object.vertices.size(), kVerts);
    EXPECT_EQ(object.vertices[65535].x, 1.0f);
    EXPECT_EQ(object.vertices[65536].y, -2.0f);
    EXPECT_EQ(object.vertices[kVerts - 1].z, 3.0f);
    EXPECT_EQ(object.maxs.x, 1.0f);
    EXPECT_EQ(object.mins.y, -2.0f);
    EXPECT_EQ(object.maxs.z, 3.0f);
    EXPECT_EQ(object.mins.x, 0.0f);
    EXPECT_EQ(object.maxs.y, 0.0f);
    EXPECT_EQ(object.mins.z, 0.0f);
}

TEST(Md3Loader, KeepsTheTagsOfEveryFrameAndReadsBlocksWhereTheyLie) {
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
    putInt32(built.bytes, static_cast<std::size_t>(built.surfaceAt[0]) + 92, 99999);

    TempFolder folder;
    platform::ConsoleRecorder console;  // keeps failure lines out of the test's output
    Md3Loader loader(console);
    Model model;
    ASSERT_TRUE(loadBytes(loader, model, folder, built.bytes));
    EXPECT_EQ(model.numOfTags, 2);
    ASSERT_EQ(model.tags.size(), 6u);
    for (int f = 0; f < 3; ++f) {
        for (int t = 0; t < 2; ++t) {
            md3::Md3Tag expected = makeTag(shape.tags[static_cast<std::size_t>(t)], f);
            EXPECT_EQ(std::memcmp(&model.tags[static_cast<std::size_t>(f * 2 + t)], &expected, sizeof expected), 0);
        }
    }
    ASSERT_EQ(model.numOfObjects, 2);
    EXPECT_STREQ(model.objects[0].name, "first");
    EXPECT_STREQ(model.objects[1].name, "second");
    EXPECT_EQ(model.objects[0].maxs.x, 1.0f);
    EXPECT_EQ(model.objects[1].mins.x, -2.0f);
}

TEST(Md3Loader, OneLoaderServesManyModelsAndLeavesNothingOpen) {
    TempFolder folder;
    BuiltModel good = buildModel(sampleShip());
    ModelShape wrong = sampleShip();
    wrong.version = 16;

    platform::ConsoleRecorder console;
    Md3Loader loader(console);
    {
        Model model;
        ASSERT_TRUE(loadBytes(loader, model, folder, good.bytes));
        EXPECT_EQ(model.numOfObjects, 2);
    }
    {
        Model model;
        EXPECT_FALSE(loader.load(model, folder.file("missing.md3")));
        EXPECT_EQ(console.err, std::vector<std::string>{"Unable to find the file:" + folder.file("missing.md3") + "!"});
        EXPECT_EQ(model.numOfObjects, 0);
    }
    {
        Model model;
        EXPECT_FALSE(loadBytes(loader, model, folder, buildModel(wrong).bytes));
        EXPECT_TRUE(model.objects.empty());
    }
    {
        // A short file after a good model: the earlier header plays no part.
        Model model;
        EXPECT_FALSE(loadBytes(loader, model, folder, good.bytes.substr(0, 107)));
    }
    {
        Model model;
        ASSERT_TRUE(loadBytes(loader, model, folder, good.bytes));
        EXPECT_EQ(model.numOfObjects, 2);
        EXPECT_EQ(model.tags.size(), 6u);
    }
    // The file can be replaced at once: the loader holds no stream.
    EXPECT_EQ(std::remove(folder.file("m.md3").c_str()), 0);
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
        std::size_t vertices, texCoords, faces;
    };
    const Case cases[] = {
        {"no frames: no positions, box at the origin", offsets::kSurfaceNumOfFrames, 0, 0, 2, 1},
        {"negative frames", offsets::kSurfaceNumOfFrames, -7, 0, 2, 1},
        {"negative vertices", offsets::kSurfaceNumOfVerts, -2, 0, 0, 1},
        {"negative triangles", offsets::kSurfaceNumOfTriangles, -1, 2, 2, 0},
        {"negative shaders", offsets::kSurfaceNumOfShaders, -100, 2, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::string bytes = built.bytes;
        putInt32(bytes, s + c.field, c.value);
        TempFolder folder;
        platform::ConsoleRecorder console;  // keeps failure lines out of the test's output
        Md3Loader loader(console);
        Model model;
        ASSERT_TRUE(loadBytes(loader, model, folder, bytes));
        const extentgen::ModelObject& object = model.objects.at(0);
        EXPECT_EQ(object.vertices.size(), c.vertices);
        EXPECT_EQ(object.texCoords.size(), c.texCoords);
        EXPECT_EQ(object.faces.size(), c.faces);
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
    TempFolder folder;
    platform::ConsoleRecorder console;  // keeps failure lines out of the test's output
    Md3Loader loader(console);
    Model model;
    ASSERT_TRUE(loadBytes(loader, model, folder, buildModel(shape).bytes));
    EXPECT_EQ(std::string(model.objects.at(0).name), std::string(63, 'q'));
}

// A model read from memory loads as from its file, with the same failure
// lines, and its bounds file's bytes and trace are what the writer gives.
TEST(Md3Loader, ModelInMemoryGivesWhatItsFileGives) {
    ModelShape wrong = sampleShip();
    wrong.version = 16;
    const std::string ship = buildModel(sampleShip()).bytes;
    for (const std::string& bytes : {ship, buildModel(wrong).bytes, ship.substr(0, ship.size() - 1)}) {
        TempFolder folder;
        folder.write("m.md3", bytes);
        platform::ConsoleRecorder fileConsole, memoryConsole;
        Md3Loader fromFile(fileConsole), fromMemory(memoryConsole);
        Model fileModel, memoryModel;
        const bool fileLoaded = fromFile.load(fileModel, folder.file("m.md3"));
        EXPECT_EQ(fromMemory.loadBytes(memoryModel, folder.file("m.md3"), bytes.data(), bytes.size()), fileLoaded);
        EXPECT_EQ(memoryConsole.err, fileConsole.err);
        if (!fileLoaded) continue;
        ASSERT_TRUE(fileModel.writeBoundsFile(folder.file("m.bounds"), fileConsole));
        const std::vector<unsigned char> memoryBounds = memoryModel.boundsFileBytes(memoryConsole);
        EXPECT_EQ(std::string(memoryBounds.begin(), memoryBounds.end()), folder.read("m.bounds"));
        EXPECT_EQ(memoryConsole.out, fileConsole.out);
    }
}

}  // namespace
}  // namespace md3test
