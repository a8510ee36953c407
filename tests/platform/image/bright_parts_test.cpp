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

} // namespace tx::test
