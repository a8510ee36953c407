/*
 * Checks a region kernel against a plain per-pixel reference. The kernel takes a box mean in two
 * passes over a whole region, while the reference sums the same box sample by sample through a
 * general kernel. Both are built over the same input and extent, rendered over the same rectangle
 * and compared within 1e-5, which leaves room for the different order of float additions. The
 * second test composites the kernel's image with a shifted copy of itself, so that one result is
 * read over two rectangles.
 */
#include "image_test_support.h"
#include "platform/image/general_kernel.h"
#include "platform/image/region_kernel.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace tx::test {

namespace {

// The kernel's loops, the reach passed to apply and the region the reference declares all use this
// value and must agree. At 5 the box is 11 × 11, 121 pixels.
constexpr int kReach = 5;

Image regionPicture()
{
    return bgraImage(180, 120, [](int x, int y) {
        // Alpha runs from 120 to 255, so it fits a byte, and each colour is taken modulo a + 1 to
        // stay at or below alpha, as premultiplied pixels require.
        const std::uint8_t a = std::uint8_t(120 + (x * 3 + y * 5) % 136);
        return Rgba8 {std::uint8_t((x * 7 + y) % (a + 1)), std::uint8_t((y * 11) % (a + 1)),
            std::uint8_t((x * y) % (a + 1)), a};
    });
}

// The mean of the (2 kReach + 1)² pixels around each pixel, computed a whole region at once in two
// passes (across, then down), plus an offset argument on red.
const RegionKernel kBoxMean(
    [](std::span<const TileView> in, const TileView& out, std::span<const ImageVector> a,
        const RegionKernel::ParallelFor& parallelFor) {
        const TileView& v = in[0];
        const int W = v.rect.width;
        // The indexing below relies on the input view starting kReach pixels left of and above
        // out, and reaching as far beyond its other sides.
        std::vector<float> across(std::size_t(W) * std::size_t(v.rect.height) * 4);
        // Each row writes only its own stretch of across, so rows can run in parallel. The second
        // pass reads several of these rows and needs them all finished.
        parallelFor(v.rect.height, [&](int j) {
            const float* src = v.row(v.rect.y + j);
            // The outer kReach columns stay zero because their window would run off the row. The
            // second pass skips them by starting at i + kReach.
            for (int i = kReach; i < W - kReach; ++i)
                for (int c = 0; c < 4; ++c) {
                    float sum = 0;
                    for (int k = -kReach; k <= kReach; ++k)
                        sum += src[4 * (i + k) + c];
                    across[(std::size_t(j) * W + i) * 4 + c] = sum;
                }
        });
        const float n = float((2 * kReach + 1) * (2 * kReach + 1));
        const float offset = float(a[0].x());
        parallelFor(out.rect.height, [&](int j) {
            float* o = out.row(out.rect.y + j);
            for (int i = 0; i < out.rect.width; ++i)
                for (int c = 0; c < 4; ++c) {
                    float sum = 0;
                    // Rows of across start kReach above out, so output row 0 sums rows 0 to 10,
                    // centred on row 5.
                    for (int k = 0; k <= 2 * kReach; ++k)
                        sum += across[(std::size_t(j + k) * W + i + kReach) * 4 + c];
                    o[4 * i + c] = sum / n + (c == 0 ? offset : 0.0f);
                }
        });
    });

// The same mean pixel by pixel, reading through a sampler (transparent outside the regionPicture).
Image reference(const Image& in, const ImageRect& extent, float offset)
{
    const GeneralKernel mean(
        [offset](std::span<const KernelSampler> s, ImagePoint p, std::span<const ImageVector>) {
            Pixel sum {};
            for (int dy = -kReach; dy <= kReach; ++dy)
                for (int dx = -kReach; dx <= kReach; ++dx) {
                    const Pixel q = s[0].sample(p.x + dx, p.y + dy);
                    sum = {sum.r + q.r, sum.g + q.g, sum.b + q.b, sum.a + q.a};
                }
            const float n = float((2 * kReach + 1) * (2 * kReach + 1));
            return Pixel {sum.r / n + offset, sum.g / n, sum.b / n, sum.a / n};
        });
    // A negative inset grows the rectangle, declaring the kReach margin that the samples around d
    // need.
    return mean.apply(extent, [](int, const ImageRect& d) { return d.insetBy(-kReach, -kReach); }, {in});
}

float largestDifference(const Image& a, const Image& b, const PixelRect& r)
{
    const PixelGrid ga = renderGrid(a, r), gb = renderGrid(b, r);
    float d = 0;
    // Both grids cover the same rectangle, so one index names the same pixel in each.
    for (std::size_t i = 0; i < ga.px.size(); ++i)
        d = std::max({d, std::abs(ga.px[i].r - gb.px[i].r), std::abs(ga.px[i].g - gb.px[i].g),
            std::abs(ga.px[i].b - gb.px[i].b), std::abs(ga.px[i].a - gb.px[i].a)});
    return d;
}

} // namespace

TEST(RegionKernel, ComputesItsRegionFromTheInputAroundIt)
{
    struct Case {
        const char* what;
        bool clamped;
        ImageRect extent;
        PixelRect render;
    };
    const Case cases[] = {
        {"the whole picture, its edges transparent beyond", false, {0, 0, 180, 120}, {0, 0, 180, 120}},
        {"a part crossing tiles", false, {0, 0, 180, 120}, {30, 20, 140, 70}},
        {"reaching past the extent", false, {10, 10, 150, 90}, {-10, -10, 200, 140}},
        {"over the picture extended beyond its edges", true, {-20, -20, 220, 160}, {-20, -20, 220, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Unclamped, the box still divides by 121 at the edges: the picture's corner pixel has
        // only 6 × 6 = 36 picture pixels in its box, so it fades. Clamped, edge pixels continue
        // outwards and fill the box.
        const Image in = c.clamped ? regionPicture().clampedToExtent() : regionPicture();
        const Image got = kBoxMean.apply(c.extent, kReach, {in}, {0.01});
        EXPECT_EQ(got.extent(), c.extent);
        const PixelGrid g = renderGrid(got, c.render),
                        want = renderGrid(reference(in, c.extent, 0.01f), c.render);
        ASSERT_EQ(g.px.size(), want.px.size());
        for (std::size_t i = 0; i < g.px.size(); ++i) {
            ASSERT_NEAR(g.px[i].r, want.px[i].r, 1e-5) << i;
            ASSERT_NEAR(g.px[i].g, want.px[i].g, 1e-5) << i;
            ASSERT_NEAR(g.px[i].a, want.px[i].a, 1e-5) << i;
        }
    }
}

TEST(RegionKernel, ReadTwiceOverDifferentRectanglesGivesTheSamePixels)
{
    // One user reads it in place, another around each of its pixels: both from the one region.
    const Image in = regionPicture();
    const Image mean = kBoxMean.apply(in.extent(), kReach, {in}, {0.0});
    // The shift pushes part of the mean outside the picture, and the crop brings the extent back
    // within it.
    const Image shifted = mean.transformed(AffineTransform::translation(7, -3)).cropped(in.extent());
    const Image both = shifted.compositedOver(mean);
    const Image plainMean = reference(in, in.extent(), 0);
    const Image plain = plainMean.transformed(AffineTransform::translation(7, -3))
                            .cropped(in.extent())
                            .compositedOver(plainMean);
    EXPECT_LT(largestDifference(both, plain, {0, 0, 180, 120}), 1e-5);
    // A null input gives a null image.
    EXPECT_TRUE(kBoxMean.apply(in.extent(), kReach, {Image()}).isNull());
}

} // namespace tx::test
