#include "platform/media/yuv_conversion.h"

#include "platform/media/pixel_buffer.h"

#include <algorithm>
#include <cmath>

namespace tx {

namespace {

// Coefficients in 1/16384 for full-range R'G'B' to limited-range Y'CbCr.
struct Coefficients {
    int yr, yg, yb, ur, ug, ub, vr, vg, vb;
};

Coefficients coefficients(YuvMatrix matrix)
{
    const double kr = matrix == YuvMatrix::bt709 ? 0.2126 : 0.299;
    const double kb = matrix == YuvMatrix::bt709 ? 0.0722 : 0.114;
    const double kg = 1 - kr - kb;
    const double luma = 219.0 / 255.0, chroma = 224.0 / 255.0;
    auto q = [](double v) { return int(std::lround(v * 16384)); };
    return {q(kr * luma), q(kg * luma), q(kb * luma), q(-kr / (2 * (1 - kb)) * chroma),
        q(-kg / (2 * (1 - kb)) * chroma), q(0.5 * chroma), q(0.5 * chroma), q(-kg / (2 * (1 - kr)) * chroma),
        q(-kb / (2 * (1 - kr)) * chroma)};
}

// Two picture rows (the same row twice at an odd bottom edge, with no second luma row) into two
// luma rows and one row of each chroma plane. Plain loops the compiler vectorises; inlined into a
// baseline and an AVX2 version, one picked at run time (by hand rather than through an indirect
// function, whose resolver runs before the sanitizers' run-times are ready).
[[gnu::always_inline]] inline void convertRowsBody(const std::uint8_t* __restrict r0,
    const std::uint8_t* __restrict r1, int width, std::uint8_t* __restrict y0, std::uint8_t* __restrict y1,
    std::uint8_t* __restrict u, std::uint8_t* __restrict v, const Coefficients& c)
{
    constexpr int lumaBias = (16 << 14) + (1 << 13);
    for (int x = 0; x < width; ++x)
        y0[x]
            = std::uint8_t((c.yr * r0[4 * x + 2] + c.yg * r0[4 * x + 1] + c.yb * r0[4 * x] + lumaBias) >> 14);
    if (y1)
        for (int x = 0; x < width; ++x)
            y1[x] = std::uint8_t(
                (c.yr * r1[4 * x + 2] + c.yg * r1[4 * x + 1] + c.yb * r1[4 * x] + lumaBias) >> 14);
    // Sums of four pixels: the 2^14 scale and the mean's 1/4 come off together.
    constexpr int chromaBias = (128 << 16) + (1 << 15);
    const int pairs = width / 2;
    for (int x = 0; x < pairs; ++x) {
        const int b = r0[8 * x] + r0[8 * x + 4] + r1[8 * x] + r1[8 * x + 4];
        const int g = r0[8 * x + 1] + r0[8 * x + 5] + r1[8 * x + 1] + r1[8 * x + 5];
        const int r = r0[8 * x + 2] + r0[8 * x + 6] + r1[8 * x + 2] + r1[8 * x + 6];
        u[x] = std::uint8_t((c.ur * r + c.ug * g + c.ub * b + chromaBias) >> 16);
        v[x] = std::uint8_t((c.vr * r + c.vg * g + c.vb * b + chromaBias) >> 16);
    }
    if (width % 2) { // the last column stands for its missing neighbour
        const int x = width - 1;
        const int b = 2 * (r0[4 * x] + r1[4 * x]);
        const int g = 2 * (r0[4 * x + 1] + r1[4 * x + 1]);
        const int r = 2 * (r0[4 * x + 2] + r1[4 * x + 2]);
        u[pairs] = std::uint8_t((c.ur * r + c.ug * g + c.ub * b + chromaBias) >> 16);
        v[pairs] = std::uint8_t((c.vr * r + c.vg * g + c.vb * b + chromaBias) >> 16);
    }
}

using ConvertRows = void (*)(const std::uint8_t*, const std::uint8_t*, int, std::uint8_t*, std::uint8_t*,
    std::uint8_t*, std::uint8_t*, const Coefficients&);

void convertRowsBaseline(const std::uint8_t* r0, const std::uint8_t* r1, int width, std::uint8_t* y0,
    std::uint8_t* y1, std::uint8_t* u, std::uint8_t* v, const Coefficients& c)
{
    convertRowsBody(r0, r1, width, y0, y1, u, v, c);
}

[[gnu::target("avx2")]] void convertRowsAvx2(const std::uint8_t* r0, const std::uint8_t* r1, int width,
    std::uint8_t* y0, std::uint8_t* y1, std::uint8_t* u, std::uint8_t* v, const Coefficients& c)
{
    convertRowsBody(r0, r1, width, y0, y1, u, v, c);
}

} // namespace

void bgraToYuv420(
    const PixelBuffer& src, YuvMatrix matrix, std::uint8_t* const planes[3], const int strides[3])
{
    const Coefficients c = coefficients(matrix);
    static const ConvertRows convertRows
        = __builtin_cpu_supports("avx2") ? convertRowsAvx2 : convertRowsBaseline;
    const int h = src.height();
    for (int y = 0; y < h; y += 2) {
        const int below = std::min(y + 1, h - 1);
        convertRows(src.row(y), src.row(below), src.width(), planes[0] + std::ptrdiff_t(y) * strides[0],
            below > y ? planes[0] + std::ptrdiff_t(below) * strides[0] : nullptr,
            planes[1] + std::ptrdiff_t(y / 2) * strides[1], planes[2] + std::ptrdiff_t(y / 2) * strides[2],
            c);
    }
}

} // namespace tx
