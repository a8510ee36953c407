#include "effects/kernels.h"
#include "platform/image/image_test_support.h"
#include "support/scoped_switch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tx::test {

namespace {
// One pixel of colour (r, g, b, a) premultiplied, run through a colour kernel.
Pixel through(const ColorKernel* k, Pixel s, std::vector<ImageVector> args, ImagePoint at = {0.5, 0.5})
{
    const ImageRect r {std::floor(at.x), std::floor(at.y), 1, 1};
    const Image px = Image::color({s.r, s.g, s.b, s.a}).cropped(r);
    return pixelAt(k->apply(r, {px}, std::move(args)), int(r.x), int(r.y));
}
} // namespace

struct KeyCase {
    const char* name;
    Pixel in;
    float alpha;
};

class ChromaKey : public testing::TestWithParam<KeyCase> { };

TEST_P(ChromaKey, KeysTheHueAndSparesWeakColours)
{
    const KeyCase c = GetParam();
    const Pixel o = through(K::chromaKey(), c.in, {120.0, 0.1, 0.1, 0.0});
    EXPECT_NEAR(o.a, c.alpha, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Colours, ChromaKey,
    testing::Values(KeyCase {"pureGreen", {0, 1, 0, 1}, 0}, KeyCase {"pureRed", {1, 0, 0, 1}, 1},
        KeyCase {"darkGreen", {0, 0.05f, 0, 1}, 1}, KeyCase {"grey", {0.5f, 0.5f, 0.5f, 1}, 1}),
    [](const testing::TestParamInfo<KeyCase>& i) { return i.param.name; });

TEST(Kernels, ChromaKeyRemovesGreenSpillFromWhatItKeeps)
{
    const Pixel o = through(K::chromaKey(), {0.5f, 0.9f, 0.2f, 1}, {120.0, 0.1, 0.1, 1.0});
    EXPECT_NEAR(o.g / o.a, 0.5f, 1e-4);
}

TEST(Kernels, LumaKeyWithEqualEndsKeepsASmoothEdge)
{
    // lo = hi = 0.5: the edge is 0.001 wide, so luma 0.5005 is half keyed.
    const float l = 0.5005f;
    const Pixel o = through(K::lumaKey(), {l, l, l, 1}, {0.5, 0.5});
    EXPECT_NEAR(o.a, 0.5f, 0.01f);
    EXPECT_EQ(through(K::lumaKey(), {0.4f, 0.4f, 0.4f, 1}, {0.5, 0.5}).a, 0);
    EXPECT_EQ(through(K::lumaKey(), {0.6f, 0.6f, 0.6f, 1}, {0.5, 0.5}).a, 1);
}

TEST(Kernels, PosterizeHardSplitsAtTheThresholdAndKeepsTransparency)
{
    EXPECT_EQ(through(K::posterizeHard(), {0.6f, 0.6f, 0.6f, 1}, {0.5}), (Pixel {1, 1, 1, 1}));
    EXPECT_EQ(through(K::posterizeHard(), {0.4f, 0.4f, 0.4f, 1}, {0.5}), (Pixel {0, 0, 0, 1}));
    EXPECT_EQ(through(K::posterizeHard(), {0, 0, 0, 0}, {0.5}), (Pixel {0, 0, 0, 0}));
}

TEST(Kernels, LetterboxPaintsExactlyTheBarRows)
{
    const ImageRect frame {0, 0, 4, 20};
    const Image red = Image::color({1, 0, 0, 1}).cropped(frame);
    const PixelGrid g = renderGrid(K::letterbox()->apply(frame, {red}, {20.0, 3.0}), {0, 0, 4, 20});
    for (int y = 0; y < 20; ++y) {
        const bool bar = y + 0.5 < 3 || y + 0.5 > 17;
        EXPECT_EQ(g.at(1, y), bar ? (Pixel {0, 0, 0, 1}) : (Pixel {1, 0, 0, 1})) << "row " << y;
    }
}

TEST(Kernels, ColourGradingIdentities)
{
    const Pixel s {0.3f, 0.6f, 0.9f, 1};
    const Pixel lgg
        = through(K::liftGammaGain(), s, {ImageVector(0, 0, 0), ImageVector(1, 1, 1), ImageVector(1, 1, 1)});
    EXPECT_NEAR(lgg.r, s.r, 1e-6);
    EXPECT_NEAR(lgg.g, s.g, 1e-6);
    EXPECT_NEAR(lgg.b, s.b, 1e-6);
    // A gamma of 0 is taken as 0.01: c^(1/0.01) of 0.6 is practically 0.
    EXPECT_LT(
        through(K::liftGammaGain(), s, {ImageVector(0, 0, 0), ImageVector(0, 0, 0), ImageVector(1, 1, 1)}).g,
        1e-6);
    const Pixel split
        = through(K::splitTone(), s, {ImageVector(0.2, 0.3, 0.9), ImageVector(0.9, 0.6, 0.1), 0.0, 0.0});
    EXPECT_EQ(split, s);
    const Pixel grey
        = through(K::splitTone(), s, {ImageVector(0.5, 0.5, 0.5), ImageVector(0.5, 0.5, 0.5), 1.0, 0.0});
    EXPECT_EQ(grey, s);
    EXPECT_EQ(through(K::scanlines(), s, {4.0, 0.0}), s);
    // At the sine's peak (row centre 1.5, spacing 6: y · 2π / spacing = π / 2) strength 1 gives black.
    EXPECT_NEAR(through(K::scanlines(), s, {6.0, 1.0}, {0.5, 1.5}).r, 0, 1e-6);
}

TEST(Kernels, SelectiveKeepsTheHueAndGreysTheRest)
{
    EXPECT_EQ(through(K::selective(), {1, 0, 0, 1}, {0.0, 25.0}), (Pixel {1, 0, 0, 1}));
    const Pixel g = through(K::selective(), {0, 1, 0, 1}, {0.0, 25.0});
    EXPECT_NEAR(g.r, 0.7152f, 1e-5);
    EXPECT_NEAR(g.b, 0.7152f, 1e-5);
}

// The selective colour written out per pixel: hue of the premultiplied colour (0 for spreads up to
// 1e-5), its distance to the kept hue around the circle, a smooth step over 25 degrees past the
// width, and the colour mixed from its Rec. 709 grey by what is kept.
Pixel selectiveFormula(const Pixel& s, float hue, float width)
{
    const float mx = std::max({s.r, s.g, s.b}), d = mx - std::min({s.r, s.g, s.b});
    float h = 0;
    if (d > 0.00001f) {
        if (mx == s.r) {
            const float q = (s.g - s.b) / d;
            h = q - 6 * std::floor(q / 6);
        } else if (mx == s.g)
            h = (s.b - s.r) / d + 2;
        else
            h = (s.r - s.g) / d + 4;
        h *= 60;
        if (h < 0)
            h += 360;
    }
    const float apart = std::abs(h - hue), dist = std::min(apart, 360 - apart);
    const float u = std::clamp((dist - width) / 25, 0.0f, 1.0f);
    const float keep = 1 - u * u * (3 - 2 * u);
    const float l = 0.2126f * s.r + 0.7152f * s.g + 0.0722f * s.b;
    return {l + (s.r - l) * keep, l + (s.g - l) * keep, l + (s.b - l) * keep, s.a};
}

// A picture of every hue at several saturations, greys, channels that tie and partial alpha, an odd
// number of pixels wide, so that the whole vectors of a row and the pixels after them are all met.
TEST(Kernels, SelectiveMatchesItsFormulaOverEveryHue)
{
    const Image in = bgraImage(45, 7, [](int x, int y) {
        const std::uint8_t a = std::uint8_t(255 - 30 * (y % 3));
        const int v = a * (x * 37 % 256) / 255, w = a * ((x * 11 + y * 53) % 256) / 255;
        const int t = x % 5 == 0 ? v : a * (y * 40 % 256) / 255; // every fifth pixel a tie
        switch (y % 4) {
        case 0:
            return Rgba8 {std::uint8_t(v), std::uint8_t(w), std::uint8_t(t), a};
        case 1:
            return Rgba8 {std::uint8_t(t), std::uint8_t(v), std::uint8_t(w), a};
        case 2:
            return Rgba8 {std::uint8_t(w), std::uint8_t(t), std::uint8_t(v), a};
        default:
            return Rgba8 {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), a}; // greys
        }
    });
    const PixelRect r {0, 0, 45, 7};
    const PixelGrid src = renderGrid(in, r);
    for (const auto& [hue, width] : {std::pair {0.0f, 25.0f}, {200.0f, 5.0f}, {350.0f, 90.0f}}) {
        const PixelGrid got = renderGrid(K::selective()->apply(in.extent(), {in}, {hue, width}), r);
        for (std::size_t i = 0; i < got.px.size(); ++i) {
            const Pixel want = selectiveFormula(src.px[i], hue, width);
            ASSERT_NEAR(got.px[i].r, want.r, 2e-6) << hue << " at " << i;
            ASSERT_NEAR(got.px[i].g, want.g, 2e-6) << hue << " at " << i;
            ASSERT_NEAR(got.px[i].b, want.b, 2e-6) << hue << " at " << i;
            ASSERT_EQ(got.px[i].a, want.a) << hue << " at " << i;
        }
    }
}

