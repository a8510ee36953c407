/*
 * Checks the mask values that a feathered shape's fill writes against a slow reference worked out
 * here. The reference samples each pixel's coverage on a fine grid, then blurs it with a two-pass
 * Gaussian in double precision. The parameterized test compares the two for boxes, ellipses and
 * rounded boxes, over the whole frame and over a part of it. The last test hands the same fill to
 * a coverage cache and reads the mask back through a render.
 */
#include "image_test_support.h"
#include "platform/image/coverage_cache.h"
#include "platform/image/feathered_shape.h"
#include "platform/image/filter.h"
#include "platform/image/image_renderer.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tx::test {

namespace {

const PixelRect kShapeFrame {0, 0, 200, 120};

// Runs the parts in index order on the calling thread, in the place where the cache passes its own
// parallel loop.
void serially(int n, const std::function<void(int)>& body)
{
    for (int i = 0; i < n; ++i)
        body(i);
}

// The shape's coverage of pixel (x, y), from 16 × 16 samples (the rounded box only where the pixel's
// centre lies in its rectangle, and the box wholly there, as the image layer draws them).
double coverageOf(const FeatheredShape& s, int x, int y)
{
    // The centre decides for boxes: with a left edge at 40.3, pixel 40 has its centre at 40.5 and
    // counts as 1, although the edge cuts it.
    const ImageRect& r = s.rect;
    const bool centreIn = r.contains(x + 0.5, y + 0.5);
    if (s.kind == FeatheredShape::Kind::box)
        return centreIn ? 1 : 0;
    if (s.kind == FeatheredShape::Kind::roundedBox && !centreIn)
        return 0;
    constexpr int n = 16;
    int in = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Samples sit at the middle of their cells, from 1/32 to 31/32 of the pixel, so none
            // falls on a pixel's border.
            const double px = x + (i + 0.5) / n, py = y + (j + 0.5) / n;
            if (s.kind == FeatheredShape::Kind::ellipse) {
                const double u = (px - r.midX()) / (r.width / 2), v = (py - r.midY()) / (r.height / 2);
                in += u * u + v * v < 1;
            } else {
                const double rad = std::min(s.radius, std::min(r.width, r.height) / 2);
                // Signed distance to the outline, negative inside. For a 120.2 by 70.6 box with
                // radius 20, the centre gives qx = -40.1 and qy = -15.3, so d = -15.3 - 20 =
                // -35.3, the way to the nearest side.
                const double qx = std::abs(px - r.midX()) - (r.width / 2 - rad);
                const double qy = std::abs(py - r.midY()) - (r.height / 2 - rad);
                const double d = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0))
                    + std::min(std::max(qx, qy), 0.0) - rad;
                in += d < 0;
            }
        }
    return double(in) / (n * n);
}

// The exact blur of the shape over the frame, clamped at its edges, in double precision.
std::vector<double> exactBlur(const FeatheredShape& s, const PixelRect& out)
{
    // The kernel ends at three sigmas, so sigma 4.2 gives r = 13 and 27 weights. Dividing by their
    // sum makes up for the tails cut off, and a flat area keeps its value.
    const int r = int(std::ceil(3 * s.sigma));
    std::vector<double> w(std::size_t(2 * r + 1));
    double sum = 0;
    for (int k = -r; k <= r; ++k)
        sum += w[std::size_t(k + r)] = std::exp(-double(k * k) / (2 * s.sigma * s.sigma));
    for (double& v : w)
        v /= sum;
    const PixelRect& F = s.frame;
    std::vector<double> shape(std::size_t(F.area()));
    for (int y = F.y; y < F.maxY(); ++y)
        for (int x = F.x; x < F.maxX(); ++x)
            shape[std::size_t((y - F.y) * F.width + (x - F.x))] = coverageOf(s, x, y);
    const auto at = [&](int x, int y) {
        // Reads beyond the frame repeat its edge pixel, so a shape that runs over the edge does
        // not fade there.
        x = std::clamp(x, F.x, F.maxX() - 1);
        y = std::clamp(y, F.y, F.maxY() - 1);
        return shape[std::size_t((y - F.y) * F.width + (x - F.x))];
    };
    // Across first, over every row the second pass reads.
    const int y0 = out.y - r, rows = out.height + 2 * r;
    // Row j here is picture row y0 + j. The r extra rows above and below keep j + r + k within 0
    // and rows - 1 in the second pass.
    std::vector<double> across(std::size_t(rows) * std::size_t(out.width));
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < out.width; ++i) {
            double v = 0;
            for (int k = -r; k <= r; ++k)
                v += w[std::size_t(k + r)] * at(out.x + i + k, y0 + j);
            across[std::size_t(j * out.width + i)] = v;
        }
    std::vector<double> result(std::size_t(out.area()));
    for (int j = 0; j < out.height; ++j)
        for (int i = 0; i < out.width; ++i) {
            double v = 0;
            for (int k = -r; k <= r; ++k)
                v += w[std::size_t(k + r)] * across[std::size_t((j + r + k) * out.width + i)];
            // Inverting after the blur equals blurring the inverted shape, because the weights sum
            // to 1.
            result[std::size_t(j * out.width + i)] = s.invert ? 1 - v : v;
        }
    return result;
}

} // namespace

