// The effect kernels' hand-written vector halves at every level this run takes (see
// tests/platform/image/kernel_levels.h): each kernel rendered n pixels wide for lengths that leave
// every remainder, every tile of it computed between guard bytes, against the plain loop to float
// rounding (kernels_v3.h: the halves give their plain loops' values to float rounding, and the
// samplers' and stages' own builds fuse their multiply-adds).
#include "platform/image/kernel_levels.h"

#include "effect_test_support.h"

#include "effects/engines.h"
#include "effects/kernels.h"
#include "effects/retouch_kernels.h"
#include "platform/image/filter.h"
#include "platform/image/general_kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace tx::test::levels {
namespace {

// Working values that are no picture's bytes (noise through a colour change): the kernels read
// them as they are, not from bytes.
Image effectInput(int width, int height)
{
    const Image noise
        = Filter::apply("CIRandomGenerator", {}).cropped(ImageRect {0, 0, double(width), double(height)});
    return Filter::apply("CIColorControls", {{"inputImage", noise}, {"inputSaturation", 1.2}});
}

// A kernel's own reach around the area it draws.
GeneralKernel::RoiFunction grownBy(double dx, double dy)
{
    return [dx, dy](int, const ImageRect& r) { return r.insetBy(-dx, -dy); };
}

const std::vector<KernelCase>& effectKernels()
{
    static const std::vector<KernelCase> kernels = {
        {"scanlines", "scanlineRow",
            [](std::mt19937&, int n) {
                const Image in = effectInput(n, 4);
                return renderedRun(
                    K::scanlines()->apply(in.extent(), {in}, {3.0, 0.4}), {0, 0, n, 4}, kFusedSums);
            }},
        // The colour stages' blocks eight pixels at a time, to float rounding.
        {"split tone", "splitToneBlock",
            [](std::mt19937&, int n) {
                const Image in = effectInput(n, 3);
                const std::vector<ImageVector> args {
                    ImageVector(0.2, 0.4, 0.9), ImageVector(0.9, 0.6, 0.2), 0.8, 0.1};
                return renderedRun(K::splitTone()->apply(in.extent(), {in}, args), {0, 0, n, 3}, kFusedSums);
            }},
        {"selective colour", "selectiveBlock",
            [](std::mt19937&, int n) {
                const Image in = effectInput(n, 3);
                return renderedRun(
                    K::selective()->apply(in.extent(), {in}, {200.0, 40.0}), {0, 0, n, 3}, kFusedSums);
            }},
        {"chroma bleed", "chromaBleedRow",
            [](std::mt19937&, int n) {
                const Image in = effectInput(n + 20, 3).clampedToExtent();
                const ImageRect area {0, 0, double(n), 3};
                return renderedRun(
                    K::chromaBleed()->apply(area, grownBy(20, 0), {in}, {6.5}), {0, 0, n, 3}, kFusedSums);
            }},
        {"rgb split", "splitChannelsRow",
            [](std::mt19937&, int n) {
                const Image in = effectInput(n + 20, 12).clampedToExtent();
                const ImageRect area {0, 0, double(n), 3};
                return renderedRun(
                    K::rgbSplit()->apply(area, grownBy(10, 10), {in}, {7.3, 0.6}), {0, 0, n, 3}, kFusedSums);
            }},
        // The tape's noise added onto the lined picture (no wear: no tear), and film grain over the
        // picture, each through its engine.
        {"vhs noise", "addNoiseRow",
            [](std::mt19937& rng, int n) {
                const Image in = randomPicture(rng, n, 4, true).image;
                return renderedRun(
                    renderEngine("vhs", in, {{"amt", 0.0}}, 0.4, {double(n), 4}), {0, 0, n, 4}, kFusedSums);
            }},
        {"film grain", "grainOverRowV3",
            [](std::mt19937& rng, int n) {
                const Image in = randomPicture(rng, n, 4, false).image;
                return renderedRun(
                    renderEngine("grain", in, {{"amt", 0.6}, {"size", 0.5}}, 0.2, {double(n), 4}),
                    {0, 0, n, 4}, kFusedSums);
            }},
        // The skin smoothing on a half-size copy: a pixel that stands apart from it (a dark dot on
        // smooth skin, a few to a run of eight) takes the full taps, in rows of as many vectors as
        // the radius needs.
        {"skin smoothing", "pixelTapSumsV3",
            [](std::mt19937& rng, int n) {
                const double radius
                    = std::vector<double> {6, 8, 10, 13, 17, 21, 25, 29, 34, 40}[std::size_t(n) % 10];
                const int reach = KA::smoothingReach(radius);
                const int w = n + 2 * reach, h = 4 + 2 * reach, phase = int(rng() % 11);
                const Image s = bgraImage(w, h, [phase](int x, int y) {
                    if ((x + phase) % 11 == 3 && y % 3 == 1)
                        return Rgba8 {40, 30, 30, 255};
                    return Rgba8 {
                        std::uint8_t(200 + x % 7), std::uint8_t(150 + y % 5), std::uint8_t(130), 255};
                });
                const Image in
                    = s.transformed(AffineTransform::translation(-reach, -reach)).clampedToExtent();
                const Image m = Image::color({1, 1, 1, 1})
                                    .cropped(ImageRect {0, 0, double(n), 4}.insetBy(-reach, -reach));
                const ImageRect area {0, 0, double(n), 4};
                return renderedRun(KA::smoothed(in, m, area, radius, 0.12), {0, 0, n, 4}, kFusedSums);
            }},
    };
    return kernels;
}

TEST(EffectKernelLevels, KernelsMatchThePlainLoop)
{
    std::mt19937 rng(31);
    for (const KernelCase& c : effectKernels())
        for (const int n : kLengths)
            checkAtEveryLevel(c, rng, n);
}

} // namespace
} // namespace tx::test::levels
