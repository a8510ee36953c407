#include "image_test_support.h"

#include "platform/image/blurred_pixellate.h"
#include "platform/image/filter.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace tx::test {

namespace {

struct Case {
    const char* name;
    double scale, cx, cy, sigma;
};

class BlurredPixellate : public testing::TestWithParam<Case> { };

// The same pixels as the two filters chained, over the picture and the blur's margin around it,
// for blocks taller and shorter than the kernel and grids that cut blocks at the picture's edges.
TEST_P(BlurredPixellate, MatchesPixellateThenGaussian)
{
    const Case& c = GetParam();
    const Image in = bgraImage(70, 40, [](int x, int y) {
        const unsigned h = unsigned(x * 73856093) ^ unsigned(y * 19349663);
        return Rgba8 {
            std::uint8_t(h), std::uint8_t(h >> 8), std::uint8_t(h >> 16), std::uint8_t(128 + (h >> 25))};
    });
    const Image chain = Filter::apply("CIPixellate",
        {{"inputImage", in}, {"inputCenter", ImageVector(c.cx, c.cy)},
            {"inputScale",
                c.scale}}).applyingGaussianBlur(c.sigma);
    const Image fused = blurredPixellate(in, {c.cx, c.cy}, c.scale, c.sigma);
    EXPECT_EQ(fused.extent(), chain.extent());
    // Whole, and a corner alone (a render that needs only part of the blocks).
    for (const PixelRect r : {PixelRect {-12, -12, 94, 64}, PixelRect {41, 23, 17, 9}}) {
        const PixelGrid a = renderGrid(fused, r), b = renderGrid(chain, r);
        float worst = 0;
        for (std::size_t i = 0; i < a.px.size(); ++i)
            worst = std::max({worst, std::abs(a.px[i].r - b.px[i].r), std::abs(a.px[i].g - b.px[i].g),
                std::abs(a.px[i].b - b.px[i].b), std::abs(a.px[i].a - b.px[i].a)});
        EXPECT_LT(worst, 2e-6) << r.x << "," << r.y;
    }
}

INSTANTIATE_TEST_SUITE_P(All, BlurredPixellate,
    testing::Values(Case {"DataMelt", 40, 150, 150, 2}, Case {"SmallBlocks", 3, 1.5, 7.25, 3},
        Case {"OddGrid", 11, -4.5, 33.7, 1.2}, Case {"Thin", 1, 0, 0, 0.6}),
    [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

} // namespace

} // namespace tx::test