// The split tone written out per pixel: the tint mixed from shadow to highlight by the smooth step of
// the Rec. 709 brightness plus balance, its offset from grey times amount and alpha added to the
// colour, each channel clamped to 0 … alpha.
Pixel splitToneFormula(const Pixel& s, const float sh[3], const float hi[3], float amount, float balance)
{
    const float l = 0.2126f * s.r + 0.7152f * s.g + 0.0722f * s.b;
    const float u = std::clamp(l + balance, 0.0f, 1.0f), step = u * u * (3 - 2 * u);
    const float in[3] = {s.r, s.g, s.b};
    float out[3];
    for (int c = 0; c < 3; ++c)
        out[c] = std::clamp(in[c] + (sh[c] + (hi[c] - sh[c]) * step - 0.5f) * amount * s.a, 0.0f, s.a);
    return {out[0], out[1], out[2], s.a};
}

// Over an odd number of pixels of every brightness, partly translucent and some clear, so that the
// whole vectors of a block and the pixels after them are all met; balances that hold the step at
// each end as well as between.
TEST(Kernels, SplitToneMatchesItsFormula)
{
    const Image in = bgraImage(77, 5, [](int x, int y) {
        const std::uint8_t a = y == 4 ? 0 : std::uint8_t(255 - 60 * (y % 3));
        const auto part = [a](int v) { return std::uint8_t(a * (v % 256) / 255); };
        return Rgba8 {part(x * 3 + y * 29), part(x * 7 + 11), part(250 - x * 3 + y), a};
    });
    const PixelRect r {0, 0, 77, 5};
    const PixelGrid src = renderGrid(in, r);
    struct Case {
        float sh[3], hi[3], amount, balance;
    };
    for (const Case& c : {Case {{0.2f, 0.3f, 0.9f}, {0.9f, 0.6f, 0.1f}, 0.35f, 0},
             Case {{0.9f, 0.1f, 0.4f}, {0.1f, 0.8f, 0.7f}, 1, 0.5f},
             Case {{0, 1, 0.5f}, {1, 0, 0.25f}, 0.7f, -0.5f}}) {
        const Image out = K::splitTone()->apply(in.extent(), {in},
            {ImageVector(c.sh[0], c.sh[1], c.sh[2]), ImageVector(c.hi[0], c.hi[1], c.hi[2]), c.amount,
                c.balance});
        const PixelGrid got = renderGrid(out, r);
        for (std::size_t i = 0; i < got.px.size(); ++i) {
            const Pixel want = splitToneFormula(src.px[i], c.sh, c.hi, c.amount, c.balance);
            ASSERT_NEAR(got.px[i].r, want.r, 2e-6) << c.balance << " at " << i;
            ASSERT_NEAR(got.px[i].g, want.g, 2e-6) << c.balance << " at " << i;
            ASSERT_NEAR(got.px[i].b, want.b, 2e-6) << c.balance << " at " << i;
            ASSERT_EQ(got.px[i].a, want.a) << c.balance << " at " << i;
        }
    }
}

