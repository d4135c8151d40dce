#include "md3/vertex_decoding.h"

#include <cstring>

// SSE2 is part of every x86-64 processor and can be asked of 32-bit builds.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define MD3_DECODE_SSE2 1
#include <emmintrin.h>
#endif

namespace md3 {

void decodeVertices(const void* records, std::size_t count, void* out) {
    const auto* in = static_cast<const unsigned char*>(records);
    auto* to = static_cast<unsigned char*>(out);
    std::size_t i = 0;
#ifdef MD3_DECODE_SSE2
    // Four records (x y z n, 16 bits each) in two loads; each record widened
    // to four int32 with their sign, converted and scaled (both exact), and
    // the four x y z triples packed, without the n lanes, into three stores.
    const __m128 scale = _mm_set1_ps(1.0f / 64.0f);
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
#endif
    for (; i < count; ++i, in += sizeof(Md3Vertex), to += sizeof(Vector3)) {
        Md3Vertex record;
        std::memcpy(&record, in, sizeof record);
        const Vector3 decoded = decodeVertex(record);
        std::memcpy(to, &decoded, sizeof decoded);
    }
}

}  // namespace md3
