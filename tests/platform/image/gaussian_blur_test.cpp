#include "image_test_support.h"
#include "platform/image/filter.h"
#include "platform/image/float_buffer_pool.h"
#include "platform/image/gaussian_region.h"
#include "platform/image/work_pool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tx::test {

namespace {

// "Sigma2_5" for 2.5 (the tables' sigmas have at most one decimal).
std::string sigmaName(double sigma)
{
    const int tenths = int(std::lround(sigma * 10));
    std::string name = "Sigma";
    name += std::to_string(tenths / 10);
    if (tenths % 10 != 0) {
        name += '_';
        name += std::to_string(tenths % 10);
    }
    return name;
}

} // namespace

TEST(GaussianBlur, AClampedConstantStaysConstant)
{
    const ImageColor c {0.25, 0.5, 0.75, 1};
    for (const double sigma : {0.7, 3.0, 10.0, 40.0}) {
        const Image img = Image::color(c).cropped({0, 0, 200, 120}).clampedToExtent();
        const Image out
            = img.applyingFilter("CIGaussianBlur", {{"inputRadius", sigma}}).cropped({0, 0, 200, 120});
        const PixelGrid g = renderGrid(out, {0, 0, 200, 120});
        float worst = 0;
        for (const Pixel& p : g.px)
            worst = std::max({worst, std::abs(p.r - 0.25f), std::abs(p.g - 0.5f), std::abs(p.b - 0.75f),
                std::abs(p.a - 1.0f)});
        EXPECT_LT(worst, 1e-5) << "sigma " << sigma;
    }
}

// A narrow blur (computed at full resolution) of an opaque, varied picture gives alpha exactly 1,
// not 1 give or take a rounding, so the compositor's test for an opaque layer holds.
// A grid blur of a decoded frame (opaque, clamped to its extent) spreads rows read straight from
// its bytes, with the edges repeated as the clamp repeats them: the pixels of the same picture when
// it is not known to be opaque and its rows come from evaluating the clamp, exactly, for pictures
// smaller and larger than the blur, both grid factors spread by rows.
TEST(GaussianBlur, AClampedOpaqueFrameBlursAsItsValuesDo)
{
    struct Case {
        int width, height;
        double sigma;
    } cases[] = {{300, 141, 8}, {37, 23, 12}, {517, 90, 4.5}, {130, 260, 6}};
    for (const Case& c : cases) {
        auto bytes
            = std::make_shared<std::vector<std::uint8_t>>(std::size_t(c.width) * std::size_t(c.height) * 4);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                std::uint8_t* p
                    = bytes->data() + (std::size_t(y) * std::size_t(c.width) + std::size_t(x)) * 4;
                p[0] = std::uint8_t(x * 255 / c.width);
                p[1] = std::uint8_t((x ^ y) * 37);
                p[2] = std::uint8_t((x / 9 + y / 5) % 2 ? 230 : 20);
                p[3] = 255;
            }
        const auto blurred = [&](bool opaque) {
            const Image in = Image::fromBgra(std::shared_ptr<const void>(bytes, bytes->data()), bytes->data(),
                c.width, c.height, c.width * 4, opaque);
            return in.clampedToExtent().applyingGaussianBlur(c.sigma);
        };
        const PixelRect all {-25, -25, c.width + 50, c.height + 50};
        EXPECT_EQ(worstDifference(renderGrid(blurred(true), all), renderGrid(blurred(false), all)), 0.0f)
            << c.width << "x" << c.height << " sigma " << c.sigma;
    }
}

TEST(GaussianBlur, NarrowBlurKeepsAnOpaquePictureExactlyOpaque)
{
    const Image img = bgraImage(97, 53, [](int x, int y) {
        return Rgba8 {std::uint8_t(x * 7 + y), std::uint8_t(x * y % 256), std::uint8_t(y * 5), 255};
    }).clampedToExtent();
    for (const double sigma : {0.4, 1.0, 1.7, 2.5, 3.9}) {
        const PixelGrid g = renderGrid(img.applyingGaussianBlur(sigma), {0, 0, 97, 53});
        for (const Pixel& p : g.px)
            ASSERT_EQ(p.a, 1.0f) << "sigma " << sigma;
    }
}

