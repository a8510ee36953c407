// The 4:2:0 rows at every level this run takes (see kernel_levels.h): each step's AVX2 half beside
// its plain loop on the same random inputs, its outputs between guard bytes, for the same samples
// (yuv420_rows.h: every path gives the same samples).
#include "kernel_levels.h"

#include "platform/image/placement_sampler.h"
#include "platform/image/yuv420_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace tx::test::levels {
namespace {

// A row's outputs: its luma bytes and its two rows of full-resolution chroma (16-bit samples), then
// a byte for the answer of a form that gives one.
std::vector<std::size_t> yuvRowSizes(int n)
{
    return {std::size_t(n), std::size_t(n) * 2, std::size_t(n) * 2, 1};
}

YuvRowOut yuvRowOut(Guarded& o)
{
    return {o.row(0), o.as<std::int16_t>(1), o.as<std::int16_t>(2)};
}

// Working values beyond 0 … 1 and colour above alpha now and then, and a NaN.
std::shared_ptr<std::vector<float>> hostilePixels(std::mt19937& rng, int n)
{
    auto px = std::make_shared<std::vector<float>>(randomPixels(rng, std::size_t(n)));
    for (std::size_t i = 2; i < px->size(); i += 17)
        (*px)[i] = (*px)[i] * 1.4f - 0.1f;
    if (px->size() > 9)
        (*px)[9] = std::numeric_limits<float>::quiet_NaN();
    return px;
}

// Chroma samples in Q7 about the middle as the passes hand them on: a full-resolution row's within
// ±128 code values, a half row's to its top (kHalfTop) and a little below −128, where the filter's
// negative lobes dip.
std::shared_ptr<std::vector<std::int16_t>> chromaSamples(std::mt19937& rng, std::size_t n, int least)
{
    std::uniform_int_distribution<int> q7(least, 16383);
    auto s = std::make_shared<std::vector<std::int16_t>>(n);
    for (auto& v : *s)
        v = std::int16_t(q7(rng));
    return s;
}

const std::vector<KernelCase>& yuvKernels()
{
    static const std::vector<KernelCase> kernels = {
        {"bgraToYuvRow", "bgraToYuvRowV3",
            [](std::mt19937& rng, int n) {
                auto in = std::make_shared<std::vector<std::uint8_t>>(randomBytes(rng, std::size_t(n) * 4));
                KernelRun k {Unit::Bytes, 0, 0, 0, [in, n](Guarded& o) {
                                 bgraToYuvRow(
                                     in->data(), n, YuvCoefficients::of(YuvMatrix::bt709), yuvRowOut(o));
                                 o.row(3)[0] = 0;
                             }};
                k.sizes = yuvRowSizes(n);
                return k;
            }},
        {"floatsToYuvRow", "floatsToYuvRowV3",
            [](std::mt19937& rng, int n) {
                auto in = hostilePixels(rng, n);
                KernelRun k {Unit::Bytes, 0, 0, 0, [in, n](Guarded& o) {
                                 o.row(3)[0] = floatsToYuvRow(
                                     in->data(), n, YuvCoefficients::of(YuvMatrix::bt601), yuvRowOut(o));
                             }};
                k.sizes = yuvRowSizes(n);
                return k;
            }},
        {"planesToYuvRow", "planesToYuvRowV3",
            [](std::mt19937& rng, int n) {
                auto in = hostilePixels(rng, n);
                auto planes = std::make_shared<std::vector<float>>(in->size());
                for (std::size_t i = 0; i < std::size_t(n); ++i)
                    for (std::size_t c = 0; c < 4; ++c)
                        (*planes)[c * std::size_t(n) + i] = (*in)[i * 4 + c];
                KernelRun k {Unit::Bytes, 0, 0, 0, [planes, n](Guarded& o) {
                                 const float* p = planes->data();
                                 o.row(3)[0] = planesToYuvRow(p, p + n, p + 2 * n, p + 3 * n, n,
                                     YuvCoefficients::of(YuvMatrix::bt709), yuvRowOut(o));
                             }};
                k.sizes = yuvRowSizes(n);
                return k;
            }},
        // A decoded picture's row read back from an even and from an odd first pixel (which shares
        // its chroma sample with the pixel before it), limited and full range.
        {"yuvToPlanesRow", "yuvToPlanesRowV3",
            [](std::mt19937& rng, int n) {
                const int x = n % 2, w = n + x + 1, cw = (w + 1) / 2;
                auto y = std::make_shared<std::vector<std::uint8_t>>(randomBytes(rng, std::size_t(w) * 2));
                auto uv = std::make_shared<std::vector<std::uint8_t>>(randomBytes(rng, std::size_t(cw) * 2));
                return KernelRun {Unit::Floats, 0, 4, std::size_t(n) * 4, [y, uv, x, w, cw, n](Guarded& o) {
                                      const std::uint8_t* data[3] = {y->data(), uv->data(), uv->data() + cw};
                                      const int stride[3] = {w, cw, cw};
                                      const YuvSource s
                                          = yuvSource(data, stride, w, 2, YuvMatrix::bt709, n % 3 == 0);
                                      yuvToPlanesRow(s, x, 1, n, o.as<float>(0), o.as<float>(1),
                                          o.as<float>(2), o.as<float>(3));
                                  }};
            }},
        // A decoded picture placed into a longer row (enlarged by 1.4 from a fraction of a pixel
        // in, its edges repeated): rows of the picture resampled across, two of them mixed down.
        {"PlacedSamples", "placeAcrossV3",
            [](std::mt19937& rng, int n) {
                const int w = n * 5 / 7 + 2, h = 6, cw = (w + 1) / 2;
                auto y = std::make_shared<std::vector<std::uint8_t>>(randomBytes(rng, std::size_t(w) * h));
                auto uv = std::make_shared<std::vector<std::uint8_t>>(randomBytes(rng, std::size_t(cw) * 6));
                return KernelRun {
                    Unit::Floats, 1e-6, 4, std::size_t(n) * 4, [y, uv, w, cw, n](Guarded& o) {
                        const std::uint8_t* data[3] = {y->data(), uv->data(), uv->data() + cw * 3};
                        const int stride[3] = {w, cw, cw};
                        const YuvSource s = yuvSource(data, stride, w, h, YuvMatrix::bt709, false);
                        const PlacedSamples placed(s, true, {1 / 1.4, 0, 0, 1 / 1.4, 0.3, 0.2}, 0, n);
                        PlacedSamples::Rows rows(placed);
                        rows.select(3);
                        float* const c[4] = {o.as<float>(0), o.as<float>(1), o.as<float>(2), o.as<float>(3)};
                        rows.mix(c, 0, n);
                    }};
            }},
        // Chroma filtered down: across a full-resolution row (read three samples before it and
        // four past its end), then down eight half rows.
        {"halveChromaAcross", "halveAcrossV3",
            [](std::mt19937& rng, int n) {
                auto f = chromaSamples(rng, std::size_t(2 * n + 8), -16384);
                return KernelRun {Unit::Words, 0, 1, std::size_t(n) * 2,
                    [f, n](Guarded& o) { halveChromaAcross(f->data() + 3, n, o.as<std::int16_t>(0)); }};
            }},
        {"halveChromaDown", "halveDownV3",
            [](std::mt19937& rng, int n) {
                auto half = chromaSamples(rng, std::size_t(n) * 8, -17500);
                return KernelRun {Unit::Bytes, 0, 1, std::size_t(n), [half, n](Guarded& o) {
                                      const std::int16_t* rows[8];
                                      for (int k = 0; k < 8; ++k)
                                          rows[k] = half->data() + std::ptrdiff_t(k) * n;
                                      halveChromaDown(rows, n, o.row(0));
                                  }};
            }},
    };
    return kernels;
}

TEST(KernelLevels, Yuv420RowsGiveThePlainLoopsSamples)
{
    std::mt19937 rng(2020);
    for (const KernelCase& c : yuvKernels())
        for (const int n : kLengths)
            checkAtEveryLevel(c, rng, n);
}

} // namespace
} // namespace tx::test::levels
