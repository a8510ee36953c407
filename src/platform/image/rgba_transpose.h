// Inside the image layer and for the effect kernels: eight RGBA float pixels turned into four planes
// of eight values and back, as 4 × 4 transposes within the 128-bit halves of four vectors, written
// once for every build (the compiler makes plain loops over interleaved channels into single-lane
// gathers and stores). Exact: only shuffles.
#pragma once

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tx {

// Eight floats side by side (two instructions each where the processor has only 128-bit vectors).
using Floats8 = float __attribute__((vector_size(32)));

// The channels of eight pixels side by side, one vector each.
struct Planes8 {
    Floats8 r, g, b, a;
};

// The 4 × 4 transposes within the halves of v0 … v3: lane k of each half of the result's vector c
// is lane c of that half of vk. Its own inverse. (Vectors go by reference: by value, a 256-bit
// vector would change the plain build's calling convention.)
[[gnu::always_inline]] inline Planes8 transposeHalves(
    const Floats8& v0, const Floats8& v1, const Floats8& v2, const Floats8& v3)
{
    const Floats8 a = __builtin_shufflevector(v0, v1, 0, 8, 1, 9, 4, 12, 5, 13);
    const Floats8 b = __builtin_shufflevector(v0, v1, 2, 10, 3, 11, 6, 14, 7, 15);
    const Floats8 c = __builtin_shufflevector(v2, v3, 0, 8, 1, 9, 4, 12, 5, 13);
    const Floats8 d = __builtin_shufflevector(v2, v3, 2, 10, 3, 11, 6, 14, 7, 15);
    return {__builtin_shufflevector(a, c, 0, 1, 8, 9, 4, 5, 12, 13),
        __builtin_shufflevector(a, c, 2, 3, 10, 11, 6, 7, 14, 15),
        __builtin_shufflevector(b, d, 0, 1, 8, 9, 4, 5, 12, 13),
        __builtin_shufflevector(b, d, 2, 3, 10, 11, 6, 7, 14, 15)};
}

// The eight interleaved pixels from q on as planes, in the order 0, 2, 4, 6, 1, 3, 5, 7 (no
// shuffle across the halves): for work done pixel by pixel, which needs no other order;
// storePixels8Paired puts them back.
[[gnu::always_inline]] inline Planes8 loadPixels8Paired(const float* q)
{
    Floats8 v[4];
    std::memcpy(v, q, sizeof v);
    return transposeHalves(v[0], v[1], v[2], v[3]);
}

[[gnu::always_inline]] inline void storePixels8Paired(const Planes8& p, float* q)
{
    const Planes8 v = transposeHalves(p.r, p.g, p.b, p.a);
    std::memcpy(q, &v, sizeof v);
}

// The eight interleaved pixels from q on as planes, in their order.
[[gnu::always_inline]] inline Planes8 loadPixels8(const float* q)
{
    Floats8 v[4]; // pixels 0 1, 2 3, 4 5, 6 7
    std::memcpy(v, q, sizeof v);
    return transposeHalves(__builtin_shufflevector(v[0], v[2], 0, 1, 2, 3, 8, 9, 10, 11),
        __builtin_shufflevector(v[0], v[2], 4, 5, 6, 7, 12, 13, 14, 15),
        __builtin_shufflevector(v[1], v[3], 0, 1, 2, 3, 8, 9, 10, 11),
        __builtin_shufflevector(v[1], v[3], 4, 5, 6, 7, 12, 13, 14, 15));
}

// Eight pixels from planes in their order, interleaved from q on.
[[gnu::always_inline]] inline void storePixels8(const Planes8& p, float* q)
{
    const Planes8 v = transposeHalves(p.r, p.g, p.b, p.a); // pixels 0 4, 1 5, 2 6, 3 7
    const Floats8 out[4] = {__builtin_shufflevector(v.r, v.g, 0, 1, 2, 3, 8, 9, 10, 11),
        __builtin_shufflevector(v.b, v.a, 0, 1, 2, 3, 8, 9, 10, 11),
        __builtin_shufflevector(v.r, v.g, 4, 5, 6, 7, 12, 13, 14, 15),
        __builtin_shufflevector(v.b, v.a, 4, 5, 6, 7, 12, 13, 14, 15)};
    std::memcpy(q, out, sizeof out);
}

#if defined(__x86_64__)
// The same in the order of the pixels inside the AVX2 halves, whose vectors are the intrinsics'
// __m256 (the same vectors), written with the AVX2 permutes: GCC builds the shuffles of the forms
// above into a longer sequence, which made the halftone screens and the colour chains, whose rows
// go through these, 1.7 times dearer.
[[gnu::target("arch=x86-64-v3")]] inline Planes8 loadPlanes8V3(const float* q)
{
    const __m256 p01 = _mm256_loadu_ps(q), p23 = _mm256_loadu_ps(q + 8);
    const __m256 p45 = _mm256_loadu_ps(q + 16), p67 = _mm256_loadu_ps(q + 24);
    const __m256 p04 = _mm256_permute2f128_ps(p01, p45, 0x20), p15 = _mm256_permute2f128_ps(p01, p45, 0x31);
    const __m256 p26 = _mm256_permute2f128_ps(p23, p67, 0x20), p37 = _mm256_permute2f128_ps(p23, p67, 0x31);
    const __m256 rg01 = _mm256_unpacklo_ps(p04, p15), ba01 = _mm256_unpackhi_ps(p04, p15);
    const __m256 rg23 = _mm256_unpacklo_ps(p26, p37), ba23 = _mm256_unpackhi_ps(p26, p37);
    return {_mm256_shuffle_ps(rg01, rg23, 0x44), _mm256_shuffle_ps(rg01, rg23, 0xEE),
        _mm256_shuffle_ps(ba01, ba23, 0x44), _mm256_shuffle_ps(ba01, ba23, 0xEE)};
}

[[gnu::target("arch=x86-64-v3")]] inline void storePlanes8V3(const Planes8& p, float* q)
{
    const __m256 rg0 = _mm256_unpacklo_ps(p.r, p.g), rg1 = _mm256_unpackhi_ps(p.r, p.g);
    const __m256 ba0 = _mm256_unpacklo_ps(p.b, p.a), ba1 = _mm256_unpackhi_ps(p.b, p.a);
    const __m256 p04 = _mm256_shuffle_ps(rg0, ba0, 0x44), p15 = _mm256_shuffle_ps(rg0, ba0, 0xEE);
    const __m256 p26 = _mm256_shuffle_ps(rg1, ba1, 0x44), p37 = _mm256_shuffle_ps(rg1, ba1, 0xEE);
    _mm256_storeu_ps(q, _mm256_permute2f128_ps(p04, p15, 0x20));
    _mm256_storeu_ps(q + 8, _mm256_permute2f128_ps(p26, p37, 0x20));
    _mm256_storeu_ps(q + 16, _mm256_permute2f128_ps(p04, p15, 0x31));
    _mm256_storeu_ps(q + 24, _mm256_permute2f128_ps(p26, p37, 0x31));
}
#endif

} // namespace tx
