#include "md3/vertex_decoding.h"

#include <cstring>

// SSE2 is part of every x86-64 processor and can be asked of 32-bit builds.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define MD3_DECODE_SSE2 1
#include <emmintrin.h>
#endif

// AVX2 and AVX-512 are not: GCC and Clang build those kernels for them alone,
// and each is used only where the processor says it has it. On Windows only
// where the build makes wide values on the stack safe (MD3_WINDOWS_AVX2,
// CMakeLists.txt).
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && (!defined(_WIN32) || defined(MD3_WINDOWS_AVX2))
#define MD3_DECODE_WIDE 1
#include <immintrin.h>
#endif

namespace md3 {
namespace {

// Each kernel decodes a prefix of the records and returns how many it did;
// the scalar loop finishes any rest. `in` is the first record and `to` the
// first value; in place, `in` lies 4 * count bytes past `to`, and every step
// below loads its records before it stores their values and stores nothing
// beyond them, so it never overwrites a record that it has yet to read.

void decodeScalar(const unsigned char* in, std::size_t count, unsigned char* to) {
    for (std::size_t i = 0; i < count; ++i, in += sizeof(Md3Vertex), to += sizeof(Vector3)) {
        Md3Vertex record;
        std::memcpy(&record, in, sizeof record);
        const Vector3 decoded = decodeVertex(record);
        std::memcpy(to, &decoded, sizeof decoded);
    }
}

#ifdef MD3_DECODE_SSE2
// Four records (x y z n, 16 bits each) in two loads; each record widened to
// four int32 with their sign, converted and scaled (both exact, as in
// decodeCoordinate), and the four x y z triples packed, without the n lanes,
// into three stores.
std::size_t decodeSse2(const unsigned char* in, std::size_t count, unsigned char* to) {
    const __m128 scale = _mm_set1_ps(1.0f / 64.0f);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4, in += 4 * sizeof(Md3Vertex), to += 4 * sizeof(Vector3)) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
        const __m128 v0 = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(a, a), 16)), scale);
        const __m128 v1 = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(a, a), 16)), scale);
        const __m128 v2 = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(b, b), 16)), scale);
        const __m128 v3 = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(b, b), 16)), scale);
        // [x0 y0 z0 x1], [y1 z1 x2 y2], [z2 x3 y3 z3]
        const __m128 z0x1 = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(0, 0, 2, 2));
        const __m128 z2x3 = _mm_shuffle_ps(v2, v3, _MM_SHUFFLE(0, 0, 2, 2));
        _mm_storeu_ps(reinterpret_cast<float*>(to), _mm_shuffle_ps(v0, z0x1, _MM_SHUFFLE(2, 0, 1, 0)));
        _mm_storeu_ps(reinterpret_cast<float*>(to + 16), _mm_shuffle_ps(v1, v2, _MM_SHUFFLE(1, 0, 2, 1)));
        _mm_storeu_ps(reinterpret_cast<float*>(to + 32), _mm_shuffle_ps(z2x3, v3, _MM_SHUFFLE(2, 1, 2, 0)));
    }
    return i;
}
#endif

#ifdef MD3_DECODE_WIDE
// Two records widened to eight int32 with their sign, converted and scaled.
__attribute__((target("avx2"))) __m256 decodeTwo(const unsigned char* in) {
    const __m128i two = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    return _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(two)), _mm256_set1_ps(1.0f / 64.0f));
}

// Eight records per step, as four pairs [x y z n x y z n]; the 24 x y z
// values are gathered from them, without the n lanes, into three full
// stores: [r0 r1 x2 y2], [z2 r3 r4 x5], [y5 z5 r6 r7].
__attribute__((target("avx2"))) std::size_t decodeAvx2(const unsigned char* in, std::size_t count, unsigned char* to) {
    const __m256i first = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 0, 1);
    const __m256i secondLow = _mm256_setr_epi32(2, 4, 5, 6, 0, 0, 0, 0);
    const __m256i secondHigh = _mm256_setr_epi32(0, 0, 0, 0, 0, 1, 2, 4);
    const __m256i thirdLow = _mm256_setr_epi32(5, 6, 0, 0, 0, 0, 0, 0);
    const __m256i thirdHigh = _mm256_setr_epi32(0, 0, 0, 1, 2, 4, 5, 6);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8, in += 8 * sizeof(Md3Vertex), to += 8 * sizeof(Vector3)) {
        const __m256 p0 = decodeTwo(in);
        const __m256 p1 = decodeTwo(in + 16);
        const __m256 p2 = decodeTwo(in + 32);
        const __m256 p3 = decodeTwo(in + 48);
        const __m256 o0 =
            _mm256_blend_ps(_mm256_permutevar8x32_ps(p0, first), _mm256_permutevar8x32_ps(p1, first), 0xC0);
        const __m256 o1 =
            _mm256_blend_ps(_mm256_permutevar8x32_ps(p1, secondLow), _mm256_permutevar8x32_ps(p2, secondHigh), 0xF0);
        const __m256 o2 =
            _mm256_blend_ps(_mm256_permutevar8x32_ps(p2, thirdLow), _mm256_permutevar8x32_ps(p3, thirdHigh), 0xFC);
        _mm256_storeu_ps(reinterpret_cast<float*>(to), o0);
        _mm256_storeu_ps(reinterpret_cast<float*>(to + 32), o1);
        _mm256_storeu_ps(reinterpret_cast<float*>(to + 64), o2);
    }
    return i;
}

