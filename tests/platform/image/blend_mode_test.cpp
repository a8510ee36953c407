#include "image_test_support.h"
#include "platform/image/filter.h"

#include <gtest/gtest.h>

namespace tx::test {

namespace {
struct BlendCase {
    const char* filter;
    ImageColor layer, below;
    float r, g, b;
};

// Opaque pixel pairs; expected colours worked out by hand from the published blend functions.
const ImageColor kBelow {0.2, 0.5, 0.8, 1};
const ImageColor kLayer {0.6, 0.3, 0.5, 1};
const ImageColor kRed {1, 0, 0, 1}, kGrey {0.5, 0.5, 0.5, 1}, kPink {0.6, 0.4, 0.4, 1}, kGreen {0, 1, 0, 1};
const float k2857 = 0.5f - 0.3f * 0.5f / 0.7f; // red set to luminosity 0.5, clipped into range

const BlendCase kCases[] = {
    {"CIAdditionCompositing", kLayer, kBelow, 0.8f, 0.8f, 1.3f},
    {"CIMultiplyBlendMode", kLayer, kBelow, 0.12f, 0.15f, 0.40f},
    {"CIScreenBlendMode", kLayer, kBelow, 0.68f, 0.65f, 0.90f},
    {"CIOverlayBlendMode", kLayer, kBelow, 0.24f, 0.30f, 0.80f},
    {"CISoftLightBlendMode", kLayer, kBelow, 0.2496f, 0.40f, 0.80f},
    {"CIHardLightBlendMode", kLayer, kBelow, 0.36f, 0.30f, 0.80f},
    {"CIColorDodgeBlendMode", kLayer, kBelow, 0.5f, 0.5f / 0.7f, 1.0f},
    {"CIColorBurnBlendMode", kLayer, kBelow, 0.0f, 0.0f, 0.6f},
    {"CIDarkenBlendMode", kLayer, kBelow, 0.2f, 0.3f, 0.5f},
    {"CILightenBlendMode", kLayer, kBelow, 0.6f, 0.5f, 0.8f},
    {"CIDifferenceBlendMode", kLayer, kBelow, 0.4f, 0.2f, 0.3f},
    {"CIExclusionBlendMode", kLayer, kBelow, 0.56f, 0.5f, 0.5f},
    {"CISubtractBlendMode", kLayer, kBelow, 0.0f, 0.2f, 0.3f},
    {"CIDivideBlendMode", kLayer, kBelow, 0.2f / 0.6f, 1.0f, 1.0f},
    {"CILinearDodgeBlendMode", kLayer, kBelow, 0.8f, 0.8f, 1.0f},
    {"CILinearBurnBlendMode", kLayer, kBelow, 0.0f, 0.0f, 0.3f},
    {"CIVividLightBlendMode", kLayer, kBelow, 0.25f, 1 - 0.5f / 0.6f, 0.8f},
    {"CIPinLightBlendMode", kLayer, kBelow, 0.2f, 0.5f, 0.8f},
    // Non-separable modes (luminosity 0.3 R + 0.59 G + 0.11 B).
    {"CIHueBlendMode", kGreen, kPink, 0.342f, 0.542f, 0.342f},
    {"CISaturationBlendMode", kGrey, kPink, 0.46f, 0.46f, 0.46f},
    {"CIColorBlendMode", kRed, kGrey, 1.0f, k2857, k2857},
    {"CILuminosityBlendMode", kGrey, kRed, 1.0f, k2857, k2857},
    // Identity cases: multiply by white, screen with black, difference with itself.
    {"CIMultiplyBlendMode", {1, 1, 1, 1}, kBelow, 0.2f, 0.5f, 0.8f},
    {"CIScreenBlendMode", {0, 0, 0, 1}, kBelow, 0.2f, 0.5f, 0.8f},
    {"CIDifferenceBlendMode", kBelow, kBelow, 0, 0, 0},
};

// The filter name without "CI"; a filter's later rows (the identity cases) add their row number.
std::string caseName(std::size_t row)
{
    const BlendCase& c = kCases[row];
    for (std::size_t i = 0; i < row; ++i)
        if (std::string(kCases[i].filter) == c.filter)
            return std::string(c.filter + 2) + "_" + std::to_string(row);
    return c.filter + 2;
}

void PrintTo(const BlendCase& c, std::ostream* os)
{
    *os << c.filter;
}

Image layerOf(const ImageColor& c)
{
    return Image::color(c).cropped({0, 0, 8, 8});
}

class BlendModes : public testing::TestWithParam<BlendCase> { };

TEST_P(BlendModes, OpaquePixelPairGivesThePublishedResult)
{
    const BlendCase& c = GetParam();
    const Image out = layerOf(c.layer).applyingFilter(c.filter, {{"inputBackgroundImage", layerOf(c.below)}});
    const Pixel p = pixelAt(out, 3, 3);
    EXPECT_NEAR(p.r, c.r, 1e-5);
    EXPECT_NEAR(p.g, c.g, 1e-5);
    EXPECT_NEAR(p.b, c.b, 1e-5);
    EXPECT_NEAR(p.a, 1, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Table, BlendModes, testing::ValuesIn(kCases),
    [](const testing::TestParamInfo<BlendCase>& info) { return caseName(info.index); });

TEST(BlendModeRules, AHalfTransparentLayerIsWeightedByItsAlphaOnce)
{
    // The blend filters composite the layer's coverage themselves: a layer at alpha α over an
    // opaque picture gives α·B(below, layer) + (1 − α)·below, not α² of the blend.
    struct Case {
        const char* filter;
        double alpha;
    } cases[] = {{"CIMultiplyBlendMode", 0.5}, {"CIScreenBlendMode", 0.25}, {"CIDifferenceBlendMode", 0.5},
        {"CIColorBlendMode", 0.5}, {"CIAdditionCompositing", 0.5}, {"CIOverlayBlendMode", 0.8}};
    for (const auto& c : cases) {
        const ImageColor layer {kLayer.r, kLayer.g, kLayer.b, c.alpha};
        const Pixel full = pixelAt(
            layerOf(kLayer).applyingFilter(c.filter, {{"inputBackgroundImage", layerOf(kBelow)}}), 0, 0);
        const Pixel half = pixelAt(
            layerOf(layer).applyingFilter(c.filter, {{"inputBackgroundImage", layerOf(kBelow)}}), 0, 0);
        const float a = float(c.alpha);
        EXPECT_NEAR(half.r, a * full.r + (1 - a) * kBelow.r, 1e-5) << c.filter;
        EXPECT_NEAR(half.g, a * full.g + (1 - a) * kBelow.g, 1e-5) << c.filter;
        EXPECT_NEAR(half.b, a * full.b + (1 - a) * kBelow.b, 1e-5) << c.filter;
        EXPECT_NEAR(half.a, 1, 1e-6) << c.filter;
    }
}

TEST(BlendModeRules, WhereTheLayerIsTransparentThePictureBelowIsUntouched)
{
    // A multiply layer with transparent corners: the corners show the picture below unchanged.
    const Image layer = Image::color({0.3, 0.3, 0.3, 1}).cropped({2, 2, 4, 4});
    const Image below = layerOf(kBelow);
    for (const char* f : {"CIMultiplyBlendMode", "CIHueBlendMode", "CIColorBurnBlendMode",
             "CIDivideBlendMode", "CIAdditionCompositing"}) {
        const Image out = layer.applyingFilter(f, {{"inputBackgroundImage", below}});
        EXPECT_EQ(pixelAt(out, 0, 0), pixelAt(below, 0, 0)) << f;
        EXPECT_EQ(pixelAt(out, 7, 7), pixelAt(below, 7, 7)) << f;
        EXPECT_FALSE(pixelAt(out, 3, 3) == pixelAt(below, 3, 3)) << f;
    }
}

TEST(BlendModeRules, ALayerBeyondThePictureBelowShowsItselfThere)
{
    // The layer reaches past the picture's right edge: there it shows as it is, over nothing;
    // the picture's left part, which the layer misses, is unchanged; the overlap is blended.
    const Image layer = Image::color(kLayer).cropped({4, 0, 8, 8});
    const Image below = layerOf(kBelow);
    for (const char* f : {"CIMultiplyBlendMode", "CISoftLightBlendMode", "CILuminosityBlendMode"}) {
        const Image out = layer.applyingFilter(f, {{"inputBackgroundImage", below}});
        EXPECT_EQ(out.extent(), (ImageRect {0, 0, 12, 8})) << f;
        EXPECT_EQ(pixelAt(out, 1, 5), pixelAt(below, 1, 5)) << f;
        EXPECT_EQ(pixelAt(out, 10, 5), pixelAt(layer, 10, 5)) << f;
        const Pixel both
            = pixelAt(layerOf(kLayer).applyingFilter(f, {{"inputBackgroundImage", below}}), 5, 5);
        EXPECT_EQ(pixelAt(out, 5, 5), both) << f;
    }
}

// The largest difference over the first w pixels of row y between got and the published formula of
// a separable blend for each pair of layer pixel (ls) and picture pixel below (bs).
float blendRowError(const PixelGrid& ls, const PixelGrid& bs, const PixelGrid& got, int y, int w,
    float (*blend)(float, float))
{
    float worst = 0;
    for (int x = 0; x < w; ++x) {
        const Pixel &s = ls.at(x, y), &b = bs.at(x, y), &p = got.at(x, y);
        const float ks = s.a > 0 ? 1 / s.a : 0, kb = b.a > 0 ? 1 / b.a : 0;
        const auto channel = [&](float cs, float cb) {
            return cs * (1 - b.a) + cb * (1 - s.a) + s.a * b.a * blend(cb * kb, cs * ks);
        };
        const Pixel want {channel(s.r, b.r), channel(s.g, b.g), channel(s.b, b.b), s.a + b.a - s.a * b.a};
        worst = std::max({worst, std::abs(p.r - want.r), std::abs(p.g - want.g), std::abs(p.b - want.b),
            std::abs(p.a - want.a)});
    }
    return worst;
}

} // namespace

TEST(BlendModeRules, EveryPixelOfARunBlendsAsItsOwnPair)
{
    // Runs longer than a block of 64 pixels and odd: blocks opaque on both sides throughout (blended
    // channel by channel as the pixels lie), blocks with a translucent pixel on either side, and a
    // part block at the end; every pixel must give the published formula for its own pair.
    constexpr int kW = 131, kH = 3;
    const auto translucent = [](int x, int y, int at) { return y == 1 && x == at; };
    const Image layer = bgraImage(kW, kH, [&](int x, int y) {
        const int a = translucent(x, y, 70) ? 128 : 255;
        return Rgba8 {std::uint8_t((x * 37 + y * 11) % 256 * a / 255),
            std::uint8_t((x * 13 + 90) % 256 * a / 255), std::uint8_t((x * y * 7) % 256 * a / 255),
            std::uint8_t(a)};
    });
    const Image below = bgraImage(kW, kH, [&](int x, int y) {
        const int a = translucent(x, y, 10) ? 200 : 255;
        return Rgba8 {std::uint8_t((x * 23 + 40) % 256 * a / 255),
            std::uint8_t((x * 61 + y * 5) % 256 * a / 255), std::uint8_t((x * 3 + y * 50) % 256 * a / 255),
            std::uint8_t(a)};
    });
    using Blend = float (*)(float, float);
    const auto screen = [](float b, float s) { return b + s - b * s; };
    const struct {
        const char* filter;
        Blend blend;
    } cases[] = {
        {"CIScreenBlendMode", screen},
        {"CIHardLightBlendMode",
            [](float b, float s) { return s <= 0.5f ? b * 2 * s : b + (2 * s - 1) - b * (2 * s - 1); }},
        {"CIDifferenceBlendMode", [](float b, float s) { return std::abs(b - s); }},
        {"CIColorDodgeBlendMode",
            [](float b, float s) { return b <= 0 ? 0.0f
                                       : s >= 1  ? 1.0f
                                                 : std::min(1.0f, b / (1 - s)); }},
    };
    const PixelRect r {0, 0, kW, kH};
    const PixelGrid ls = renderGrid(layer, r), bs = renderGrid(below, r);
    for (const auto& c : cases) {
        const PixelGrid got
            = renderGrid(layer.applyingFilter(c.filter, {{"inputBackgroundImage", below}}), r);
        float worst = 0;
        for (int y = 0; y < kH; ++y)
            worst = std::max(worst, blendRowError(ls, bs, got, y, kW, c.blend));
        EXPECT_LT(worst, 1e-5f) << c.filter;
    }
}

TEST(BlendModeRules, RunsOfOpaqueTransparentAndTranslucentLayerPixelsBlendAsTheirOwnPairs)
{
    // Rows whose layer mixes opaque runs, transparent runs (whole steps of eight pixels and runs
    // starting inside one) and single translucent pixels, over an opaque picture with one
    // translucent pixel, in runs of odd length; every pixel must give the published formula for
    // its own pair, a transparent layer pixel the picture below as it is.
    constexpr int kW = 157;
    struct Row {
        int clearFrom, clearTo, translucentAt;
    };
    const Row rows[]
        = {{0, 0, -1}, {16, 40, -1}, {5, 30, -1}, {64, 128, 150}, {0, 140, 141}, {0, kW, -1}, {72, 80, 3}};
    constexpr int kH = int(std::size(rows));
    const Image layer = bgraImage(kW, kH, [&](int x, int y) {
        const Row& row = rows[y];
        const int a = x >= row.clearFrom && x < row.clearTo ? 0 : x == row.translucentAt ? 90 : 255;
        return Rgba8 {std::uint8_t((x * 29 + y * 7) % 256 * a / 255),
            std::uint8_t((x * 11 + 30) % 256 * a / 255), std::uint8_t((x * 5 + y * 40) % 256 * a / 255),
            std::uint8_t(a)};
    });
    const Image below = bgraImage(kW, kH, [&](int x, int y) {
        const int a = y == 3 && x == 100 ? 160 : 255;
        return Rgba8 {std::uint8_t((x * 17 + 20) % 256 * a / 255),
            std::uint8_t((x * 53 + y * 3) % 256 * a / 255), std::uint8_t((x * 7 + y * 31) % 256 * a / 255),
            std::uint8_t(a)};
    });
    using Blend = float (*)(float, float);
    const struct {
        const char* filter;
        Blend blend;
    } cases[] = {
        {"CIScreenBlendMode", [](float b, float s) { return b + s - b * s; }},
        {"CIMultiplyBlendMode", [](float b, float s) { return b * s; }},
        {"CIHardLightBlendMode",
            [](float b, float s) { return s <= 0.5f ? b * 2 * s : b + (2 * s - 1) - b * (2 * s - 1); }},
    };
    const PixelRect r {0, 0, kW, kH};
    const PixelGrid ls = renderGrid(layer, r), bs = renderGrid(below, r);
    for (const auto& c : cases) {
        const PixelGrid got
            = renderGrid(layer.applyingFilter(c.filter, {{"inputBackgroundImage", below}}), r);
        for (int y = 0; y < kH; ++y)
            EXPECT_LT(blendRowError(ls, bs, got, y, kW, c.blend), 1e-5f) << c.filter << " row " << y;
    }
}

} // namespace tx::test