struct WarpCase {
    const char* name;
    const WarpKernel* (*kernel)();
    std::vector<ImageVector> args;
    ImagePoint dest, source;
};

class Warps : public testing::TestWithParam<WarpCase> { };

TEST_P(Warps, ReadTheStatedSourcePosition)
{
    // A white dot at the source position shows at the destination: x → w − x maps pixel centre
    // 1000.5 to 919.5 (destination 1000 reads 920 on the pixel edges).
    const WarpCase c = GetParam();
    const ImageRect frame {0, 0, 1920, 1080};
    ASSERT_NE(c.kernel(), nullptr);
    const Image dot
        = Image::color({1, 1, 1, 1}).cropped({std::floor(c.source.x), std::floor(c.source.y), 1, 1});
    const Image warped = c.kernel()->apply(
        frame, [](int, const ImageRect&) { return ImageRect::infinite(); }, dot, c.args);
    EXPECT_EQ(pixelAt(warped, int(std::floor(c.dest.x)), int(std::floor(c.dest.y))).a, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, Warps,
    testing::Values(WarpCase {"mirrorXRight", K::mirrorX, {1920.0}, {1000.5, 10.5}, {919.5, 10.5}},
        WarpCase {"mirrorXLeft", K::mirrorX, {1920.0}, {500.5, 10.5}, {500.5, 10.5}},
        WarpCase {"mirrorYTop", K::mirrorY, {1080.0}, {10.5, 1000.5}, {10.5, 79.5}},
        WarpCase {"mirrorQuad", K::mirrorQuad, {1920.0, 1080.0}, {1000.5, 1000.5}, {919.5, 79.5}},
        WarpCase {"tileThird", K::tile, {1920.0, 1080.0, 3.0}, {640.5 + 100, 360.5 + 50}, {301.5, 151.5}}),
    [](const testing::TestParamInfo<WarpCase>& i) { return i.param.name; });

TEST(Kernels, AbsentOnlyThroughTheTestHook)
{
    EXPECT_NE(K::fade(), nullptr);
    {
        const test::ScopedSwitch absent(
            [] { K::setAbsentForTesting(true); }, [] { K::setAbsentForTesting(false); });
        EXPECT_EQ(K::fade(), nullptr);
        EXPECT_EQ(K::tile(), nullptr);
        EXPECT_EQ(K::rgbSplit(), nullptr);
    }
    EXPECT_NE(K::fade(), nullptr);
}

} // namespace tx::test