// A blur on a coarse grid reads each pixel back from its block's points, two blocks at a time where
// both lie in the rectangle drawn and one at a time at its ends: rectangles that start at every
// place within a block, and narrower than two blocks, give every pixel the value it has in the
// whole picture.
TEST(GaussianBlur, AGridBlurReadsEachPixelAlikeInAnyRectangle)
{
    const Image img = bgraImage(90, 40, [](int x, int y) {
        return Rgba8 {std::uint8_t(x * 11 + y * 3), std::uint8_t((x / 5 + y / 3) % 2 * 200),
            std::uint8_t(y * 6), std::uint8_t(255 - x)};
    });
    for (const double sigma : {8.0, 20.0}) {
        const Image blurred = img.applyingGaussianBlur(sigma);
        const PixelRect all {-10, -5, 110, 50};
        const PixelGrid whole = renderGrid(blurred, all);
        for (int dx = 0; dx < 5; ++dx)
            for (const int width : {1, 3, 6, 37}) {
                const PixelRect part {dx - 3, 4 + dx, width, 3};
                const PixelGrid got = renderGrid(blurred, part);
                for (int y = part.y; y < part.maxY(); ++y)
                    for (int x = part.x; x < part.maxX(); ++x) {
                        const Pixel a = got.at(x, y), b = whole.at(x, y);
                        ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a)
                            << "sigma " << sigma << " at " << x << "," << y << " in a rectangle " << width
                            << " wide";
                    }
            }
    }
}

class GaussianImpulse : public testing::TestWithParam<double> { };

TEST_P(GaussianImpulse, ResponseHasTheAskedSigmaAndKeepsTheEnergy)
{
    // The radius is the Gaussian's sigma. One opaque white pixel, blurred; the spread of the
    // result's alpha around its centre measures the sigma, its sum the kept energy.
    const double sigma = GetParam();
    for (const int at : {0, 3}) {
        const Image dot = Image::color(ImageColor::white()).cropped({double(at), double(at), 1, 1});
        const Image out = dot.applyingFilter("CIGaussianBlur", {{"inputRadius", sigma}});
        const int reach = int(std::ceil(5 * sigma)) + 4;
        const PixelGrid g = renderGrid(out, {at - reach, at - reach, 2 * reach + 1, 2 * reach + 1});
        double sum = 0, mx = 0, my = 0;
        for (int y = g.rect.y; y < g.rect.maxY(); ++y)
            for (int x = g.rect.x; x < g.rect.maxX(); ++x) {
                const double a = g.at(x, y).a;
                sum += a;
                mx += a * x;
                my += a * y;
            }
        mx /= sum;
        my /= sum;
        double vx = 0, vy = 0;
        for (int y = g.rect.y; y < g.rect.maxY(); ++y)
            for (int x = g.rect.x; x < g.rect.maxX(); ++x) {
                const double a = g.at(x, y).a;
                vx += a * (x - mx) * (x - mx);
                vy += a * (y - my) * (y - my);
            }
        EXPECT_NEAR(sum, 1.0, 0.01) << sigma;
        EXPECT_NEAR(std::sqrt(vx / sum), sigma, 0.05 * sigma + 0.05) << sigma;
        EXPECT_NEAR(std::sqrt(vy / sum), sigma, 0.05 * sigma + 0.05) << sigma;
    }
}

INSTANTIATE_TEST_SUITE_P(Sigmas, GaussianImpulse, testing::Values(1.0, 2.5, 4.0, 10.0, 30.0),
    [](const testing::TestParamInfo<double>& info) { return sigmaName(info.param); });

class GaussianCentring : public testing::TestWithParam<double> { };

TEST_P(GaussianCentring, ImpulseResponseIsCentredAndMirrorSymmetric)
{
    // A blurred point must stay where it was and spread evenly, whatever the sigma and wherever
    // the point lies (wide blurs work on a coarser grid, so several positions within it).
    const double sigma = GetParam();
    for (const int at : {0, 3, 5, 14}) {
        const Image dot = Image::color(ImageColor::white()).cropped({double(at), double(at), 1, 1});
        const Image out = dot.applyingFilter("CIGaussianBlur", {{"inputRadius", sigma}});
        const int reach = int(std::ceil(4 * sigma)) + 2;
        const PixelGrid g = renderGrid(out, {at - reach, at - reach, 2 * reach + 1, 2 * reach + 1});
        double sum = 0, mx = 0, my = 0;
        float peak = 0;
        for (int y = g.rect.y; y < g.rect.maxY(); ++y)
            for (int x = g.rect.x; x < g.rect.maxX(); ++x) {
                const double a = g.at(x, y).a;
                sum += a;
                mx += a * x;
                my += a * y;
                peak = std::max(peak, g.at(x, y).a);
            }
        EXPECT_NEAR(mx / sum, at, 0.1) << "at " << at;
        EXPECT_NEAR(my / sum, at, 0.1) << "at " << at;
        // Mirrored about the point horizontally, vertically and through it.
        float worst = 0;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const float a = g.at(at + dx, at + dy).a;
                worst = std::max({worst, std::abs(a - g.at(at - dx, at + dy).a),
                    std::abs(a - g.at(at + dx, at - dy).a), std::abs(a - g.at(at - dx, at - dy).a)});
            }
        EXPECT_LT(worst, 0.01f * peak) << "at " << at;
    }
}

INSTANTIATE_TEST_SUITE_P(Sigmas, GaussianCentring,
    testing::Values(1.0, 2.0, 3.0, 5.0, 7.9, 8.0, 10.0, 16.0, 20.0, 25.0, 40.0, 64.0, 80.0, 100.0),
    [](const testing::TestParamInfo<double>& info) { return sigmaName(info.param); });

