// Md3TagSource's own contract: open, writeTagFile and close in every order.
#include <gtest/gtest.h>

#include "attachgen/md3_tag_source.h"
#include "tests/temp_folder.h"
#include "testsupport/md3_builder.h"
#include "testsupport/side_files.h"

namespace md3test {
namespace {

// The shape has two tags in each of two frames, so a built model stores four tag records. The
// sizes expected below count only one frame's worth.
ModelShape twoTagsTwoFrames() {
    ModelShape shape;
    shape.frames = 2;
    shape.tags = {{"tag_a", md3::Vector3(1, 2, 3)}, {"tag_b", md3::Vector3(-1, -2, -3)}};
    return shape;
}

TEST(Md3TagSource, OpenReadsTheHeaderAndRefusesASecondModel) {
    TempFolder folder;
    folder.write("one.md3", buildModel(twoTagsTwoFrames()).bytes);
    folder.write("two.md3", buildModel(ModelShape{}).bytes);

    attachgen::Md3TagSource source;
    ASSERT_TRUE(source.open(folder.file("one.md3")));
    EXPECT_EQ(source.currentHeader().numOfTags, 2);
    // The tags follow the 108-byte header and two 56-byte frame records, which puts them at byte
    // 220.
    EXPECT_EQ(source.currentHeader().ofsTags, 108 + 2 * 56);

    // The first model stays open: its tags are still written.
    EXPECT_FALSE(source.open(folder.file("two.md3")));
    ASSERT_TRUE(source.writeTagFile(folder.file("one.tag")));
    // writeTagFile moves to the tags each time, so it can run twice.
    ASSERT_TRUE(source.writeTagFile(folder.file("again.tag")));
    EXPECT_EQ(folder.read("one.tag"), folder.read("again.tag"));
    // 16 bytes come before the records, then two tags of 112 bytes each: 240 in all. Tags of both
    // frames would have made it 464.
    EXPECT_EQ(folder.read("one.tag").size(), 16u + 2 * 112);

    // A second close with nothing open must do no harm. After it a write fails without creating a
    // file, and the same object can open another model.
    source.close();
    source.close();
    EXPECT_FALSE(source.writeTagFile(folder.file("closed.tag")));
    EXPECT_FALSE(folder.exists("closed.tag"));
    EXPECT_TRUE(source.open(folder.file("two.md3")));
}

TEST(Md3TagSource, ShortOrMissingModelFailsToOpenAndCloseRecovers) {
    TempFolder folder;
    // One byte less than the 108-byte header, so the file exists but its header can't be read
    // whole.
    folder.write("short.md3", std::string(107, 'I'));
    folder.write("good.md3", buildModel(twoTagsTwoFrames()).bytes);

    attachgen::Md3TagSource source;
    EXPECT_FALSE(source.open(folder.file("missing.md3")));
    EXPECT_FALSE(source.writeTagFile(folder.file("missing.tag")));

    EXPECT_FALSE(source.open(folder.file("short.md3")));
    // The short model is still open until close.
    EXPECT_FALSE(source.open(folder.file("good.md3")));
    // A failed header read still occupies the source, unlike a missing file, so only close lets
    // the good model in.
    source.close();
    EXPECT_TRUE(source.open(folder.file("good.md3")));
    EXPECT_FALSE(folder.exists("missing.tag"));
}

TEST(Md3TagSource, UnreadableTagsTruncateAnExistingTagFileToZero) {
    TempFolder folder;
    std::string bytes = buildModel(twoTagsTwoFrames()).bytes;
    // 100 tags of 112 bytes would need 11200 bytes. Open still succeeds, so the shortage first
    // shows in writeTagFile, which has emptied the old file by then.
    putInt32(bytes, offsets::kNumOfTags, 100);  // far more than the file holds
    folder.write("m.md3", bytes);
    folder.write("m.tag", "previous contents");

    attachgen::Md3TagSource source;
    ASSERT_TRUE(source.open(folder.file("m.md3")));
    EXPECT_FALSE(source.writeTagFile(folder.file("m.tag")));
    EXPECT_EQ(folder.read("m.tag"), "");
}

// Reading a model already in memory gives what the tag file written from the
// model's file holds, in each of the three outcomes.
TEST(Md3TagSource, ContentFromMemoryIsWhatTheFileGets) {
    using Content = attachgen::Md3TagSource::TagFileContent;
    const std::string good = buildModel(twoTagsTwoFrames()).bytes;
    std::string cut = good;
    putInt32(cut, offsets::kNumOfTags, 100);
    std::string negative = good;
    // A negative offset ends earlier than a count that is too large: no tag file is created, where
    // the cut model leaves one of zero bytes.
    putInt32(negative, offsets::kOfsTags, -4);
    const struct {
        const char* title;
        std::string model;
        Content content;
    } cases[] = {{"whole", good, Content::Whole}, {"cut", cut, Content::Empty}, {"negative", negative, Content::None}};

    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        TempFolder folder;
        folder.write("m.md3", c.model);
        attachgen::Md3TagSource fromFile;
        ASSERT_TRUE(fromFile.open(folder.file("m.md3")));
        // Only Whole counts as success. Empty and None both return false and are told apart below
        // by whether the file exists.
        EXPECT_EQ(fromFile.writeTagFile(folder.file("m.tag")), c.content == Content::Whole);

        attachgen::Md3TagSource fromMemory;
        ASSERT_TRUE(fromMemory.openBytes(c.model.data(), c.model.size()));
        // The vector starts with three stale bytes, so the Empty case also proves that
        // tagFileContent clears what it was given.
        std::vector<unsigned char> bytes{1, 2, 3};
        EXPECT_EQ(fromMemory.tagFileContent(bytes), c.content);
        EXPECT_EQ(folder.exists("m.tag"), c.content != Content::None);
        if (c.content != Content::None) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), folder.read("m.tag"));
        }
    }
}

}  // namespace
}  // namespace md3test
