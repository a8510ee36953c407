// Inside the image layer: eight RGBA float pixels turned into four planes of eight values and back,
// as 4 × 8 transposes in registers, for processors with AVX2 (the compiler makes plain loops over
// interleaved channels into single-lane gathers and stores).
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

namespace tx {

// The channels of eight pixels side by side, one vector each.
struct Planes8 {
    __m256 r, g, b, a;
};

// The eight interleaved pixels from q on, as planes.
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

// Eight pixels from planes, interleaved from q on.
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

} // namespace tx
#endif
