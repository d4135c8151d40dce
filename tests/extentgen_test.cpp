// extentgen from end to end: standard output (the trace), standard error (the
// driver's and loader's lines), their merged order, the exit code and the
// bounds files, byte for byte.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

#include "tests/tool_runner.h"
#include "testsupport/md3_builder.h"
#include "testsupport/side_files.h"

namespace md3test {
namespace {

using md3::Vector3;

std::string okErr(const std::string& model, const std::string& bounds) {
    return "File Found:" + model + "\nWriting bounds File:" + bounds + "\nBounds file created successfully\n";
}

std::string failedErr(const std::string& model, const std::string& loaderLine = "") {
    return "File Found:" + model + "\n" + (loaderLine.empty() ? "" : loaderLine + model + "!\n") +
           "Failed to load md3\n";
}

const char* const kInvalid = "Invalid file format (Version not 15):";
const char* const kTruncated = "Truncated or corrupt file:";

// The model of the eight-line example: one object "body" from (-16, -8, 0)
// to (16, 8, 40.5), one tag "tag_head" at (0, 0, 40).
ModelShape bodyModel() {
    ModelShape shape;
    shape.tags = {{"tag_head", Vector3(0, 0, 40)}};
    SurfaceShape body;
    body.name = "body";
    body.frames = {{{-1024, -512, 0}, {1024, 512, 2592}, {0, 0, 64}}};
    body.triangles = {{0, 1, 2}};
    shape.surfaces = {body};
    return shape;
}

const char* const kBodyTrace =
    "this->numOfObjects:1\n"
    "Name: body\n"
    "Mins: -16 -8 0\n"
    "Maxs: 16 8 40.5\n"
    "\n"
    "this->numOfTags:1\n"
    "Name: tag_head\n"
    "Origin: 0 0 40\n";

std::string bodyBounds() {
    return boundsFile(1, 1, {{"body", Vector3(-16, -8, 0), Vector3(16, 8, 40.5f)}},
                      {makeTag({"tag_head", Vector3(0, 0, 40)}, 0)});
}

// The bounds file of the sample ship: its two surfaces and frame 0's tags.
std::string shipBounds() {
    const ModelShape ship = sampleShip();
    return boundsFile(
        2, 2, {{"hull", Vector3(-16, -8, 0), Vector3(16, 8, 40.5f)}, {"sail", Vector3(-1, 0, 0), Vector3(1, 1.5f, 30)}},
        {makeTag(ship.tags[0], 0), makeTag(ship.tags[1], 0)});
}

struct SingleModelCase {
    const char* title;
    std::string modelName;
    std::string bytes;
    std::string expectedErr;
    const char* expectedOut;  // nullptr: not compared
    std::string boundsName;   // empty: no bounds file may exist afterwards
    std::string expectedBounds;
};

// A model that the loader refuses: its failure lines, no trace, no bounds file.
SingleModelCase rejected(const char* title, const std::string& modelName, std::string bytes,
                         const std::string& loaderLine = "") {
    return {title, modelName, std::move(bytes), failedErr(modelName, loaderLine), "", "", ""};
}

std::vector<SingleModelCase> singleModelCases() {
    std::vector<SingleModelCase> cases;
    const std::string body = buildModel(bodyModel()).bytes;

    cases.push_back({"the eight-line example", "body.md3", body, okErr("body.md3", "body.bounds"), kBodyTrace,
                     "body.bounds", bodyBounds()});
    cases.push_back({"upper-case name", "SHIP.MD3", body, okErr("SHIP.MD3", "SHIP.bounds"), kBodyTrace, "SHIP.bounds",
                     bodyBounds()});
    cases.push_back({"only the last three characters change", "a.b.md3", body, okErr("a.b.md3", "a.b.bounds"),
                     kBodyTrace, "a.b.bounds", bodyBounds()});

    ModelShape nothing;
    nothing.frames = 0;
    cases.push_back({"0 frames, tags and surfaces", "none.md3", buildModel(nothing).bytes,
                     okErr("none.md3", "none.bounds"), "this->numOfObjects:0\nthis->numOfTags:0\n", "none.bounds",
                     boundsFile(0, 0, {}, {})});

    // Number formatting and a box that always holds the origin.
    {
        ModelShape shape;
        shape.tags = {{"tag_n", Vector3(0.1f, 40.5f, 1e-5f)}, {"tag_big", Vector3(1234567.0f, -2.5f, 1.5f)}};
        SurfaceShape s;
        s.name = "numbers";
        s.frames = {{{-1, 96, 32767}, {64, 64, 64}}};
        SurfaceShape positive;
        positive.name = "positive";
        positive.frames = {{{64, 128, 192}, {640, 64, 64}}};
        shape.surfaces = {s, positive};
        cases.push_back({"numbers as %g shows them", "n.md3", buildModel(shape).bytes, okErr("n.md3", "n.bounds"),
                         "this->numOfObjects:2\n"
                         "Name: numbers\nMins: -0.015625 0 0\nMaxs: 1 1.5 511.984\n\n"
                         "Name: positive\nMins: 0 0 0\nMaxs: 10 2 3\n\n"
                         "this->numOfTags:2\n"
                         "Name: tag_n\nOrigin: 0.1 40.5 1e-05\n"
                         "Name: tag_big\nOrigin: 1.23457e+06 -2.5 1.5\n",
                         "n.bounds",
                         boundsFile(2, 2,
                                    {{"numbers", Vector3(-0.015625f, 0, 0), Vector3(1, 1.5f, 511.984375f)},
                                     {"positive", Vector3(0, 0, 0), Vector3(10, 2, 3)}},
                                    {makeTag(shape.tags[0], 0), makeTag(shape.tags[1], 0)})});
    }

    // 3 frames, 2 tags: the bounds file takes frame 0's two; the header's tag
    // offset is not consulted.
    {
        ModelShape ship = sampleShip();
        std::string bytes = buildModel(ship).bytes;
        putInt32(bytes, offsets::kOfsTags, 0);
        cases.push_back({"frame 0's tags, wherever ofsTags points", "ship.md3", bytes, okErr("ship.md3", "ship.bounds"),
                         nullptr, "ship.bounds", shipBounds()});
    }

    // A negative tag count: carried in the header, no records behind it.
    {
        ModelShape shape = bodyModel();
        shape.tags.clear();
        std::string bytes = buildModel(shape).bytes;
        putInt32(bytes, offsets::kNumOfTags, -2);
        cases.push_back({"negative tag count", "negt.md3", bytes, okErr("negt.md3", "negt.bounds"), nullptr,
                         "negt.bounds", boundsFile(1, -2, {{"body", Vector3(-16, -8, 0), Vector3(16, 8, 40.5f)}}, {})});
    }

    // A tag name filling its 64 bytes is shown whole and no further.
    {
        ModelShape shape;
        shape.tags = {{std::string(64, 't'), Vector3(1, 2, 3)}};
        cases.push_back({"tag name without a NUL", "tn.md3", buildModel(shape).bytes, okErr("tn.md3", "tn.bounds"),
                         nullptr, "tn.bounds", boundsFile(0, 1, {}, {makeTag(shape.tags[0], 0)})});
        // (the trace line is checked separately below)
    }

    // Frame records longer than 56 bytes: the blocks lie where the header's
    // offsets say, and every surface begins with "IDP3".
    {
        ModelShape ship = sampleShip();
        ship.frameSize = 104;
        cases.push_back({"104-byte frames: tags and surfaces where the header says", "long.md3", buildModel(ship).bytes,
                         okErr("long.md3", "long.bounds"), nullptr, "long.bounds", shipBounds()});
    }
    {
        // Four 104-byte frames, no tags: one behind the other, the first
        // surface would start at 108 + 4 × 56 = 332, inside the frames. A
        // surface that begins with "IDP3" there is read as the first.
        ModelShape shape = bodyModel();
        shape.tags.clear();
        shape.frames = 4;
        shape.frameSize = 104;
        std::string bytes = buildModel(shape).bytes;
        md3::Md3Surface decoy;
        std::memcpy(decoy.ident, "IDP3", 4);
        std::memcpy(decoy.name, "decoy", 5);
        bytes.replace(332, sizeof decoy, reinterpret_cast<const char*>(&decoy), sizeof decoy);
        cases.push_back({"a surface where one behind the other puts it: read there", "decoy.md3", bytes,
                         okErr("decoy.md3", "decoy.bounds"),
                         "this->numOfObjects:1\nName: decoy\nMins: 0 0 0\nMaxs: 0 0 0\n\nthis->numOfTags:0\n",
                         "decoy.bounds", boundsFile(1, 0, {{"decoy", Vector3(), Vector3()}}, {})});

        // A header whose ofsSurfaces is 0, where the file's own "IDP3"
        // stands, and surfaces without "IDP3": read one behind the other.
        ModelShape plain = bodyModel();
        plain.surfaceIdent = "";
        std::string zero = buildModel(plain).bytes;
        putInt32(zero, offsets::kOfsSurfaces, 0);
        cases.push_back({"ofsSurfaces 0, at the file's own \"IDP3\": one behind the other", "zero.md3", zero,
                         okErr("zero.md3", "zero.bounds"), kBodyTrace, "zero.bounds", bodyBounds()});

        // Without "IDP3" at the header's ofsSurfaces the blocks are read one
        // behind the other too: the surface at 332 is frame bytes, which
        // give a name of 63 of them and no vertices.
        shape.surfaceIdent = "";
        const std::string frameBytes(63, '\xF2');
        cases.push_back({"no \"IDP3\" where the header's ofsSurfaces points: one behind the other", "noid.md3",
                         buildModel(shape).bytes, okErr("noid.md3", "noid.bounds"), nullptr, "noid.bounds",
                         boundsFile(1, 0, {{frameBytes, Vector3(), Vector3()}}, {})});
    }

    // Files that are not accepted.
    cases.push_back(rejected("empty file", "e.md3", ""));
    cases.push_back(rejected("107 bytes", "s.md3", body.substr(0, 107)));
    auto withHeader = [&](const char* magic, std::int32_t version) {
        std::string bytes = body;
        bytes.replace(0, 4, magic, 4);
        putInt32(bytes, offsets::kVersion, version);
        return bytes;
    };
    cases.push_back(rejected("version 16", "v.md3", withHeader("IDP3", 16), kInvalid));
    cases.push_back(rejected("lower-case magic", "l.md3", withHeader("idp3", 15), kInvalid));
    cases.push_back(rejected("fourth character", "f.md3", withHeader("IDPX", 15), kInvalid));

    // Blocks that do not fit the file.
    cases.push_back(rejected("vertex block cut short", "t.md3", body.substr(0, body.size() - 1), kTruncated));
    {
        std::string bytes = body;
        putInt32(bytes, offsets::kNumOfFrames, 0);
        cases.push_back(rejected("tags without a frame", "nf.md3", bytes, kTruncated));
    }
    {
        std::string bytes = body;
        putInt32(bytes, offsets::kNumOfSurfaces, 2147483647);
        cases.push_back(rejected("2147483647 surfaces", "ns.md3", bytes, kTruncated));
    }
    {
        // A surface chain whose end offset is 0 reads the same surface again
        // and again: the blocks add up to more than the file holds.
        ModelShape shape = bodyModel();
        shape.surfaces[0].frames = {std::vector<std::array<std::int16_t, 3>>(200, {1, 2, 3})};
        BuiltModel built = buildModel(shape);
        putInt32(built.bytes, offsets::kNumOfSurfaces, 3);
        putInt32(built.bytes, static_cast<std::size_t>(built.surfaceAt[0]) + offsets::kSurfaceOfsEnd, 0);
        cases.push_back(rejected("surfaces that claim the same block", "loop.md3", built.bytes, kTruncated));
    }
    {
        BuiltModel built = buildModel(bodyModel());
        putInt32(built.bytes, static_cast<std::size_t>(built.surfaceAt[0]) + offsets::kSurfaceOfsVertices, -1000);
        cases.push_back(rejected("vertex offset before the file's start", "nv.md3", built.bytes, kTruncated));
    }
    {
        BuiltModel built = buildModel(bodyModel());
        putInt32(built.bytes, static_cast<std::size_t>(built.surfaceAt[0]) + offsets::kSurfaceOfsTriangles, 2147483600);
        cases.push_back(rejected("triangle offset far past the end", "ft.md3", built.bytes, kTruncated));
    }
    return cases;
}

TEST(Extentgen, SingleModelCases) {
    for (const SingleModelCase& c : singleModelCases()) {
        SCOPED_TRACE(c.title);
        TempFolder folder;
        folder.write(c.modelName, c.bytes);
        ToolRun run = runTool("extentgen", folder.path());
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, c.expectedErr);
        if (c.expectedOut != nullptr) {
            EXPECT_EQ(run.out, c.expectedOut);
        }
        if (!c.boundsName.empty()) {
            ASSERT_TRUE(folder.exists(c.boundsName));
            EXPECT_EQ(folder.read(c.boundsName), c.expectedBounds);
        }
        EXPECT_EQ(folder.list().size(), c.boundsName.empty() ? 1u : 2u);
    }
}

TEST(Extentgen, TagNameWithoutNulIsShownWithinItsField) {
    ModelShape shape;
    shape.tags = {{std::string(64, 't'), Vector3(1, 2, 3)}};
    TempFolder folder;
    folder.write("tn.md3", buildModel(shape).bytes);
    ToolRun run = runTool("extentgen", folder.path());
    EXPECT_EQ(run.out, "this->numOfObjects:0\nthis->numOfTags:1\nName: " + std::string(64, 't') + "\nOrigin: 1 2 3\n");
}

TEST(Extentgen, EmptyFolderSaysNoFilesFound) {
    TempFolder folder;
    folder.write("notes.md3.txt", "no model");
    folder.write("c.md3x", "no model, though its short name on Windows ends in .MD3");
    ToolRun run = runTool("extentgen", folder.path(), Streams::Separate, {"ignored"});
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    // The argument is ignored, as the first line says.
    EXPECT_EQ(run.err.rfind("extentgen takes no arguments: ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.substr(run.err.find('\n') + 1), "No Files Found\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(folder.list(), (std::vector<std::string>{"c.md3x", "notes.md3.txt"}));
}

// Both streams into one file: each model's lines stand in the order they
// were made, whatever of them the tool holds until it is done with the model.
TEST(Extentgen, MergedStreamsStandInTheOrderTheyWereMade) {
    TempFolder folder;
    folder.write("body.md3", buildModel(bodyModel()).bytes);
    ToolRun run = runTool("extentgen", folder.path(), Streams::Merged);
    EXPECT_EQ(run.out, std::string("File Found:body.md3\nWriting bounds File:body.bounds\n") + kBodyTrace +
                           "Bounds file created successfully\n");

    ModelShape wrong = bodyModel();
    wrong.version = 16;
    folder.write("bad.md3", buildModel(wrong).bytes);
    folder.write("blocked.md3", buildModel(bodyModel()).bytes);
    ASSERT_EQ(mkdir(folder.file("blocked.bounds").c_str(), 0755), 0);
    folder.write("short.md3", "IDP3");
    ToolRun several = runTool("extentgen", folder.path(), Streams::Merged);
    EXPECT_EQ(sortedPasses(several.out, "File Found:"),
              (std::vector<std::string>{
                  failedErr("bad.md3", kInvalid),
                  "File Found:blocked.md3\nWriting bounds File:blocked.bounds\nFailed to write bounds file\n",
                  std::string("File Found:body.md3\nWriting bounds File:body.bounds\n") + kBodyTrace +
                      "Bounds file created successfully\n",
                  failedErr("short.md3"),
              }));
}

TEST(Extentgen, FailuresLeaveOtherModelsAndExistingFilesAlone) {
    TempFolder folder;
    folder.write("good.md3", buildModel(bodyModel()).bytes);
    folder.write("good.bounds", std::string(999, 'x'));  // overwritten
    ModelShape wrong = bodyModel();
    wrong.version = 16;
    folder.write("bad.md3", buildModel(wrong).bytes);
    folder.write("bad.bounds", "keep me");  // left as it is
    folder.write("blocked.md3", buildModel(bodyModel()).bytes);
    ASSERT_EQ(mkdir(folder.file("blocked.bounds").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(folder.file("dir.md3").c_str(), 0755), 0);

    ToolRun run = runTool("extentgen", folder.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(sortedPasses(run.err, "File Found:"),
              (std::vector<std::string>{
                  failedErr("bad.md3", kInvalid),
                  "File Found:blocked.md3\nWriting bounds File:blocked.bounds\nFailed to write bounds file\n",
                  failedErr("dir.md3", "Unable to find the file:"),
                  okErr("good.md3", "good.bounds"),
              }));
    // The blocked write prints no trace: only one model's trace is there.
    EXPECT_EQ(run.out, kBodyTrace);
    EXPECT_EQ(folder.read("good.bounds"), bodyBounds());
    EXPECT_EQ(folder.read("bad.bounds"), "keep me");

    // A second run overwrites the first run's files and takes none of them
    // for models.
    ToolRun second = runTool("extentgen", folder.path());
    EXPECT_EQ(sortedPasses(second.err, "File Found:").size(), 4u);
    EXPECT_EQ(folder.read("good.bounds"), bodyBounds());
}

// A FIFO as a model, and a disk that fills up (see the same case of
// attachgen): a full disk leaves the earlier bounds file as it was.
TEST(Extentgen, FifoModelFailsWithoutBlockingAndFullDiskIsReported) {
    TempFolder folder;
    ASSERT_EQ(mkfifo(folder.file("pipe.md3").c_str(), 0644), 0);
    folder.write("full.md3", buildModel(bodyModel()).bytes);
    folder.write("full.bounds", "earlier");

    // The bounds file is 216 bytes long.
    ToolRun run = runTool("extentgen", folder.path(), Streams::Separate, {}, 0, 100);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(
        sortedPasses(run.err, "File Found:"),
        (std::vector<std::string>{"File Found:full.md3\nWriting bounds File:full.bounds\nFailed to write bounds file\n",
                                  failedErr("pipe.md3", "Unable to find the file:")}));
    EXPECT_EQ(run.out, kBodyTrace);
    EXPECT_EQ(folder.read("full.bounds"), "earlier");
    EXPECT_EQ(folder.list(), (std::vector<std::string>{"full.bounds", "full.md3", "pipe.md3"}));
}

// The hazards of a 32-bit program: file positions past 4 GiB, and a model
// whose frames do not fit its address space. The models are sparse files in
// the test's folder: their gaps and zero blocks cost no disk.

constexpr std::int64_t kGiB = std::int64_t{1} << 30;

// Three surfaces whose ofsEnd of 2^31 - 1 each puts the next one 2 GiB
// further on: the second starts past 2 GiB, the last past 4 GiB, where a
// position held in 32 bits would have turned negative or wrapped around.
TEST(Extentgen, SurfacesReachedPast4GiBAreReadWhereTheyLie) {
    ModelShape shape;
    shape.tags = {{"tag_top", Vector3(0, 0, 40)}};
    SurfaceShape nearSurface, middleSurface, farSurface;
    nearSurface.name = "near";
    nearSurface.frames = {{{-64, -128, 0}, {64, 128, 64}}};
    middleSurface.name = "middle";
    middleSurface.frames = {{{0, 0, -640}, {320, 0, 0}}};
    farSurface.name = "far";
    farSurface.frames = {{{-3200, 64, 32}}};
    shape.surfaces = {nearSurface, middleSurface, farSurface};
    const BuiltModel built = buildModel(shape);

    const std::int32_t longSurface = 2147483647;
    TempFolder folder;
    const auto firstSurface = static_cast<std::size_t>(built.surfaceAt[0]);
    folder.writeAt("far.md3", 0, built.bytes.substr(0, firstSurface));
    std::int64_t at = built.surfaceAt[0];
    for (std::size_t i = 0; i < built.surfaceAt.size(); ++i) {
        const auto from = static_cast<std::size_t>(built.surfaceAt[i]);
        const bool last = i + 1 == built.surfaceAt.size();
        const std::size_t to = last ? built.bytes.size() : static_cast<std::size_t>(built.surfaceAt[i + 1]);
        std::string surface = built.bytes.substr(from, to - from);
        if (!last) putInt32(surface, offsets::kSurfaceOfsEnd, longSurface);
        folder.writeAt("far.md3", at, surface);
        at += longSurface;
    }
    ASSERT_GT(built.surfaceAt[0] + 2 * std::int64_t{longSurface}, 4 * kGiB);  // where the last one lies

    ToolRun run = runTool("extentgen", folder.path());
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, okErr("far.md3", "far.bounds"));
    EXPECT_EQ(run.out,
              "this->numOfObjects:3\n"
              "Name: near\nMins: -1 -2 0\nMaxs: 1 2 1\n\n"
              "Name: middle\nMins: 0 0 -10\nMaxs: 5 0 0\n\n"
              "Name: far\nMins: -50 0 0\nMaxs: 0 1 0.5\n\n"
              "this->numOfTags:1\n"
              "Name: tag_top\nOrigin: 0 0 40\n");
    ASSERT_TRUE(folder.exists("far.bounds"));
    EXPECT_EQ(folder.read("far.bounds"), boundsFile(3, 1,
                                                    {{"near", Vector3(-1, -2, 0), Vector3(1, 2, 1)},
                                                     {"middle", Vector3(0, 0, -10), Vector3(5, 0, 0)},
                                                     {"far", Vector3(-50, 0, 0), Vector3(0, 1, 0.5f)}},
                                                    {makeTag(shape.tags[0], 0)}));
}

// One surface of 4,096 vertices over 45,000 frames: 1.5 GB of vertex records,
// more than a 32-bit process can hold, of which only the first frame's 32 KB
// reach a bounds file. The tool reads those alone: the model gives the bounds
// file of its first frame, natively within 1 GiB of address space and in a
// 32-bit program.
TEST(Extentgen, LongAnimationNeedsOnlyItsFirstFrame) {
    const std::uint64_t addressSpace = isNativeTool("extentgen") && canLimitAddressSpace() ? kGiB : 0;
    const std::int32_t frames = 45000, vertices = 4096;
    ModelShape shape;
    shape.tags = {{"tag_top", Vector3(0, 0, 40)}};
    SurfaceShape crowd;
    crowd.name = "crowd";
    crowd.frames = {std::vector<std::array<std::int16_t, 3>>(vertices, {64, 128, 192})};
    crowd.frames[0][7] = {-640, 0, 64};
    shape.surfaces = {crowd};
    const BuiltModel built = buildModel(shape);  // frame 0 only

    // The header, then 45,000 frames and their tags (zeros behind the
    // first), the surface and its vertex records (zeros behind those of
    // frame 0).
    const std::int64_t tagsAt = sizeof(md3::Md3Header) + std::int64_t{frames} * sizeof(md3::Md3Frame);
    const std::int64_t surfaceAt = tagsAt + std::int64_t{frames} * sizeof(md3::Md3Tag);
    std::string header = built.bytes.substr(0, sizeof(md3::Md3Header) + sizeof(md3::Md3Frame));
    putInt32(header, offsets::kNumOfFrames, frames);
    putInt32(header, offsets::kOfsTags, static_cast<std::int32_t>(tagsAt));
    putInt32(header, offsets::kOfsSurfaces, static_cast<std::int32_t>(surfaceAt));
    std::string surface = built.bytes.substr(static_cast<std::size_t>(built.surfaceAt[0]));
    const std::int64_t vertexBytes = std::int64_t{frames} * vertices * sizeof(md3::Md3Vertex);
    const std::int32_t ofsVertices = getInt32(surface, offsets::kSurfaceOfsVertices);
    putInt32(surface, offsets::kSurfaceNumOfFrames, frames);
    putInt32(surface, offsets::kSurfaceOfsEnd, static_cast<std::int32_t>(ofsVertices + vertexBytes));
    const std::int64_t end = surfaceAt + ofsVertices + vertexBytes;

    TempFolder folder;
    folder.writeAt("crowd.md3", 0, header);
    folder.writeAt("crowd.md3", tagsAt,
                   built.bytes.substr(static_cast<std::size_t>(built.tagsAt), sizeof(md3::Md3Tag)));
    folder.writeAt("crowd.md3", surfaceAt, surface);
    folder.writeAt("crowd.md3", end - 1, std::string(1, '\0'));
    folder.write("first.md3", built.bytes);

    ToolRun run = runTool("extentgen", folder.path(), Streams::Separate, {}, addressSpace);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(sortedPasses(run.err, "File Found:"),
              (std::vector<std::string>{okErr("crowd.md3", "crowd.bounds"), okErr("first.md3", "first.bounds")}));
    const std::string expected =
        boundsFile(1, 1, {{"crowd", Vector3(-10, 0, 0), Vector3(1, 2, 3)}}, {makeTag(shape.tags[0], 0)});
    ASSERT_TRUE(folder.exists("first.bounds"));
    EXPECT_EQ(folder.read("first.bounds"), expected);
    ASSERT_TRUE(folder.exists("crowd.bounds"));
    EXPECT_EQ(folder.read("crowd.bounds"), expected);
}

// 32,000 frames of 1,000 tags each: 3.6 GB of tag records, of which only the
// first frame's 112 KB reach a bounds file. The tool and sidecheck read those
// alone: the model gives the bounds file of its first frame within 1 GiB of
// address space, natively and in a 32-bit program.
TEST(Extentgen, ManyFramesOfTagsNeedOnlyTheFirstFrames) {
    const bool limited = isNativeTool("extentgen") && canLimitAddressSpace();
    const std::int32_t frames = 32000, tags = 1000;
    ModelShape shape;
    for (int t = 0; t < tags; ++t) shape.tags.push_back({"tag_" + std::to_string(t), Vector3(float(t), 0, 1)});
    SurfaceShape box;
    box.name = "box";
    box.frames = {{{64, 64, 64}, {-64, 0, 0}}};
    shape.surfaces = {box};
    const BuiltModel built = buildModel(shape);  // frame 0 only

    // The header and 32,000 frames, the first frame's tags (zeros behind
    // them), and the surface directly behind every frame's tags.
    const std::int64_t tagsAt = sizeof(md3::Md3Header) + std::int64_t{frames} * sizeof(md3::Md3Frame);
    const std::int64_t surfaceAt = tagsAt + std::int64_t{frames} * tags * sizeof(md3::Md3Tag);
    std::string header = built.bytes.substr(0, sizeof(md3::Md3Header));
    putInt32(header, offsets::kNumOfFrames, frames);
    putInt32(header, offsets::kOfsTags, static_cast<std::int32_t>(tagsAt));
    putInt32(header, offsets::kOfsSurfaces, 0);
    TempFolder folder;
    folder.writeAt("parade.md3", 0, header);
    folder.writeAt("parade.md3", tagsAt,
                   built.bytes.substr(static_cast<std::size_t>(built.tagsAt), std::size_t{tags} * sizeof(md3::Md3Tag)));
    folder.writeAt("parade.md3", surfaceAt, built.bytes.substr(static_cast<std::size_t>(built.surfaceAt[0])));
    folder.write("first.md3", built.bytes);

    // 1 GiB: under qemu-i386 the program itself is loaded 128 MiB up.
    const std::uint64_t addressSpace = limited ? std::uint64_t{1} << 30 : 0;
    ToolRun run = runTool("extentgen", folder.path(), Streams::Separate, {}, addressSpace);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(sortedPasses(run.err, "File Found:"),
              (std::vector<std::string>{okErr("first.md3", "first.bounds"), okErr("parade.md3", "parade.bounds")}));
    ASSERT_TRUE(folder.exists("parade.bounds"));
    EXPECT_EQ(folder.read("parade.bounds").size(), 16u + 88u + std::size_t{tags} * sizeof(md3::Md3Tag));
    EXPECT_EQ(folder.read("parade.bounds"), folder.read("first.bounds"));

    // Both bounds files current; only the tag files, which attachgen makes,
    // are missing.
    ToolRun check = runTool("sidecheck", folder.path(), Streams::Separate, {}, addressSpace);
    EXPECT_EQ(check.out.substr(0, check.out.find("2 models")), "missing first.tag\nmissing parade.tag\n");
    EXPECT_EQ(check.exitCode, 1) << check.err;
}

}  // namespace
}  // namespace md3test
