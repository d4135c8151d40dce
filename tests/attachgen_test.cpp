// attachgen from end to end: the console lines, the exit code and the tag
// files, byte for byte.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/tool_runner.h"
#include "testsupport/md3_builder.h"
#include "testsupport/side_files.h"

namespace md3test {
namespace {

using Tags = std::vector<md3::Md3Tag>;

// The whole output of one successful pass; tests compare it exactly, so a changed word or an extra
// line in the tool's output fails them.
std::string okLines(const std::string& model, const std::string& tagFileName) {
    return "File Found: " + model + "\nWriting Tag File: " + tagFileName + "\nTag file created successfully\n";
}

// A failed write still names the tag file first, so the "Writing" line says nothing about success.
// The name appears even where no tag file is left behind, as in the negative-offset case.
std::string failedWriteLines(const std::string& model, const std::string& tagFileName) {
    return "File Found: " + model + "\nWriting Tag File: " + tagFileName + "\nFailed to write tag file\n";
}

// A load failure ends the pass before the tag file is named, which is how the tests tell an
// unreadable model from unusable tags.
std::string failedLoadLines(const std::string& model) { return "File Found: " + model + "\nFailed to load md3\n"; }

// The first-frame tags of a model built from `shape`.
Tags firstFrameTags(const ModelShape& shape) {
    // Frame 0 is fixed here: for a model of 3 tags in 5 frames this gives 3 records, not 15.
    Tags tags;
    for (const TagShape& tag : shape.tags) tags.push_back(makeTag(tag, 0));
    return tags;
}

// The usual fixture. Its tag file is a 16-byte header and three 112-byte records, 16 + 3 * 112 =
// 352 bytes; the tests below use that number as a literal, so a change to the number of tags must
// change it too.
ModelShape threeTagsFiveFrames() {
    ModelShape shape;
    shape.frames = 5;
    shape.tags = {{"tag_head", md3::Vector3(0, 0, 40)},
                  {"tag_weapon", md3::Vector3(1.5f, -2, 3)},
                  {"tag_torso", md3::Vector3(0, 0, 20)}};
    return shape;
}

// The name notes.md3.txt holds ".md3" but does not end in it, so a search for the extension
// anywhere in the name would fail this test.
TEST(Attachgen, EmptyFolderSaysNoFilesFoundAndWritesNothing) {
    TempFolder folder;
    folder.write("readme.txt", "not a model");
    folder.write("notes.md3.txt", "not a model either");
    ToolRun run = runTool("attachgen", folder.path());
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "No Files Found\n");
    EXPECT_EQ(folder.list(), (std::vector<std::string>{"notes.md3.txt", "readme.txt"}));
}

// One model file per case: what it holds, and what the tool must print and
// leave beside it.
struct SingleModelCase {
    const char* title;
    const char* modelName;
    std::string bytes;
    std::string expectedOut;
    const char* tagName;       // nullptr: no tag file may exist afterwards
    // An empty string here with tagName set means the file must exist and hold nothing, which is a
    // different outcome from a null tagName.
    std::string expectedTags;  // the tag file's bytes when tagName is set
};

// Most cases patch a copy of one well-formed model, so each differs from a working file only in
// the field or length it is about.
std::vector<SingleModelCase> singleModelCases() {
    std::vector<SingleModelCase> cases;

    ModelShape shape = threeTagsFiveFrames();
    BuiltModel built = buildModel(shape);
    cases.push_back({"3 tags in 5 frames: frame 0's records only", "model.md3", built.bytes,
                     okLines("model.md3", "model.tag"), "model.tag", tagFile(3, 352, firstFrameTags(shape))});

    // The extension is matched whatever its case; the tag file keeps the stem's case but gets a
    // lower-case ".tag".
    cases.push_back({"upper-case name", "SHIP.MD3", built.bytes, okLines("SHIP.MD3", "SHIP.tag"), "SHIP.tag",
                     tagFile(3, 352, firstFrameTags(shape))});

    ModelShape noTags;
    noTags.frames = 2;
    cases.push_back({"0 tags: a 16-byte file", "empty.md3", buildModel(noTags).bytes, okLines("empty.md3", "empty.tag"),
                     "empty.tag", tagFile(0, 16, {})});

    ModelShape wrongMagic = threeTagsFiveFrames();
    wrongMagic.magic = "XXXX";
    wrongMagic.version = 99;
    cases.push_back({"wrong magic and version still copy", "odd.md3", buildModel(wrongMagic).bytes,
                     okLines("odd.md3", "odd.tag"), "odd.tag", tagFile(3, 352, firstFrameTags(wrongMagic))});

    // Tags stored elsewhere than behind the frames: taken where ofsTags says.
    {
        // The three original tags stay in the file, so a tool that looked for tags in their usual
        // place would copy tag_head instead of tag_moved.
        std::string moved = built.bytes;
        const md3::Md3Tag lone = makeTag({"tag_moved", md3::Vector3(7, 8, 9)}, 0);
        // The size is read before the record is appended, when it is still the offset at which
        // that record will start. After the append it would point past the tag.
        putInt32(moved, offsets::kOfsTags, static_cast<std::int32_t>(moved.size()));
        putInt32(moved, offsets::kNumOfTags, 1);
        moved.append(reinterpret_cast<const char*>(&lone), sizeof lone);
        cases.push_back({"tags at a stored offset", "moved.md3", moved, okLines("moved.md3", "moved.tag"), "moved.tag",
                         tagFile(1, 128, {lone})});
    }

    // From this offset 111 bytes remain, one short of even the first 112-byte record.
    std::string beyond = built.bytes;
    putInt32(beyond, offsets::kOfsTags, static_cast<std::int32_t>(beyond.size()) - 111);
    cases.push_back({"tags beyond the end leave an empty file", "cut.md3", beyond,
                     failedWriteLines("cut.md3", "cut.tag"), "cut.tag", ""});

    // With no tags there is nothing to read, so an offset of 1,073,741,824 in a tiny file does no
    // harm and the pass succeeds.
    std::string beyondNoTags = buildModel(noTags).bytes;
    putInt32(beyondNoTags, offsets::kOfsTags, 1 << 30);
    cases.push_back({"offset beyond the end with 0 tags", "far.md3", beyondNoTags, okLines("far.md3", "far.tag"),
                     "far.tag", tagFile(0, 16, {})});

    // Unlike an offset past the end, which leaves an empty tag file, a negative one must fail
    // before any tag file is created.
    std::string negativeOffset = built.bytes;
    putInt32(negativeOffset, offsets::kOfsTags, -4);
    cases.push_back({"negative offset touches nothing", "neg.md3", negativeOffset,
                     failedWriteLines("neg.md3", "neg.tag"), nullptr, ""});

    // The count is written as it stands, and the end offset follows from it: 16 + (-3) * 112 =
    // -320, with no records after the header.
    std::string negativeCount = built.bytes;
    putInt32(negativeCount, offsets::kNumOfTags, -3);
    cases.push_back({"negative count: header alone, end offset wrapped", "negc.md3", negativeCount,
                     okLines("negc.md3", "negc.tag"), "negc.tag", tagFile(-3, 16 - 336, {})});

    // The records would take 2147483647 * 112 = 240,518,168,464 bytes, so the tool has to find
    // that they are missing without first allocating room for them.
    std::string hugeCount = built.bytes;
    putInt32(hugeCount, offsets::kNumOfTags, 2147483647);
    cases.push_back({"2147483647 tags fail without reserving them", "huge.md3", hugeCount,
                     failedWriteLines("huge.md3", "huge.tag"), "huge.tag", ""});

    // The model header is 108 bytes: 50 and 107 bytes fail to load, while exactly 108 loads and
    // fails only when its three tags are sought behind it.
    cases.push_back({"50-byte file", "short.md3", std::string(50, 'x'), failedLoadLines("short.md3"), nullptr, ""});
    cases.push_back(
        {"107-byte file", "almost.md3", built.bytes.substr(0, 107), failedLoadLines("almost.md3"), nullptr, ""});
    cases.push_back({"header alone with its tags cut off", "head.md3", built.bytes.substr(0, 108),
                     failedWriteLines("head.md3", "head.tag"), "head.tag", ""});
    return cases;
}

TEST(Attachgen, SingleModelCases) {
    for (const SingleModelCase& c : singleModelCases()) {
        SCOPED_TRACE(c.title);
        // A fresh folder for each case keeps the file count at the end exact.
        TempFolder folder;
        folder.write(c.modelName, c.bytes);
        ToolRun run = runTool("attachgen", folder.path());
        EXPECT_TRUE(run.exited);
        // The exit code is 0 for the failing cases too; only the console lines tell them apart.
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, c.expectedOut);
        EXPECT_EQ(run.err, "");
        if (c.tagName != nullptr) {
            // A failed ASSERT leaves the whole test, so the cases after this one would not run.
            ASSERT_TRUE(folder.exists(c.tagName));
            EXPECT_EQ(folder.read(c.tagName), c.expectedTags);
        }
        // The model and, where expected, its tag file: this also checks that a null tagName left
        // nothing and that no temporary file stays behind.
        EXPECT_EQ(folder.list().size(), c.tagName != nullptr ? 2u : 1u);
    }
}

