#include "image_test_support.h"

#include "platform/image/bright_parts.h"
#include "platform/image/filter.h"

#include <gtest/gtest.h>

// The one pass against the filter chain it stands for, on colours across the threshold with
// opaque, half-transparent and transparent pixels, with and without a gain.

namespace tx::test {

TEST(BrightParts, MatchesTheColourFilterChain)
{
    constexpr int kW = 67, kH = 23;
    const Image in = bgraImage(kW, kH, [](int x, int y) {
        const std::uint8_t a = std::uint8_t(x % 5 == 0 ? 0 : x % 3 == 0 ? 128 : 255);
        return Rgba8 {std::uint8_t((x * 37 + y * 11) % 256 * a / 255),
            std::uint8_t((x * 4 + y * 9) % 256 * a / 255), std::uint8_t(y * 11 * a / 255), a};
    });
    const PixelRect all {0, 0, kW, kH};
    for (const double th : {0.3, 0.7, 1.0})
        for (const double gain : {1.0, 0.0, 2.5}) {
            const Image lifted = Filter::apply(
                "CIColorMatrix", {{"inputImage", in}, {"inputBiasVector", ImageVector(-th, -th, -th, 0)}});
            const Image clamped = Filter::apply("CIColorClamp",
                {{"inputImage", lifted}, {"inputMinComponents", ImageVector(0, 0, 0, 1)},
                    {"inputMaxComponents", ImageVector(1, 1, 1, 1)}});
            const Image want = Filter::apply("CIColorMatrix",
                {{"inputImage", clamped}, {"inputRVector", ImageVector(gain, 0, 0, 0)},
                    {"inputGVector", ImageVector(0, gain, 0, 0)},
                    {"inputBVector", ImageVector(0, 0, gain, 0)}});
            const PixelGrid a = renderGrid(want, all), b = renderGrid(brightParts(in, th, gain), all);
            for (std::size_t i = 0; i < a.px.size(); ++i) {
                ASSERT_NEAR(a.px[i].r, b.px[i].r, 1e-6) << th << " " << gain << " at " << i;
                ASSERT_NEAR(a.px[i].g, b.px[i].g, 1e-6) << th << " " << gain << " at " << i;
                ASSERT_NEAR(a.px[i].b, b.px[i].b, 1e-6) << th << " " << gain << " at " << i;
                ASSERT_EQ(b.px[i].a, 1.0f);
            }
        }
}

TEST(BrightParts, AnOpaquePictureGivesWhatItsTranslucentCopyGives)
{
    // A picture known to be opaque is read from its bytes straight into the bright parts; the
    // same bytes in a picture not known to be opaque go through the colour filter chain. Both
    // must give the same floats, over widths that leave part steps and over rectangles starting
    // inside the picture, for thresholds and per-channel gains.
    struct Case {
        int w, h;
        PixelRect r;
        double th, gr, gg, gb;
    } cases[] = {{67, 9, {0, 0, 67, 9}, 0.7, 1, 1, 1}, {67, 9, {3, 2, 61, 5}, 0.3, 2.5, 0.75, 0.3},
        {5, 3, {0, 0, 5, 3}, 0.1, 1.8, 0, 4}, {1, 2, {0, 0, 1, 2}, 0.5, 1, 2, 3},
        {38, 4, {1, 0, 37, 4}, 1.0, 2, 2, 2}};
    for (const Case& c : cases) {
        const int stride = c.w * 4 + 12; // rows padded, as a decoder's may be
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t(stride) * c.h, 0);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                std::uint8_t* p = bytes->data() + std::size_t(y) * stride + std::size_t(x) * 4;
                p[0] = std::uint8_t((x * 37 + y * 11) % 256);
                p[1] = std::uint8_t((x * 89 + y * 3) % 256);
                p[2] = std::uint8_t(255 - (x * 13 + y * 29) % 256);
                p[3] = 255;
            }
        const Image opaque = Image::fromBgra(
            std::shared_ptr<const void>(bytes, bytes->data()), bytes->data(), c.w, c.h, stride, true);
        const Image copy = Image::fromBgra(bytes->data(), c.w, c.h, stride);
        const PixelGrid want = renderGrid(brightParts(copy, c.th, c.gr, c.gg, c.gb), c.r);
        const PixelGrid got = renderGrid(brightParts(opaque, c.th, c.gr, c.gg, c.gb), c.r);
        EXPECT_EQ(worstDifference(want, got), 0.0f) << c.w << " " << c.th;
    }
}

} // namespace tx::test
