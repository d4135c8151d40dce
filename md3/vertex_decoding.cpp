#include "md3/vertex_decoding.h"

#include <cstring>

// SSE2 is part of every x86-64 processor and can be asked of 32-bit builds.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define MD3_DECODE_SSE2 1
#include <emmintrin.h>
#endif

// AVX2 is not: GCC and Clang build that kernel for it alone, and it is used
// only where the processor says it has it. On Windows only where the build
// makes 256-bit values on the stack safe (MD3_WINDOWS_AVX2, CMakeLists.txt).
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && \
    (!defined(_WIN32) || defined(MD3_WINDOWS_AVX2))
#define MD3_DECODE_AVX2 1
#include <immintrin.h>
#endif

namespace md3 {
namespace {

// Each kernel decodes a prefix of the records and returns how many it did;
// the scalar loop finishes any rest.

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

#ifdef MD3_DECODE_AVX2
// Two records per step: their eight int16 widened to int32, converted and
// scaled, the six x y z lanes moved to the front and stored as 32 bytes, of
// which the last 8 are junk that the next step's store overwrites. The loop
// stops while a whole store still fits within the 12 bytes per record of the
// output, and leaves the last records to the scalar loop.
__attribute__((target("avx2"))) std::size_t decodeAvx2(const unsigned char* in, std::size_t count,
                                                        unsigned char* to) {
    const __m256 scale = _mm256_set1_ps(1.0f / 64.0f);
    const __m256i pack = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
    std::size_t i = 0;
    for (; i + 3 <= count; i += 2, in += 2 * sizeof(Md3Vertex), to += 2 * sizeof(Vector3)) {
        const __m128i two = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m256 v = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(two)), scale);
        _mm256_storeu_ps(reinterpret_cast<float*>(to), _mm256_permutevar8x32_ps(v, pack));
    }
    return i;
}

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

}  // namespace

bool decodeVerticesWith(DecodeKernel kernel, const void* records, std::size_t count, void* out) {
    const auto* in = static_cast<const unsigned char*>(records);
    auto* to = static_cast<unsigned char*>(out);
    std::size_t done = 0;
    switch (kernel) {
    case DecodeKernel::Scalar:
        break;
    case DecodeKernel::Sse2:
#ifdef MD3_DECODE_SSE2
        done = decodeSse2(in, count, to);
        break;
#else
        return false;
#endif
    case DecodeKernel::Avx2:
#ifdef MD3_DECODE_AVX2
        if (!hasAvx2()) return false;
        done = decodeAvx2(in, count, to);
        break;
#else
        return false;
#endif
    }
    decodeScalar(in + done * sizeof(Md3Vertex), count - done, to + done * sizeof(Vector3));
    return true;
}

void decodeVertices(const void* records, std::size_t count, void* out) {
    if (decodeVerticesWith(DecodeKernel::Avx2, records, count, out)) return;
    if (decodeVerticesWith(DecodeKernel::Sse2, records, count, out)) return;
    decodeVerticesWith(DecodeKernel::Scalar, records, count, out);
}

}  // namespace md3