TEST(Attachgen, GoodModelBesideShortOneAndDirectory) {
    TempFolder folder;
    ModelShape shape = threeTagsFiveFrames();
    folder.write("a.md3", buildModel(shape).bytes);
    folder.write("b.md3", std::string(50, '\0'));
    // A directory whose name matches is reported as a model that fails to load, not skipped.
    ASSERT_EQ(mkdir(folder.file("x.md3").c_str(), 0755), 0);

    ToolRun run = runTool("attachgen", folder.path(), Streams::Separate, {"ignored", "--arguments"});
    EXPECT_EQ(run.exitCode, 0);
    // The arguments are ignored, as the first line says.
    const std::size_t noteEnd = run.out.find('\n') + 1;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(run.out.rfind("attachgen takes no arguments: ", 0), 0u) << run.out;
    // The note is removed so that only the passes are left to compare. Were there no newline, npos
    // + 1 would wrap to 0 and nothing would be erased.
    run.out.erase(0, noteEnd);
    EXPECT_EQ(
        sortedPasses(run.out, "File Found: "),
        (std::vector<std::string>{okLines("a.md3", "a.tag"), failedLoadLines("b.md3"), failedLoadLines("x.md3")}));
    EXPECT_EQ(folder.read("a.tag"), tagFile(3, 352, firstFrameTags(shape)));
    EXPECT_EQ(folder.list(), (std::vector<std::string>{"a.md3", "a.tag", "b.md3", "x.md3"}));
}

