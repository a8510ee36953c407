// The glitch and film kernels' row functions against their formulas evaluated pixel by pixel (a
// general kernel without a row function samples each pixel on its own), over a clamped picture
// wider than a tile, with offsets that reach past its edges.
#include "effects/kernels.h"
#include "platform/image/image_test_support.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace tx::test {

namespace {
const PixelRect kArea {0, 0, 300, 40};

Image picture()
{
    return bgraImage(300, 40, [](int x, int y) {
        return Rgba8 {std::uint8_t((x * 5) % 256), std::uint8_t((y * 11 + x) % 256),
            std::uint8_t((x * y) % 251), std::uint8_t(x % 7 == 0 ? 180 : 255)};
    });
}

float arg(std::span<const ImageVector> a, std::size_t i)
{
    return float(a[i].x());
}

Pixel splitAt(std::span<const KernelSampler> in, ImagePoint pos, std::span<const ImageVector> a)
{
    const double amt = arg(a, 0), ang = arg(a, 1);
    const double dx = std::cos(ang) * amt, dy = std::sin(ang) * amt;
    const Pixel c = in[0].sample(pos.x, pos.y);
    return {in[0].sample(pos.x + dx, pos.y + dy).r, c.g, in[0].sample(pos.x - dx, pos.y - dy).b, c.a};
}

Pixel blockAt(std::span<const KernelSampler> in, ImagePoint pos, std::span<const ImageVector> a)
{
    const float t = arg(a, 0), amt = arg(a, 1), bs = arg(a, 2);
    const float row = std::floor(float(pos.y) / bs);
    const float n = [](float v) { return v - std::floor(v); }(
                        std::sin(row * 12.9898f + std::floor(t * 12) * 78.233f) * 43758.5453f);
    const float off = n > 1 - amt * 0.6f ? (n - 0.5f) * amt * 260 : 0.0f;
    const float q = [](float v) { return v - std::floor(v); }(
                        std::sin(row * 3.17f + std::floor(t * 8) * 11.1f) * 9431.7f);
    const Pixel c = in[0].sample(pos.x + off, pos.y);
    return q > 1 - amt * 0.15f ? Pixel {c.g, c.b, c.r, c.a} : c;
}

Pixel bleedAt(std::span<const KernelSampler> in, ImagePoint pos, std::span<const ImageVector> a)
{
    const double amt = arg(a, 0);
    const Pixel c = in[0].sample(pos.x, pos.y), l1 = in[0].sample(pos.x - amt, pos.y),
                l2 = in[0].sample(pos.x - 2 * amt, pos.y);
    const float avg[3] = {(l1.r + l2.r) * 0.5f, (l1.g + l2.g) * 0.5f, (l1.b + l2.b) * 0.5f};
    const float luma = c.r * 0.299f + c.g * 0.587f + c.b * 0.114f;
    const float ca = avg[0] * 0.299f + avg[1] * 0.587f + avg[2] * 0.114f;
    float o[3];
    for (int k = 0; k < 3; ++k)
        o[k] = std::clamp(luma + (avg[k] - ca) * 1.15f, 0.0f, 1.0f);
    return {o[0], o[1], o[2], c.a};
}

struct Case {
    const char* name;
    const GeneralKernel* (*kernel)();
    GeneralKernel::Function formula;
    std::vector<ImageVector> args;
    double reach;
};

class GeneralRows : public testing::TestWithParam<Case> { };

TEST_P(GeneralRows, MatchTheFormulaPixelByPixel)
{
    const Case& c = GetParam();
    const Image in = picture().clampedToExtent();
    const auto roi = [r = c.reach](int, const ImageRect& d) { return d.insetBy(-r, -r); };
    ASSERT_NE(c.kernel(), nullptr);
    const Image got = c.kernel()->apply(kArea.toImageRect(), roi, {in}, c.args);
    const Image want = GeneralKernel(c.formula).apply(kArea.toImageRect(), roi, {in}, c.args);
    const PixelGrid g = renderGrid(got, kArea), w = renderGrid(want, kArea);
    float worst = 0;
    for (std::size_t i = 0; i < g.px.size(); ++i)
        worst = std::max({worst, std::abs(g.px[i].r - w.px[i].r), std::abs(g.px[i].g - w.px[i].g),
            std::abs(g.px[i].b - w.px[i].b), std::abs(g.px[i].a - w.px[i].a)});
    EXPECT_LT(worst, 1e-6) << c.name;
}

INSTANTIATE_TEST_SUITE_P(All, GeneralRows,
    testing::Values(Case {"SplitSlanted", K::rgbSplit, splitAt, {7.3, 0.6}, 10},
        Case {"SplitWide", K::rgbSplit, splitAt, {30.0, 0.0}, 33},
        Case {"SplitWhole", K::rgbSplit, splitAt, {4.0, 3.14159265358979 / 2}, 7},
        Case {"BlocksTorn", K::blocks, blockAt, {1.3, 0.7, 5.0}, blockReach(0.7)},
        Case {"BlocksFull", K::blocks, blockAt, {2.0, 1.0, 3.0}, blockReach(1.0)},
        Case {"BleedWorn", K::chromaBleed, bleedAt, {7.5}, 17},
        Case {"BleedWhole", K::chromaBleed, bleedAt, {3.0}, 8}),
    [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// The split and the tear in one pass give the pixels of the split's picture, clamped to its
// extent, torn by the blocks kernel: on a picture of odd width, with whole and fractional shifts
// either way and tears that reach well past both edges.
TEST(GlitchKernels, SplitBlocksMatchTheSplitThenTheTear)
{
    const PixelRect area {0, 0, 301, 40};
    const Image in = bgraImage(301, 40, [](int x, int y) {
        return Rgba8 {std::uint8_t((x * 5) % 256), std::uint8_t((y * 11 + x) % 256),
            std::uint8_t((x * y) % 251), std::uint8_t(x % 7 == 0 ? 180 : 255)};
    });
    const ImageRect e = in.extent();
    const auto grown = [](double dx, double dy) {
        return [dx, dy](int, const ImageRect& r) { return r.insetBy(-dx, -dy); };
    };
    struct Shift {
        double d, t, amt, bs;
    };
    for (const Shift& c : {Shift {30, 1.5, 1.0, 18}, Shift {7.3, 0.7, 0.8, 5}, Shift {-12, 2.0, 0.6, 3},
             Shift {0.25, 0.2, 1.0, 7}}) {
        const Image split = K::rgbSplit()->apply(
            e, grown(std::abs(c.d) + 2, std::abs(c.d) + 2), {in.clampedToExtent()}, {c.d, 0.0});
        const Image want = K::blocks()->apply(
            e, grown(blockReach(c.amt), 2), {split.clampedToExtent()}, {c.t, c.amt, c.bs});
        const Image got = K::splitBlocks()->apply(e, grown(blockReach(c.amt) + std::abs(c.d), 0),
            {in.clampedToExtent()}, {c.d, c.t, c.amt, c.bs, 0.0, 301.0});
        const PixelGrid g = renderGrid(got, area), w = renderGrid(want, area), s = renderGrid(split, area);
        int torn = 0;
        for (std::size_t i = 0; i < g.px.size(); ++i) {
            ASSERT_NEAR(g.px[i].r, w.px[i].r, 1e-6) << c.d << " at " << i;
            ASSERT_NEAR(g.px[i].g, w.px[i].g, 1e-6) << c.d << " at " << i;
            ASSERT_NEAR(g.px[i].b, w.px[i].b, 1e-6) << c.d << " at " << i;
            ASSERT_NEAR(g.px[i].a, w.px[i].a, 1e-6) << c.d << " at " << i;
            torn += !(g.px[i] == s.px[i]);
        }
        EXPECT_GT(torn, 0) << c.d;
    }
}

// Scanlines darken a whole row by one factor: the formula per pixel, row after row.
TEST(GlitchKernels, ScanlinesMatchTheFormulaPixelByPixel)
{
    const Image in = picture();
    const Image got = K::scanlines()->apply(in.extent(), {in}, {4.5, 0.6});
    const PixelGrid g = renderGrid(got, kArea), s = renderGrid(in, kArea);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 300; x += 37) {
            const float m = 1 - 0.6f * (0.5f + 0.5f * std::sin(float(y + 0.5) * 6.2831853f / 4.5f));
            const Pixel p = s.at(x, y), o = g.at(x, y);
            ASSERT_EQ(o.r, p.r * m);
            ASSERT_EQ(o.g, p.g * m);
            ASSERT_EQ(o.b, p.b * m);
            ASSERT_EQ(o.a, p.a);
        }
}

// Scratches and dust hash each column once for a tile's rows and each 2 × 2 block once for its two
// rows, keeping them from row to row: the same picture as the formula per pixel, with scratches and
// specks in it, early in a clip and minutes into it, and at no amount in the same frame right after
// a large one (an amount far past the control's, marking many columns): none of the hashes kept
// then are the ones to draw.
TEST(FilmKernels, ScratchesMatchTheFormulaPixelByPixel)
{
    const auto fract = [](float v) { return v - std::floor(v); };
    const ColorKernel formula([&](std::span<const Pixel> in, ImagePoint pos, std::span<const ImageVector> a) {
        const float t = arg(a, 0), amt = arg(a, 1);
        const float x = float(pos.x), y = float(pos.y);
        const float col = std::floor(x / 3), fr = std::floor(t * 18);
        const float n = fract(std::sin(col * 91.17f + fr * 12.73f) * 43758.5453f);
        const float line = n > 1 - amt * 0.02f ? 1.0f : 0.0f;
        const float seed = std::floor(x / 2) * 12.9898f + std::floor(y / 2) * 78.233f;
        const float dust = fract(std::sin(seed + fr) * 43758.5453f) > 1 - amt * 0.0015f ? 1.0f : 0.0f;
        const Pixel& s = in[0];
        float c[3] = {s.r, s.g, s.b};
        for (float& v : c) {
            v = v + (0.92f * s.a - v) * (line * 0.55f);
            v = v + (0.05f * s.a - v) * dust;
        }
        return Pixel {c[0], c[1], c[2], s.a};
    });
    const Image in = picture();
    const PixelGrid plain = renderGrid(in, kArea);
    for (const auto& [t, amt] : {std::pair {0.4, 20.0}, std::pair {0.4, 0.0}, std::pair {317.25, 1.0}}) {
        const std::vector<ImageVector> args {t, amt, 300.0};
        const PixelGrid g = renderGrid(K::scratches()->apply(in.extent(), {in}, args), kArea);
        const PixelGrid w = renderGrid(formula.apply(in.extent(), {in}, args), kArea);
        int changed = 0;
        for (std::size_t i = 0; i < g.px.size(); ++i) {
            ASSERT_EQ(g.px[i], w.px[i]) << t << " at " << i;
            changed += !(g.px[i] == plain.px[i]);
        }
        EXPECT_EQ(changed > 0, amt > 0) << t << " " << amt;
    }
}

} // namespace

} // namespace tx::test
