// Vertex decoding: the one-record decoding is the exact quotient, and each
// bulk kernel that this build and processor have gives the same bytes and
// writes nothing outside its output.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "md3/vertex_decoding.h"

namespace md3 {
namespace {

constexpr unsigned char kGuard = 0xCD;

TEST(VertexDecoding, EveryKernelMatchesTheOneRecordDecoding) {
    // Every int16 value in each coordinate, with the n bytes set so that a
    // kernel that let them through would show.
    std::vector<Md3Vertex> records(65536 + 5);
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].x = static_cast<std::int16_t>(static_cast<std::uint16_t>(i));
        records[i].y = static_cast<std::int16_t>(static_cast<std::uint16_t>(i * 7 + 3));
        records[i].z = static_cast<std::int16_t>(static_cast<std::uint16_t>(~i));
        records[i].unused6[0] = 0x7F;
        records[i].unused6[1] = 0xFF;
    }
    // The one-record decoding is the stored value divided by 64, exactly.
    for (int stored = -32768; stored <= 32767; ++stored) {
        ASSERT_EQ(static_cast<float>(stored / 64.0), decodeCoordinate(static_cast<std::int16_t>(stored)));
    }
    std::vector<unsigned char> expected(records.size() * sizeof(Vector3));
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Vector3 v = decodeVertex(records[i]);
        std::memcpy(&expected[i * sizeof(Vector3)], &v, sizeof v);
    }

    // Input and output one byte off alignment, as well as aligned; counts
    // around every kernel's step, so each tail path runs.
    std::vector<unsigned char> input(records.size() * sizeof(Md3Vertex) + 1);
    const struct {
        DecodeKernel kernel;
        const char* name;
    } kernels[] = {{DecodeKernel::Scalar, "scalar"}, {DecodeKernel::Sse2, "SSE2"}, {DecodeKernel::Avx2, "AVX2"}};
    const std::size_t counts[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 16, 17, records.size()};
    int ran = 0;
    bool sse2Ran = false, avx2Ran = false;
    for (const auto& k : kernels) {
        for (std::size_t offset = 0; offset < 2; ++offset) {
            std::memcpy(&input[offset], records.data(), records.size() * sizeof(Md3Vertex));
            for (std::size_t count : counts) {
                SCOPED_TRACE(std::string(k.name) + ", offset " + std::to_string(offset) + ", count " +
                             std::to_string(count));
                const std::size_t bytes = count * sizeof(Vector3);
                std::vector<unsigned char> output(offset + bytes + 64, kGuard);
                if (!decodeVerticesWith(k.kernel, &input[offset], count, &output[offset])) break;
                ++ran;
                sse2Ran = sse2Ran || k.kernel == DecodeKernel::Sse2;
                avx2Ran = avx2Ran || k.kernel == DecodeKernel::Avx2;
                ASSERT_EQ(0, std::memcmp(&output[offset], expected.data(), bytes));
                for (std::size_t i = 0; i < output.size(); ++i) {
                    if (i < offset || i >= offset + bytes) {
                        ASSERT_EQ(kGuard, output[i]) << "byte " << i;
                    }
                }
            }
        }
    }
    EXPECT_GE(ran, 2 * static_cast<int>(sizeof counts / sizeof counts[0]));  // at least the scalar kernel
    // The wide kernels are there in every build for x86 that can have them:
    // SSE2 where the build targets it (x86-64, and the 32-bit programs, which
    // are built for it), AVX2 with GCC or Clang, where the processor has it.
#ifdef __SSE2__
    EXPECT_TRUE(sse2Ran) << "this build lacks the SSE2 kernel";
#else
    (void)sse2Ran;
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    if (__builtin_cpu_supports("avx2")) {
        EXPECT_TRUE(avx2Ran) << "this build lacks the AVX2 kernel, though the processor has AVX2";
    }
#else
    (void)avx2Ran;
#endif

    // The kernel that the loader uses agrees too.
    std::vector<unsigned char> output(expected.size());
    decodeVertices(records.data(), records.size(), output.data());
    EXPECT_EQ(output, expected);
}

}  // namespace
}  // namespace md3
