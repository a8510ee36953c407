// Inside the image layer: conversions between 8-bit BGRA and working float RGBA for runs of
// pixels, the two ends of every render. SSE2 (the x86-64 baseline) where available.
#pragma once

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tx {

// n pixels of premultiplied BGRA bytes to RGBA floats in 0…1 (each exactly byte / 255).
inline void bgraToFloats(const std::uint8_t* s, float* o, int n)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128 k255 = _mm_set1_ps(255.0f);
    for (; i + 4 <= n; i += 4, s += 16, o += 16) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i lo = _mm_unpacklo_epi8(px, zero), hi = _mm_unpackhi_epi8(px, zero);
        const __m128i q[4] = {_mm_unpacklo_epi16(lo, zero), _mm_unpackhi_epi16(lo, zero),
            _mm_unpacklo_epi16(hi, zero), _mm_unpackhi_epi16(hi, zero)};
        for (int k = 0; k < 4; ++k) {
            __m128 v = _mm_div_ps(_mm_cvtepi32_ps(q[k]), k255);
            v = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 1, 2)); // B G R A → R G B A
            _mm_storeu_ps(o + 4 * k, v);
        }
    }
#endif
    for (; i < n; ++i, s += 4, o += 4) {
        o[0] = float(s[2]) / 255.0f;
        o[1] = float(s[1]) / 255.0f;
        o[2] = float(s[0]) / 255.0f;
        o[3] = float(s[3]) / 255.0f;
    }
}

// n pixels of RGBA floats to BGRA bytes: clamped to 0…1 (NaN to 0), colour then clamped to alpha
// so that the bytes are valid premultiplied values (unclamped steps such as a brightened or added
// half-transparent pixel can leave colour above alpha, which un-premultiplying would overflow),
// rounded to the nearest step.
inline void floatsToBgra(const float* s, std::uint8_t* o, int n)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), k255 = _mm_set1_ps(255.0f),
                 half = _mm_set1_ps(0.5f);
    for (; i + 4 <= n; i += 4, s += 16, o += 16) {
        __m128i q[4];
        for (int k = 0; k < 4; ++k) {
            __m128 v = _mm_loadu_ps(s + 4 * k);
            v = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 1, 2)); // R G B A → B G R A
            // max with the constant second first: a NaN lane becomes 0 (MAXPS returns its second
            // operand when either is NaN), as in the scalar path.
            v = _mm_min_ps(_mm_max_ps(v, zero), one);
            v = _mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)));
            q[k] = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, k255), half));
        }
        const __m128i w = _mm_packus_epi16(_mm_packs_epi32(q[0], q[1]), _mm_packs_epi32(q[2], q[3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), w);
    }
#endif
    for (; i < n; ++i, s += 4, o += 4) {
        const int order[4] = {2, 1, 0, 3};
        const float a = std::max(0.0f, std::min(s[3], 1.0f));
        for (int c = 0; c < 4; ++c) {
            const float v = std::max(0.0f, std::min(s[order[c]], a));
            o[c] = std::uint8_t(int(v * 255.0f + 0.5f));
        }
    }
}

} // namespace tx
