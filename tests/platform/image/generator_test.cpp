#include "image_test_support.h"
#include "platform/image/filter.h"
#include "platform/image/random_noise.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

namespace tx::test {

namespace {
Image generator(const char* name, const FilterParams& p = {})
{
    auto f = Filter::named(name);
    EXPECT_TRUE(f.has_value()) << name;
    return f ? Filter::apply(name, p) : Image();
}
} // namespace

TEST(Generators, RandomIsDeterministicWithMeanOneHalf)
{
    const Image noise = generator("CIRandomGenerator");
    EXPECT_TRUE(noise.extent().isInfinite());
    const PixelGrid a = renderGrid(noise, {-100, -50, 256, 256});
    const PixelGrid b = renderGrid(generator("CIRandomGenerator"), {-100, -50, 256, 256});
    EXPECT_EQ(a.px, b.px);
    // A pixel does not depend on the rectangle it is rendered in.
    EXPECT_EQ(pixelAt(noise, 10, 20), a.at(10, 20));
    double sum[4] = {0, 0, 0, 0};
    double lo = 1, hi = 0;
    for (const Pixel& p : a.px) {
        sum[0] += p.r;
        sum[1] += p.g;
        sum[2] += p.b;
        sum[3] += p.a;
        lo = std::min<double>(lo, p.r);
        hi = std::max<double>(hi, p.r);
    }
    for (double s : sum)
        EXPECT_NEAR(s / double(a.px.size()), 0.5, 0.005);
    EXPECT_GE(lo, 0.0);
    EXPECT_LT(hi, 1.0);
    // Channels and neighbours are not the same number.
    EXPECT_NE(a.at(0, 0).r, a.at(0, 0).g);
    EXPECT_NE(a.at(0, 0).r, a.at(1, 0).r);
}

// The random picture's values are part of the looks that use it (grain, tape noise, glass): each
// pixel is the same function of its position on every processor and whatever the run's width. A
// row of odd width from a negative x meets the whole vectors and the pixels after them.
std::uint32_t hash32(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

Pixel randomAt(int x, int y)
{
    const std::uint32_t h = hash32(std::uint32_t(x) ^ hash32(std::uint32_t(y) * 0x9e3779b9U + 0x632be5abU));
    float v[4];
    for (std::uint32_t c = 0; c < 4; ++c)
        v[c] = float((hash32(h + c * 0x85ebca6bU) >> 8) + 0.5f) * (1.0f / 16777216.0f);
    return {v[0], v[1], v[2], v[3]};
}

TEST(Generators, RandomIsItsHashAtEveryPixel)
{
    const PixelRect r {-21, -3, 43, 5};
    const PixelGrid g = renderGrid(generator("CIRandomGenerator"), r);
    for (int y = r.y; y < r.maxY(); ++y)
        for (int x = r.x; x < r.maxX(); ++x)
            ASSERT_EQ(g.at(x, y), randomAt(x, y)) << x << ", " << y;
}

// The grey random picture is the random one's Rec. 709 luma in every colour channel, every channel
// alpha too scaled by k.
TEST(Generators, GreyRandomIsTheScaledLumaOfTheRandomPicture)
{
    const PixelRect r {-21, -3, 43, 5};
    const float k = 0.3f;
    const PixelGrid g = renderGrid(greyRandomImage(k), r);
    for (int y = r.y; y < r.maxY(); ++y)
        for (int x = r.x; x < r.maxX(); ++x) {
            const Pixel p = randomAt(x, y), got = g.at(x, y);
            const float l = k * (0.2126f * p.r + 0.7152f * p.g + 0.0722f * p.b);
            ASSERT_NEAR(got.r, l, 1e-7) << x << ", " << y;
            ASSERT_EQ(got.g, got.r) << x << ", " << y;
            ASSERT_EQ(got.b, got.r) << x << ", " << y;
            ASSERT_EQ(got.a, k * p.a) << x << ", " << y;
        }
}

TEST(Generators, RadialGradientRampsFromRadius0ToRadius1)
{
    const Image g = generator("CIRadialGradient",
        {{"inputCenter", ImageVector(50.5, 50.5)}, {"inputRadius0", 10.0}, {"inputRadius1", 20.0},
            {"inputColor0", ImageColor::white()}, {"inputColor1", ImageColor::clear()}});
    EXPECT_EQ(pixelAt(g, 50, 50), (Pixel {1, 1, 1, 1}));
    EXPECT_EQ(pixelAt(g, 60, 50), (Pixel {1, 1, 1, 1})); // distance 10
    EXPECT_NEAR(pixelAt(g, 65, 50).a, 0.5, 1e-5); // distance 15, premultiplied ramp to clear
    EXPECT_NEAR(pixelAt(g, 65, 50).r, 0.5, 1e-5);
    EXPECT_EQ(pixelAt(g, 90, 50), (Pixel {0, 0, 0, 0}));
}

TEST(Generators, LinearGradientRunsAlongTheLineBetweenItsPoints)
{
    const Image g = generator("CILinearGradient",
        {{"inputPoint0", ImageVector(0.5, 0)}, {"inputPoint1", ImageVector(10.5, 0)},
            {"inputColor0", ImageColor::black()}, {"inputColor1", ImageColor::white()}});
    EXPECT_NEAR(pixelAt(g, 0, 7).r, 0, 1e-6);
    EXPECT_NEAR(pixelAt(g, 5, -3).r, 0.5, 1e-6);
    EXPECT_NEAR(pixelAt(g, 10, 0).r, 1, 1e-6);
    EXPECT_NEAR(pixelAt(g, 40, 0).r, 1, 1e-6);
    EXPECT_NEAR(pixelAt(g, -40, 0).r, 0, 1e-6);
}

TEST(Generators, RoundedRectangleCoversItsExtentWithRoundedCorners)
{
    const Image r = generator("CIRoundedRectangleGenerator",
        {{"inputExtent", ImageVector(10, 20, 40, 30)}, {"inputRadius", 10.0},
            {"inputColor", ImageColor {1, 0, 0, 1}}});
    EXPECT_EQ(r.extent(), (ImageRect {10, 20, 40, 30}));
    EXPECT_EQ(pixelAt(r, 30, 35), (Pixel {1, 0, 0, 1})); // middle
    EXPECT_EQ(pixelAt(r, 10, 35), (Pixel {1, 0, 0, 1})); // straight left edge
    EXPECT_EQ(pixelAt(r, 10, 20).a, 0.0f); // corner cut away
    EXPECT_EQ(pixelAt(r, 9, 35).a, 0.0f); // outside
    // A radius larger than half the shorter side gives a stadium: the ends are half discs.
    const Image s = generator(
        "CIRoundedRectangleGenerator", {{"inputExtent", ImageVector(0, 0, 60, 20)}, {"inputRadius", 500.0}});
    EXPECT_EQ(pixelAt(s, 1, 10).a, 1.0f);
    EXPECT_EQ(pixelAt(s, 1, 1).a, 0.0f);
}

} // namespace tx::test