// Four records widened to sixteen int32 with their sign, converted and
// scaled. The masked forms, with every lane selected, do the same as the
// plain ones; GCC's plain ones start from an undefined register, which its
// own -Wmaybe-uninitialized reports.
__attribute__((target("avx512f"))) __m512 decodeFour(const unsigned char* in) {
    const __m256i four = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    const __m512i wide = _mm512_maskz_cvtepi16_epi32(0xFFFF, four);
    return _mm512_mul_ps(_mm512_maskz_cvtepi32_ps(0xFFFF, wide), _mm512_set1_ps(1.0f / 64.0f));
}

// Sixteen records per step, as four groups of four; each 64-byte store
// takes its 16 x y z values from two neighbouring groups, without the n
// lanes (index 16 and up picks from the second group).
__attribute__((target("avx512f"))) std::size_t decodeAvx512(const unsigned char* in, std::size_t count,
                                                            unsigned char* to) {
    const __m512i first = _mm512_setr_epi32(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 16, 17, 18, 20);
    const __m512i second = _mm512_setr_epi32(5, 6, 8, 9, 10, 12, 13, 14, 16, 17, 18, 20, 21, 22, 24, 25);
    const __m512i third = _mm512_setr_epi32(10, 12, 13, 14, 16, 17, 18, 20, 21, 22, 24, 25, 26, 28, 29, 30);
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16, in += 16 * sizeof(Md3Vertex), to += 16 * sizeof(Vector3)) {
        const __m512 g0 = decodeFour(in);
        const __m512 g1 = decodeFour(in + 32);
        const __m512 g2 = decodeFour(in + 64);
        const __m512 g3 = decodeFour(in + 96);
        const __m512 o0 = _mm512_permutex2var_ps(g0, first, g1);
        const __m512 o1 = _mm512_permutex2var_ps(g1, second, g2);
        const __m512 o2 = _mm512_permutex2var_ps(g2, third, g3);
        _mm512_storeu_ps(to, o0);
        _mm512_storeu_ps(to + 64, o1);
        _mm512_storeu_ps(to + 128, o2);
    }
    return i;
}

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

bool hasAvx512() {
    static const bool has = __builtin_cpu_supports("avx512f");
    return has;
}
#endif

// Decodes a prefix of the records, as each kernel above does.
using Kernel = std::size_t (*)(const unsigned char* in, std::size_t count, unsigned char* to);

// The scalar kernel: it leaves every record to the scalar loop.
std::size_t decodeNoPrefix(const unsigned char*, std::size_t, unsigned char*) { return 0; }

// The function of a kernel, or null when this build or processor lacks it.
Kernel kernelFunction(DecodeKernel kernel) {
    switch (kernel) {
    case DecodeKernel::Scalar:
        return decodeNoPrefix;
#ifdef MD3_DECODE_SSE2
    case DecodeKernel::Sse2:
        return decodeSse2;
#endif
#ifdef MD3_DECODE_WIDE
    case DecodeKernel::Avx2:
        return hasAvx2() ? decodeAvx2 : nullptr;
    case DecodeKernel::Avx512:
        return hasAvx512() ? decodeAvx512 : nullptr;
#endif
    default:
        return nullptr;
    }
}

void decodeInPlace(Kernel kernel, void* block, std::size_t count) {
    auto* to = static_cast<unsigned char*>(block);
    const unsigned char* in = to + count * (sizeof(Vector3) - sizeof(Md3Vertex));
    const std::size_t done = kernel(in, count, to);
    decodeScalar(in + done * sizeof(Md3Vertex), count - done, to + done * sizeof(Vector3));
}

}  // namespace

bool decodeVerticesInPlaceWith(DecodeKernel kernel, void* block, std::size_t count) {
    const Kernel function = kernelFunction(kernel);
    if (function == nullptr) return false;
    decodeInPlace(function, block, count);
    return true;
}

DecodeKernel widestDecodeKernel() {
#ifdef MD3_DECODE_WIDE
    if (hasAvx512()) return DecodeKernel::Avx512;
    if (hasAvx2()) return DecodeKernel::Avx2;
#endif
#ifdef MD3_DECODE_SSE2
    return DecodeKernel::Sse2;
#else
    return DecodeKernel::Scalar;
#endif
}

void decodeVerticesInPlace(void* block, std::size_t count) {
    static const Kernel widest = kernelFunction(widestDecodeKernel());
    decodeInPlace(widest, block, count);
}

}  // namespace md3
