// The vignette leaves the blocks of a row that lie wholly within its inner radius as they are and
// darkens those wholly beyond its radius by one factor, without working out their distances: the
// pixels must be those of the vignette's formula at every pixel, over a picture of odd size whose
// rows hold blocks inside, beyond and across the rim.
#include "image_test_support.h"

#include "platform/image/filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tx::test {

namespace {

// 203 × 67 of colours that change from pixel to pixel, a few rows translucent.
Image vignetteChart()
{
    return bgraImage(203, 67, [](int x, int y) {
        const std::uint8_t a = y % 9 == 4 ? 140 : 255;
        const auto part = [a](int v) { return std::uint8_t(v % (a + 1)); };
        return Rgba8 {part(x * 5 + y), part(200 - x + 3 * y), part(x * y + 17), a};
    });
}

// The vignette's formula at the centre of pixel (x, y): the colour times max(1 − k · s, 0), s the
// smooth step of the distance from the inner radius to the outer one (a hard edge at the radius
// when there is no falloff).
Pixel vignetteFormula(const Pixel& p, int x, int y, float cx, float cy, float k, float r, float falloff)
{
    const float inner = r * (1 - falloff);
    const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
    const float d = std::sqrt(dx * dx + dy * dy);
    float u = r > inner ? std::clamp((d - inner) / (r - inner), 0.0f, 1.0f) : (d >= r ? 1.0f : 0.0f);
    u = u * u * (3 - 2 * u);
    const float f = std::max(1 - k * u, 0.0f);
    return {p.r * f, p.g * f, p.b * f, p.a};
}

struct VignetteCase {
    const char* name;
    float cx, cy, k, r, falloff;
};

} // namespace

TEST(VignetteBlocks, EveryPixelFollowsTheFormula)
{
    const Image chart = vignetteChart();
    const PixelRect frame {0, 0, 203, 67};
    const PixelGrid source = renderGrid(chart, frame);
    const VignetteCase cases[] = {
        {"dark rim", 101.3f, 33.7f, 1, 80, 0.6f}, // beyond: factor 0
        {"light rim", 101.3f, 33.7f, 0.4f, 80, 0.6f}, // beyond: factor 0.6
        {"past black", 90, 40, 2.5f, 60, 0.3f},
        {"hard edge", 101.5f, 33.5f, 0.7f, 70, 0}, // no falloff: inside and beyond meet at the radius
        {"wide", 101.3f, 33.7f, 1, 150, 0.6f}, // every block inside or across
        {"off the frame", -40, 90, 0.8f, 120, 0.5f},
        {"brightening", 101.3f, 33.7f, -0.5f, 80, 0.6f},
    };
    for (const VignetteCase& c : cases) {
        const Image out = chart.applyingFilter("CIVignetteEffect",
            {{"inputCenter", ImageVector(c.cx, c.cy)}, {"inputIntensity", double(c.k)},
                {"inputRadius", double(c.r)}, {"inputFalloff", double(c.falloff)}});
        const PixelGrid g = renderGrid(out, frame);
        // The grid's rows run from the top (the highest y) down.
        PixelGrid expected = source;
        for (std::size_t i = 0; i < expected.px.size(); ++i) {
            const int x = frame.x + int(i % std::size_t(frame.width));
            const int y = frame.maxY() - 1 - int(i / std::size_t(frame.width));
            expected.px[i] = vignetteFormula(source.px[i], x, y, c.cx, c.cy, c.k, c.r, c.falloff);
        }
        EXPECT_LT(worstDifference(g, expected), 1e-6f) << c.name;
    }
}

} // namespace tx::test
