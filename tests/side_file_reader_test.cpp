// The side-file reader: files of both kinds read record for record, every way
// the bytes can fail to be one with its reason, every shortened copy of a
// valid file, every side file the tools' own code writes, and every input
// kept in fuzz/regressions/ under the fuzz target's rules.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sidefile/side_file_reader.h"
#include "testsupport/md3_builder.h"
#include "testsupport/model_catalogue.h"
#include "testsupport/side_file_checks.h"
#include "testsupport/side_files.h"
#include "testsupport/tool_checks.h"

namespace md3test {
namespace {

using md3::Vector3;
using sidefile::ReadError;
using Lines = std::vector<std::string>;

constexpr std::int32_t kMaxInt32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMinInt32 = std::numeric_limits<std::int32_t>::min();

ReadError readBounds(const std::string& bytes, sidefile::BoundsFile& file, std::string* message = nullptr) {
    return sidefile::readBoundsFile(bytes.data(), bytes.size(), file, message);
}

ReadError readTags(const std::string& bytes, sidefile::TagFile& file, std::string* message = nullptr) {
    return sidefile::readTagFile(bytes.data(), bytes.size(), file, message);
}

bool sameBytes(const md3::Md3Tag& a, const md3::Md3Tag& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Three tags: two named as usual, one whose name fills its 64 bytes without
// a NUL (the tools copy such a record unchanged from the model).
std::vector<md3::Md3Tag> threeTags() {
    return {makeTag({"tag_weapon", Vector3(12.5f, 0, 8)}, 0), makeTag({"tag_flag", Vector3(-4, 2.25f, 30)}, 0),
            makeTag({std::string(64, 'T'), Vector3(1, 2, 3)}, 0)};
}

const std::vector<ExpectedBounds> kTwoObjects = {{"hull", Vector3(-16, -8, 0), Vector3(16, 8, 40.5f)},
                                                 {"sail", Vector3(-1, 0, 0), Vector3(1, 1.5f, 30)}};

std::string twoObjectsThreeTags() { return boundsFile(2, 3, kTwoObjects, threeTags()); }
std::string threeTagFile() { return tagFile(3, 352, threeTags()); }

TEST(SideFileReader, ReadsABoundsFileRecordForRecord) {
    const std::string bytes = twoObjectsThreeTags();
    ASSERT_EQ(bytes.size(), 16u + 2 * 88 + 3 * 112);
    sidefile::BoundsFile file;
    ASSERT_EQ(readBounds(bytes, file), ReadError::None);

    EXPECT_EQ(file.header.numOfObjects, 2);
    EXPECT_EQ(file.header.numOfTags, 3);
    ASSERT_EQ(file.objects.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(md3::nameOf(file.objects[i].name), kTwoObjects[i].name);
        EXPECT_EQ(file.objects[i].mins.x, kTwoObjects[i].mins.x);
        EXPECT_EQ(file.objects[i].maxs.z, kTwoObjects[i].maxs.z);
    }
    ASSERT_EQ(file.tags.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(sameBytes(file.tags[i], threeTags()[i])) << i;
    EXPECT_EQ(md3::nameOf(file.tags[2].name), std::string(64, 'T'));
}

TEST(SideFileReader, ReadsATagFileRecordForRecord) {
    sidefile::TagFile file;
    ASSERT_EQ(readTags(threeTagFile(), file), ReadError::None);
    EXPECT_EQ(file.header.numOfTags, 3);
    EXPECT_EQ(file.header.ofsEnd, 352);
    ASSERT_EQ(file.tags.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(sameBytes(file.tags[i], threeTags()[i])) << i;
    EXPECT_EQ(md3::nameOf(file.tags[0].name), "tag_weapon");
}

// Counts of 0 or less: the header keeps them, no records of that kind follow.
// A tag file's ofsEnd is then 16 + 112 × count in 32 bits, not its length.
TEST(SideFileReader, TakesHeadersWithCountsOfZeroOrLess) {
    const ExpectedBounds body{"body", Vector3(-16, -8, 0), Vector3(16, 8, 40.5f)};
    const struct {
        std::int32_t numOfObjects, numOfTags;
        std::vector<ExpectedBounds> objects;
        std::vector<md3::Md3Tag> tags;
    } bounds[] = {{0, 0, {}, {}}, {1, -2, {body}, {}}, {-5, 3, {}, threeTags()}, {kMinInt32, kMinInt32, {}, {}}};
    for (const auto& c : bounds) {
        SCOPED_TRACE(std::to_string(c.numOfObjects) + " objects, " + std::to_string(c.numOfTags) + " tags");
        sidefile::BoundsFile file;
        ASSERT_EQ(readBounds(boundsFile(c.numOfObjects, c.numOfTags, c.objects, c.tags), file), ReadError::None);
        EXPECT_EQ(file.header.numOfObjects, c.numOfObjects);
        EXPECT_EQ(file.header.numOfTags, c.numOfTags);
        EXPECT_EQ(file.objects.size(), c.objects.size());
        EXPECT_EQ(file.tags.size(), c.tags.size());
    }

    // 112 × -2^31 wraps to 0 in 32 bits: ofsEnd 16.
    const struct { std::int32_t numOfTags, ofsEnd; } tags[] = {{0, 16}, {-3, 16 - 336}, {-1, -96}, {kMinInt32, 16}};
    for (const auto& c : tags) {
        SCOPED_TRACE(std::to_string(c.numOfTags) + " tags");
        sidefile::TagFile file;
        ASSERT_EQ(readTags(tagFile(c.numOfTags, c.ofsEnd, {}), file), ReadError::None);
        EXPECT_EQ(file.header.numOfTags, c.numOfTags);
        EXPECT_EQ(file.header.ofsEnd, c.ofsEnd);
        EXPECT_TRUE(file.tags.empty());
    }
}

struct Refused {
    const char* what;
    std::string bytes;
    ReadError reason;
    std::string message;
};

std::string withInt32(std::string bytes, std::size_t offset, std::int32_t value) {
    putInt32(bytes, offset, value);
    return bytes;
}

TEST(SideFileReader, RefusesWhatIsNotABoundsFile) {
    const std::string valid = twoObjectsThreeTags();
    std::string unterminated = valid;
    unterminated.replace(16 + 88, 64, std::string(64, 'n'));
    const std::string negativeWithRecord = boundsFile(-1, 0, {{"body", Vector3(), Vector3()}}, {});

    const Refused cases[] = {
        {"empty", "", ReadError::Empty, "empty file"},
        {"header cut short", valid.substr(0, 15), ReadError::ShortHeader, "15 bytes, too short for the 16-byte header"},
        {"a tag file", threeTagFile(), ReadError::WrongMagic, "magic \"TAG3\", not \"BND3\""},
        {"magic in lower case", "bnd3" + valid.substr(4), ReadError::WrongMagic, "magic \"bnd3\", not \"BND3\""},
        {"magic of raw bytes", std::string("\0\x01\"\xff", 4) + valid.substr(4), ReadError::WrongMagic,
         "magic \"\\x00\\x01\\x22\\xFF\", not \"BND3\""},
        {"version 2", withInt32(valid, 4, 2), ReadError::UnknownVersion, "version 2, not 1"},
        {"version 0", withInt32(valid, 4, 0), ReadError::UnknownVersion, "version 0, not 1"},
        {"one object record too few", withInt32(valid, 8, 3), ReadError::LengthMismatch,
         "numOfObjects 3 and numOfTags 3 call for 616 bytes; the file has 528"},
        {"a byte behind the last tag", valid + '\0', ReadError::LengthMismatch,
         "numOfObjects 2 and numOfTags 3 call for 528 bytes; the file has 529"},
        {"records behind counts of 0", withInt32(withInt32(valid, 8, 0), 12, 0), ReadError::LengthMismatch,
         "numOfObjects 0 and numOfTags 0 call for 16 bytes; the file has 528"},
        {"a record behind a negative count", negativeWithRecord, ReadError::LengthMismatch,
         "numOfObjects -1 and numOfTags 0 call for 16 bytes; the file has 104"},
        {"counts of 2^31 - 1", boundsFile(kMaxInt32, kMaxInt32, {}, {}), ReadError::LengthMismatch,
         "numOfObjects 2147483647 and numOfTags 2147483647 call for 429496729416 bytes; the file has 16"},
        {"an object name without a NUL", unterminated, ReadError::NameWithoutNul,
         "the name of object 2 of 2 has no NUL in its 64 bytes"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        sidefile::BoundsFile file;
        ASSERT_EQ(readBounds(valid, file), ReadError::None);  // a result to be cleared
        std::string message;
        EXPECT_EQ(readBounds(c.bytes, file, &message), c.reason);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(file.header.numOfObjects, 0);
        EXPECT_TRUE(file.objects.empty() && file.tags.empty());
    }
}

TEST(SideFileReader, RefusesWhatIsNotATagFile) {
    const std::string valid = threeTagFile();
    // 112 × 38347923 is 2^32 + 80: the count's ofsEnd wraps to 96, and 96
    // bytes are far too few for its records.
    const std::int32_t wrapping = 38347923;

    const Refused cases[] = {
        {"empty", "", ReadError::Empty, "empty file"},
        {"header cut short", valid.substr(0, 1), ReadError::ShortHeader, "1 bytes, too short for the 16-byte header"},
        {"a bounds file", twoObjectsThreeTags(), ReadError::WrongMagic, "magic \"BND3\", not \"TAG3\""},
        {"version -1", withInt32(valid, 4, -1), ReadError::UnknownVersion, "version -1, not 1"},
        {"ofsEnd one past the end", withInt32(valid, 12, 353), ReadError::OfsEndMismatch,
         "ofsEnd 353, not 16 + 112 * numOfTags 3 = 352"},
        {"ofsEnd the length for a negative count", tagFile(-3, 16, {}), ReadError::OfsEndMismatch,
         "ofsEnd 16, not 16 + 112 * numOfTags -3 = -320"},
        {"ofsEnd without 32-bit wrapping", tagFile(wrapping, 0, {}), ReadError::OfsEndMismatch,
         "ofsEnd 0, not 16 + 112 * numOfTags 38347923 = 96"},
        {"one tag record too few", valid.substr(0, 240), ReadError::LengthMismatch,
         "numOfTags 3 calls for 352 bytes; the file has 240"},
        {"a wrapped ofsEnd that is the length", tagFile(wrapping, 96, {}) + std::string(80, '\0'),
         ReadError::LengthMismatch, "numOfTags 38347923 calls for 4294967392 bytes; the file has 96"},
        // 112 × (2^31 - 1) wraps to -112.
        {"count of 2^31 - 1", tagFile(kMaxInt32, -96, {}), ReadError::LengthMismatch,
         "numOfTags 2147483647 calls for 240518168480 bytes; the file has 16"},
        {"a record behind a count of 0", tagFile(0, 16, threeTags()), ReadError::LengthMismatch,
         "numOfTags 0 calls for 16 bytes; the file has 352"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        sidefile::TagFile file;
        ASSERT_EQ(readTags(valid, file), ReadError::None);
        std::string message;
        EXPECT_EQ(readTags(c.bytes, file, &message), c.reason);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(file.header.numOfTags, 0);
        EXPECT_TRUE(file.tags.empty());
    }
}

// The lengths below `valid`'s at which `read` does not give a shortened copy
// its reason (empty, a cut header, or a length its counts do not call for)
// with a message.
template <typename File, typename Read>
std::vector<std::size_t> lengthsWithoutTheirReason(const std::string& valid, Read read) {
    std::vector<std::size_t> wrong;
    for (std::size_t length = 0; length < valid.size(); ++length) {
        const ReadError reason = length == 0   ? ReadError::Empty
                                 : length < 16 ? ReadError::ShortHeader
                                               : ReadError::LengthMismatch;
        // A copy of its own, so that the sanitizers see any read past it.
        const std::vector<char> copy(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(length));
        File file;
        std::string message;
        if (read(copy.data(), copy.size(), file, &message) != reason || message.empty()) wrong.push_back(length);
    }
    return wrong;
}

TEST(SideFileReader, EveryShortenedCopyHasAReason) {
    EXPECT_EQ(lengthsWithoutTheirReason<sidefile::BoundsFile>(twoObjectsThreeTags(), sidefile::readBoundsFile),
              std::vector<std::size_t>{});
    EXPECT_EQ(lengthsWithoutTheirReason<sidefile::TagFile>(threeTagFile(), sidefile::readTagFile),
              std::vector<std::size_t>{});
}

// The side files the tools' own code leaves for one model: whether each
// writer succeeded, and the bytes of each file it left (a failed tag writer
// may leave an empty one).
struct Written {
    bool bounds = false;
    std::string boundsBytes;
    bool tags = false;
    std::string tagBytes;
};

Written writeSideFiles(const std::string& model) {
    const md3test::ToolResult bounds = md3test::checkBoundsTool(model);
    const md3test::ToolResult tags = md3test::checkTagTool(model);
    return {bounds.accepted, bounds.sideFile, tags.accepted, tags.sideFile};
}

// Whatever the tools write for a model they read to the end, the reader
// takes, with the model's own tag count, under the fuzz target's rules:
// negative counts, names filling their field, tags stored elsewhere. A model
// whose tags run past its end leaves an empty tag file, which the reader calls
// empty.
TEST(SideFileReader, ReadsEverySideFileTheToolsWrite) {
    for (const NamedModel& model : wellFormedModels()) {
        SCOPED_TRACE(model.name);
        const Written written = writeSideFiles(model.bytes);
        const std::int32_t numOfTags = getInt32(model.bytes, offsets::kNumOfTags);
        ASSERT_TRUE(written.bounds);
        std::string message;
        sidefile::BoundsFile bounds;
        EXPECT_EQ(readBounds(written.boundsBytes, bounds, &message), ReadError::None) << message;
        EXPECT_EQ(bounds.header.numOfObjects, getInt32(model.bytes, offsets::kNumOfSurfaces));
        EXPECT_EQ(bounds.header.numOfTags, numOfTags);
        EXPECT_EQ(md3test::checkSideFileReader(written.boundsBytes.data(), written.boundsBytes.size()), Lines{});
        if (written.tags) {
            sidefile::TagFile tags;
            EXPECT_EQ(readTags(written.tagBytes, tags, &message), ReadError::None) << message;
            EXPECT_EQ(tags.header.numOfTags, numOfTags);
            EXPECT_EQ(md3test::checkSideFileReader(written.tagBytes.data(), written.tagBytes.size()), Lines{});
        }
    }

    const std::string headerAlone = buildModel(sampleShip()).bytes.substr(0, sizeof(md3::Md3Header));
    const Written written = writeSideFiles(headerAlone);
    ASSERT_FALSE(written.tags);
    sidefile::TagFile tags;
    EXPECT_EQ(readTags(written.tagBytes, tags), ReadError::Empty);
}

#ifdef MD3TOOLS_REGRESSIONS
// Every input kept there, whatever it was found with: any bytes are input for
// the reader.
TEST(SideFileReader, FuzzRegressionsKeepEveryRule) {
    std::size_t replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(MD3TOOLS_REGRESSIONS)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(md3test::checkSideFileReader(bytes.data(), bytes.size()), Lines{});
        ++replayed;
    }
    EXPECT_GT(replayed, 0u);
}
#endif

}  // namespace
}  // namespace md3test
