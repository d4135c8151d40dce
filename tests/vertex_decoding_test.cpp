// Vertex decoding: the one-record decoding is the exact quotient, and each
// bulk kernel that this build and processor have gives the same bytes in
// place and writes nothing outside its block.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "md3/vertex_decoding.h"

namespace md3 {
namespace {

constexpr unsigned char kGuard = 0xCD;

// The kernels that this build and this processor must have, found out apart
// from the code under test, so that a kernel which wrongly declines is a
// failure and not a skipped case.
std::vector<DecodeKernel> kernelsThatMustRun() {
    std::vector<DecodeKernel> kernels = {DecodeKernel::Scalar};
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
    kernels.push_back(DecodeKernel::Sse2);
#endif
// The wide kernels: on Windows where the build makes them safe (CMakeLists.txt).
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && (!defined(_WIN32) || defined(MD3_WINDOWS_AVX2))
    if (__builtin_cpu_supports("avx2")) kernels.push_back(DecodeKernel::Avx2);
    if (__builtin_cpu_supports("avx512f")) kernels.push_back(DecodeKernel::Avx512);
#endif
    return kernels;
}

const char* kernelName(DecodeKernel kernel) {
    switch (kernel) {
    case DecodeKernel::Scalar:
        return "scalar";
    case DecodeKernel::Sse2:
        return "SSE2";
    case DecodeKernel::Avx2:
        return "AVX2";
    case DecodeKernel::Avx512:
        return "AVX-512";
    }
    return "?";
}

TEST(VertexDecoding, EveryKernelMatchesTheOneRecordDecodingInPlace) {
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

    // Blocks one byte off alignment, as well as aligned; counts around every
    // kernel's step, so each tail path runs, and one of every record.
    const std::size_t counts[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, records.size()};
    for (DecodeKernel kernel : kernelsThatMustRun()) {
        for (std::size_t offset = 0; offset < 2; ++offset) {
            for (std::size_t count : counts) {
                SCOPED_TRACE(std::string(kernelName(kernel)) + ", offset " + std::to_string(offset) + ", count " +
                             std::to_string(count));
                const std::size_t bytes = count * sizeof(Vector3);
                std::vector<unsigned char> block(offset + bytes + 64, kGuard);
                std::memcpy(&block[offset + count * 4], records.data(), count * sizeof(Md3Vertex));
                ASSERT_TRUE(decodeVerticesInPlaceWith(kernel, &block[offset], count));
                ASSERT_EQ(0, std::memcmp(&block[offset], expected.data(), bytes));
                for (std::size_t i = 0; i < block.size(); ++i) {
                    if (i < offset || i >= offset + bytes) {
                        ASSERT_EQ(kGuard, block[i]) << "byte " << i;
                    }
                }
            }
        }
    }

    // The loader's entry point uses the widest kernel there is, and agrees.
    EXPECT_EQ(kernelsThatMustRun().back(), widestDecodeKernel());
    std::vector<unsigned char> block(expected.size());
    std::memcpy(&block[records.size() * 4], records.data(), records.size() * sizeof(Md3Vertex));
    decodeVerticesInPlace(block.data(), records.size());
    EXPECT_EQ(block, expected);
}

}  // namespace
}  // namespace md3