struct FeatheredShapeCase {
    const char* name;
    FeatheredShape::Kind kind;
    ImageRect rect;
    double sigma;
    // The reference reads this for rounded boxes only and cuts it to half the shorter side.
    double radius = 0;
    bool invert = false;
};

class FeatheredShapeTest : public testing::TestWithParam<FeatheredShapeCase> { };

// Against the exact blur, over the frame and over a part of it (the same values wherever a render
// cuts it), to well within a step of 8 bits.
TEST_P(FeatheredShapeTest, StaysWithinAThousandthOrTwoOfTheExactBlur)
{
    const FeatheredShapeCase& c = GetParam();
    FeatheredShape s;
    s.kind = c.kind;
    s.rect = c.rect;
    s.radius = c.radius;
    s.sigma = c.sigma;
    s.frame = kShapeFrame;
    s.invert = c.invert;
    for (const PixelRect out : {kShapeFrame, PixelRect {37, 21, 91, 53}}) {
        SCOPED_TRACE(out.x);
        std::vector<float> got(std::size_t(out.area()));
        s.fill(got.data(), out, serially);
        const std::vector<double> want = exactBlur(s, out);
        double worst = 0, peak = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            worst = std::max(worst, std::abs(got[i] - want[i]));
            // Measured on the shape before inversion. An empty shape would match an empty result,
            // so the peak must show; only the whole frame is asked, as the part may barely touch a
            // shape.
            peak = std::max(peak, c.invert ? 1 - want[i] : want[i]);
        }
        if (out == kShapeFrame) {
            EXPECT_GT(peak, 0.3); // the shape shows
        }
        // 2.5e-3 is about 0.64 of an 8-bit step (1/255, or 3.9e-3).
        EXPECT_LT(worst, c.kind == FeatheredShape::Kind::box ? 1e-5 : 2.5e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, FeatheredShapeTest,
    testing::Values(FeatheredShapeCase {"Box", FeatheredShape::Kind::box, {40.3, 30.6, 90.2, 50.7}, 6},
        FeatheredShapeCase {
            "BoxOverTheEdgeInverted", FeatheredShape::Kind::box, {-20, 70, 100, 80}, 12, 0, true},
        FeatheredShapeCase {
            "EllipseNarrowFeather", FeatheredShape::Kind::ellipse, {50.5, 20.25, 101, 70}, 4.2},
        FeatheredShapeCase {"EllipseGrid2", FeatheredShape::Kind::ellipse, {30, 15, 140, 90}, 9},
        FeatheredShapeCase {"EllipseGrid4", FeatheredShape::Kind::ellipse, {20.7, 10.2, 160, 100}, 20},
        FeatheredShapeCase {"EllipseAcrossTheCorner", FeatheredShape::Kind::ellipse, {120, 60, 140, 90}, 10},
        FeatheredShapeCase {"EllipseInverted", FeatheredShape::Kind::ellipse, {45, 25, 110, 70}, 5, 0, true},
        FeatheredShapeCase {"RoundedBox", FeatheredShape::Kind::roundedBox, {40.4, 25.7, 120.2, 70.6}, 8, 20},
        FeatheredShapeCase {"RoundedBoxWide", FeatheredShape::Kind::roundedBox, {30, 20, 140, 80}, 20, 40},
        FeatheredShapeCase {
            "RoundedBoxOverTheEdge", FeatheredShape::Kind::roundedBox, {-30.5, -10, 120, 90}, 6, 15}),
    [](const testing::TestParamInfo<FeatheredShapeCase>& info) { return std::string(info.param.name); });

// A kept mask computed by its fill is read by a render as the fill's values, computed once.
TEST(FeatheredShapeTest, AKeptMaskComputedByItsFillIsReadAsItsValues)
{
    FeatheredShape s;
    s.kind = FeatheredShape::Kind::ellipse;
    s.rect = {40, 20, 120, 80};
    s.sigma = 10;
    s.frame = kShapeFrame;
    const PixelRect region {10, 0, 180, 120};
    std::vector<float> want(std::size_t(region.area()));
    s.fill(want.data(), region, serially);

    CoverageCache cache;
    // Plain white on purpose: were the recipe rendered instead of the fill, the values near the
    // region's corners would be 1 and the comparison would fail.
    const Image recipe = Image::color(ImageColor::white()).cropped({0, 0, 200, 120});
    // The fill holds its own copy of the shape, so it does not depend on the local one when a
    // render calls it.
    const Image kept = cache.kept(recipe, "ellipse", {10, 0, 180, 120}, "clip",
        [s](float* values, const PixelRect& r, const CoverageCache::ParallelFor& parallelFor) {
            s.fill(values, r, parallelFor);
        });
    const PixelGrid grid = renderGrid(kept, region);
    // The grid is read at picture coordinates, want from the region's own origin: pixel (10, 0) is
    // want[0].
    double worst = 0;
    for (int y = 0; y < region.height; ++y)
        for (int x = 0; x < region.width; ++x)
            worst = std::max(worst,
                double(std::abs(
                    grid.at(region.x + x, region.y + y).g - want[std::size_t(y * region.width + x)])));
    EXPECT_LT(worst, 1e-6);
    EXPECT_EQ(cache.computeCount(), 1u);
}

} // namespace tx::test