TEST(Attachgen, OverwritesExistingTagFileAndReportsBlockedOutput) {
    TempFolder folder;
    ModelShape shape = threeTagsFiveFrames();
    folder.write("old.md3", buildModel(shape).bytes);
    // Longer than the 352 bytes that replace it, so a write that did not truncate would leave 648
    // old bytes at the end.
    folder.write("old.tag", std::string(1000, 'z'));
    folder.write("blocked.md3", buildModel(shape).bytes);
    // A directory in the tag file's place makes the output impossible to open, whatever the user's
    // permissions.
    ASSERT_EQ(mkdir(folder.file("blocked.tag").c_str(), 0755), 0);

    ToolRun run = runTool("attachgen", folder.path());
    EXPECT_EQ(run.exitCode, 0);
    // Passes are compared sorted, so the order in which the tool meets the files does not matter.
    EXPECT_EQ(
        sortedPasses(run.out, "File Found: "),
        (std::vector<std::string>{failedWriteLines("blocked.md3", "blocked.tag"), okLines("old.md3", "old.tag")}));
    EXPECT_EQ(folder.read("old.tag"), tagFile(3, 352, firstFrameTags(shape)));
}

TEST(Attachgen, SecondRunNeverTakesTagFilesForModels) {
    TempFolder folder;
    folder.write("m.md3", buildModel(threeTagsFiveFrames()).bytes);
    runTool("attachgen", folder.path());
    ToolRun second = runTool("attachgen", folder.path());
    // One pass exactly: had m.tag been taken for a model, a second "File Found" line would follow.
    EXPECT_EQ(second.out, okLines("m.md3", "m.tag"));
}

// A FIFO as a model (under wine a Windows program meets it as a pipe), and a
// disk that fills up: each fails with its line, and a full disk leaves the
// earlier tag file as it was.
TEST(Attachgen, FifoModelFailsWithoutBlockingAndFullDiskIsReported) {
    TempFolder folder;
    ASSERT_EQ(mkfifo(folder.file("pipe.md3").c_str(), 0644), 0);
    folder.write("full.md3", buildModel(threeTagsFiveFrames()).bytes);
    folder.write("full.tag", "earlier");

    // The tag file is 352 bytes long.
    ToolRun run = runTool("attachgen", folder.path(), Streams::Separate, {}, 0, 200);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(sortedPasses(run.out, "File Found: "),
              (std::vector<std::string>{failedWriteLines("full.md3", "full.tag"), failedLoadLines("pipe.md3")}));
    EXPECT_EQ(folder.read("full.tag"), "earlier");
    EXPECT_EQ(folder.list(), (std::vector<std::string>{"full.md3", "full.tag", "pipe.md3"}));
}

// A sparse model of 4,294,967,484 bytes whose 38,347,923 tags at offset 108
// all lie in it: 4,294,967,376 bytes of tags, 80 in a 32-bit size_t. The
// 32-bit program cannot hold them and must say so, leaving an empty tag file,
// as for tags it cannot read; it must never write a file that claims them.
TEST(Attachgen, TagsPast4GiBInA32BitProgram) {
    if (toolWordSize("attachgen") != 32) GTEST_SKIP() << "only a 32-bit program's sizes wrap at 4 GiB";
    constexpr std::int32_t kTags = 38347923;
    std::string header = buildModel(ModelShape()).bytes.substr(0, sizeof(md3::Md3Header));
    putInt32(header, offsets::kNumOfTags, kTags);
    putInt32(header, offsets::kOfsTags, 108);
    TempFolder folder;
    folder.writeAt("huge.md3", 0, header);
    // One byte written at the last position gives the file its full length without storing the
    // gap. The count is widened to 64 bits before the multiplication, whose product does not fit
    // in 32.
    folder.writeAt("huge.md3", 108 + std::int64_t{kTags} * 112 - 1, std::string(1, '\0'));

    ToolRun run = runTool("attachgen", folder.path());
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.out, failedWriteLines("huge.md3", "huge.tag"));
    ASSERT_TRUE(folder.exists("huge.tag"));
    EXPECT_EQ(folder.read("huge.tag"), "");
}

}  // namespace
}  // namespace md3test
