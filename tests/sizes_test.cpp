// The size arithmetic of model files: counts and offsets from a header form
// positions and sizes without overflow, in 64 bits, and a size is taken into
// this program's size_t only when one array of it can hold that many bytes.
// Runs in every build, the 32-bit Windows one included.
#include <cstddef>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "md3/records.h"
#include "md3/sizes.h"

namespace md3test {
namespace {

constexpr std::int64_t kMaxInt64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int32_t kMaxInt32 = std::numeric_limits<std::int32_t>::max();
constexpr bool k32Bit = sizeof(std::size_t) == 4;

TEST(Sizes, BlockSizesInMemoryNeverWrap) {
    const struct {
        const char* title;
        std::int64_t records;
        std::int64_t recordSize;
        bool fits;
        std::uint64_t bytes;
    } cases[] = {
        {"nothing", 0, md3::kTagSize, true, 0},
        {"one tag", 1, md3::kTagSize, true, 112},
        // 38,347,923 × 112 is 4,294,967,376: 80 in a 32-bit size_t.
        {"tags whose bytes wrap in 32 bits", 38347923, md3::kTagSize, !k32Bit, 4294967376u},
        {"just under 2 GiB", (std::int64_t{1} << 31) / 8 - 1, 8, true, (std::uint64_t{1} << 31) - 8},
        {"2 GiB", (std::int64_t{1} << 31) / 8, 8, !k32Bit, std::uint64_t{1} << 31},
        {"2^31 - 1 frames by 2^31 - 1 vertices", std::int64_t{kMaxInt32} * kMaxInt32, md3::kVertexSize, false, 0},
        {"a negative count", -1, md3::kTagSize, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        std::size_t bytes = 12345;
        EXPECT_EQ(md3::bytesInMemory(c.records, c.recordSize, bytes), c.fits);
        EXPECT_EQ(bytes, c.fits ? static_cast<std::size_t>(c.bytes) : std::size_t{12345});
    }
}

TEST(Sizes, PositionsAndBlocksInA64BitFile) {
    // Counts of 0 or less are empty blocks; products of two counts fit.
    EXPECT_EQ(md3::recordsOf(-5), 0);
    EXPECT_EQ(md3::recordsOf(kMaxInt32, kMaxInt32), std::int64_t{kMaxInt32} * kMaxInt32);
    EXPECT_EQ(md3::recordsOf(kMaxInt32, -1), 0);

    // A block's end saturates where it would pass every position.
    EXPECT_EQ(md3::blockEnd(108, 3, md3::kTagSize), 108 + 336);
    EXPECT_EQ(md3::blockEnd(108, md3::recordsOf(kMaxInt32, kMaxInt32), md3::kTagSize), kMaxInt64);

    // Blocks against a file past 4 GiB, checked without adding.
    const std::int64_t file = (std::int64_t{1} << 32) + 188;
    EXPECT_TRUE(md3::blockFits(108, 38347923, md3::kTagSize, file));
    EXPECT_FALSE(md3::blockFits(108, 38347924, md3::kTagSize, file));
    EXPECT_FALSE(md3::blockFits(file + 1, 1, md3::kTagSize, file));
    EXPECT_FALSE(md3::blockFits(-1, 1, md3::kTagSize, file));
    EXPECT_TRUE(md3::blockFits(-1, 0, md3::kTagSize, file));
    EXPECT_FALSE(md3::blockFits(0, kMaxInt64, md3::kTagSize, file));

    // The format's own 32-bit sums wrap, as the tag file's ofsEnd does.
    EXPECT_EQ(md3::wrapAdd(16, md3::wrapMul(112, 38347923)), 96);
    EXPECT_EQ(md3::wrapAdd(kMaxInt32, 1), std::numeric_limits<std::int32_t>::min());
}

}  // namespace
}  // namespace md3test
