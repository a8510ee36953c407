// Inside the image layer: conversions between 8-bit BGRA and working float RGBA for runs of
// pixels, the two ends of every render. SSE2 (the x86-64 baseline) where available, AVX2 where the
// processor has it; every path gives the same bytes and floats as the scalar one.
#pragma once

#include "platform/image/cpu_pick.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tx {

#if defined(__x86_64__)
// The AVX2 halves of the two conversions: each converts the longest whole run it can and returns
// how many pixels that was, the caller finishing the rest.
// Four BGRA pixels from s as RGBA floats, two to a vector, each byte to exactly byte / 255.
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline void bgraFourToFloatsV3(
    const std::uint8_t* s, __m256 out[2])
{
    // B G R A → R G B A within every pixel, before widening.
    const __m128i order = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    const __m256 k255 = _mm256_set1_ps(255.0f), inv = _mm256_set1_ps(1.0f / 255.0f);
    const __m128i px = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), order);
    const __m256 v[2] = {_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(px)),
        _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(px, 8)))};
    for (int k = 0; k < 2; ++k) {
        // byte / 255 exactly: the product with the reciprocal, corrected by its remainder (one FMA
        // step gives the correctly rounded quotient for every byte).
        const __m256 q = _mm256_mul_ps(v[k], inv);
        out[k] = _mm256_fmadd_ps(_mm256_fnmadd_ps(q, k255, v[k]), inv, q);
    }
}

[[gnu::target("arch=x86-64-v3")]] inline int bgraToFloatsV3(const std::uint8_t* s, float* o, int n)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m256 v[2];
        bgraFourToFloatsV3(s + 4 * i, v);
        _mm256_storeu_ps(o + 4 * i, v[0]);
        _mm256_storeu_ps(o + 4 * i + 8, v[1]);
    }
    return i;
}

[[gnu::target("arch=x86-64-v3")]] inline int floatsToBgraV3(const float* s, std::uint8_t* o, int n)
{
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f), k255 = _mm256_set1_ps(255.0f),
                 half = _mm256_set1_ps(0.5f);
    // The packs below work within 128-bit halves and leave pixels 0 2 4 6 | 1 3 5 7.
    const __m256i unshuffle = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i q[4];
        for (int k = 0; k < 4; ++k) {
            __m256 v = _mm256_loadu_ps(s + 4 * i + 8 * k);
            v = _mm256_permute_ps(v, _MM_SHUFFLE(3, 0, 1, 2)); // R G B A → B G R A
            v = _mm256_min_ps(_mm256_max_ps(v, zero), one); // NaN → 0, as in the SSE2 path
            v = _mm256_min_ps(v, _mm256_permute_ps(v, _MM_SHUFFLE(3, 3, 3, 3)));
            __m256 scaled = _mm256_mul_ps(v, k255);
            // Kept a product of its own: fused with the addition it would round differently from
            // the other paths at the halfway points.
            asm("" : "+x"(scaled));
            q[k] = _mm256_cvttps_epi32(_mm256_add_ps(scaled, half));
        }
        const __m256i b = _mm256_packus_epi16(_mm256_packs_epi32(q[0], q[1]), _mm256_packs_epi32(q[2], q[3]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 4 * i), _mm256_permutevar8x32_epi32(b, unshuffle));
    }
    return i;
}

[[gnu::target("arch=x86-64-v3")]] inline int bgraToPlanesV3(
    const std::uint8_t* s, float* r, float* g, float* b, float* a, int n)
{
    const __m256 k255 = _mm256_set1_ps(255.0f), inv = _mm256_set1_ps(1.0f / 255.0f);
    const __m256i low = _mm256_set1_epi32(0xff);
    float* const planes[4] = {b, g, r, a}; // in the order of the bytes
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i));
        for (int c = 0; c < 4; ++c) {
            const __m256i bytes
                = c == 3 ? _mm256_srli_epi32(px, 24) : _mm256_and_si256(_mm256_srli_epi32(px, 8 * c), low);
            const __m256 v = _mm256_cvtepi32_ps(bytes);
            // byte / 255 exactly, as in bgraToFloatsV3.
            const __m256 q = _mm256_mul_ps(v, inv);
            _mm256_storeu_ps(planes[c] + i, _mm256_fmadd_ps(_mm256_fnmadd_ps(q, k255, v), inv, q));
        }
    }
    return i;
}
#endif

// n pixels of premultiplied BGRA bytes to four planes of floats, r, g, b and a (each exactly byte /
// 255, the values bgraToFloats gives): a picture read straight into a colour chain's blocks.
inline void bgraToPlanes(const std::uint8_t* s, float* r, float* g, float* b, float* a, int n)
{
    int i = 0;
#if defined(__x86_64__)
    if (hasX86_64V3())
        i = bgraToPlanesV3(s, r, g, b, a, n);
#endif
    for (; i < n; ++i) {
        const std::uint8_t* p = s + std::ptrdiff_t(i) * 4;
        r[i] = float(p[2]) / 255.0f;
        g[i] = float(p[1]) / 255.0f;
        b[i] = float(p[0]) / 255.0f;
        a[i] = float(p[3]) / 255.0f;
    }
}

// n pixels of premultiplied BGRA bytes to RGBA floats in 0…1 (each exactly byte / 255).
inline void bgraToFloats(const std::uint8_t* s, float* o, int n)
{
    int i = 0;
#if defined(__x86_64__)
    if (hasX86_64V3()) {
        i = bgraToFloatsV3(s, o, n);
        s += 4 * i;
        o += 4 * i;
    }
#endif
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
#if defined(__x86_64__)
    if (hasX86_64V3())
        i = floatsToBgraV3(s, o, n);
    s += 4 * i;
    o += 4 * i;
#endif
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