TEST(GaussianBlur, ExtentGrowsByThreeSigmaAndZeroRadiusChangesNothing)
{
    const Image img = Image::color(ImageColor::white()).cropped({0, 0, 10, 10});
    EXPECT_EQ(img.applyingGaussianBlur(2).extent(), (ImageRect {-6, -6, 22, 22}));
    EXPECT_TRUE(img.applyingFilter("CIGaussianBlur", {{"inputRadius", 0.0}}).sameRecipe(img));
    // An unclamped picture fades to transparent at its edges.
    const Pixel edge = pixelAt(img.applyingGaussianBlur(3), 0, 5);
    EXPECT_GT(edge.a, 0.3f);
    EXPECT_LT(edge.a, 0.7f);
}

TEST(GaussianBlur, WideAndAbsurdSigmasStayBounded)
{
    // Sigmas come from documents unchecked: a wide blur keeps its sigma, one beyond 1000 pixels
    // (or infinite) is a 1000-pixel blur instead of exhausting memory. Measured across a vertical
    // line, one row rendered, so the check stays cheap.
    struct Case {
        double asked, expected;
    } cases[] = {{300, 300}, {1e12, 1000}, {INFINITY, 1000}};
    for (const auto& c : cases) {
        const Image line = Image::color(ImageColor::white()).cropped({0, -1e5, 1, 2e5});
        const Image out = line.applyingFilter("CIGaussianBlur", {{"inputRadius", c.asked}});
        const int reach = int(5 * c.expected) + 4;
        const PixelGrid g = renderGrid(out, {-reach, 0, 2 * reach + 1, 1});
        double sum = 0, mean = 0, var = 0;
        for (int x = g.rect.x; x < g.rect.maxX(); ++x) {
            sum += g.at(x, 0).a;
            mean += g.at(x, 0).a * (x + 0.5);
        }
        mean /= sum;
        for (int x = g.rect.x; x < g.rect.maxX(); ++x)
            var += g.at(x, 0).a * (x + 0.5 - mean) * (x + 0.5 - mean);
        EXPECT_NEAR(sum, 1.0, 0.01) << c.asked;
        EXPECT_NEAR(std::sqrt(var / sum), c.expected, 0.05 * c.expected) << c.asked;
        EXPECT_NEAR(mean, 0.5, c.expected / 32) << c.asked;
    }
    const Image img = Image::color(ImageColor::white()).cropped({0, 0, 10, 10});
    EXPECT_EQ(img.applyingGaussianBlur(1e300).extent(), (ImageRect {-3000, -3000, 6010, 6010}));
}

// A blur that evaluates its own input over a region larger than a band holds one band of that input
// at a time, not the whole region at 16 bytes a pixel (over 500 MB for an 8K frame): at most a band
// where the same blur over its input held whole holds a frame, and the same bytes. At full
// resolution (sigma 2) and on grids (5 and 8).
TEST(GaussianBlur, ALargeRegionHoldsABandOfItsInputAtATime)
{
    constexpr int kWidth = 1024;
    const int height = int(GaussianRegion::kInputBandBytes * 5 / 4 / (std::size_t(kWidth) * 16));
    const Image img = bgraImage(kWidth, height,
        [](int x, int y) {
            return Rgba8 {
                std::uint8_t(x * 7 + y), std::uint8_t((x ^ y) & 255), std::uint8_t(y * 3 + x / 9), 255};
        })
                          .clampedToExtent()
                          .cropped({-256, -256, kWidth + 512.0, height + 512.0});
    const PixelRect frame {0, 0, kWidth, height};
    const std::size_t frameBytes = std::size_t(frame.area()) * 16;
    WorkPool workers(3);
    const auto render = [&](const Image& blurred, FloatBufferPool& buffers) {
        std::vector<std::uint8_t> bytes(std::size_t(frame.area()) * 4);
        EXPECT_TRUE(ImageRenderer(workers, buffers).render(blurred, frame, bytes.data(), kWidth * 4));
        return bytes;
    };
    for (const double sigma : {2.0, 5.0, 8.0}) {
        SCOPED_TRACE(sigma);
        FloatBufferPool banded(std::size_t(512) << 20), whole(std::size_t(512) << 20);
        const std::vector<std::uint8_t> got = render(img.applyingGaussianBlur(sigma), banded);
        EXPECT_TRUE(got == render(img.materialized().applyingGaussianBlur(sigma), whole));
        EXPECT_LE(banded.peakHandedOutBytes() + frameBytes,
            whole.peakHandedOutBytes() + GaussianRegion::kInputBandBytes);
        // Every buffer the frame took was out at once with the others, so the pool keeps them all
        // and the next frame takes none afresh.
        EXPECT_EQ(banded.keptBytes(), banded.peakHandedOutBytes());
    }
}

} // namespace tx::test
