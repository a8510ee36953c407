// A transform samples a picture of bytes (or the bytes a clamp repeats) straight from them, and any
// other picture from its computed pixels: both roads give the same pixels, beside the picture too.
#include "image_test_support.h"

#include "platform/image/filter.h"

#include <gtest/gtest.h>

namespace tx::test {

namespace {
struct Move {
    const char* name;
    AffineTransform t;
    bool clamped;
};

class TransformSampling : public testing::TestWithParam<Move> { };

TEST_P(TransformSampling, BytesAndComputedPixelsAgree)
{
    const Move& m = GetParam();
    const Image bytes = bgraImage(70, 45, [](int x, int y) {
        return Rgba8 {std::uint8_t(x * 3), std::uint8_t(y * 5), std::uint8_t((x * y) % 256),
            std::uint8_t(x < 10 ? 160 : 255)};
    });
    const Image computed = bytes.applyingFilter("CIColorMatrix", FilterParams {});
    const auto moved = [&](const Image& i) { return (m.clamped ? i.clampedToExtent() : i).transformed(m.t); };
    // Wider than a tile and reaching past the picture on every side.
    const PixelRect r {-60, -50, 330, 160};
    const PixelGrid a = renderGrid(moved(bytes), r), b = renderGrid(moved(computed), r);
    EXPECT_LT(worstDifference(a, b), 5e-7f) << m.name;
}

INSTANTIATE_TEST_SUITE_P(All, TransformSampling,
    testing::Values(
        Move {"Turned", AffineTransform::rotation(0.8).scaledBy(1.7, 1.7).translatedBy(90, -10), false},
        Move {"TurnedAnEighth", AffineTransform::rotation(0.7853981633974483).translatedBy(40, -25), false},
        Move {"TurnedClamped", AffineTransform::rotation(-2.1).scaledBy(1.3, 0.9).translatedBy(60, 80), true},
        Move {"QuarterTurnClamped", AffineTransform::rotation(1.5707963267948966).translatedBy(100, 0), true},
        Move {"ScaledClamped", AffineTransform::scale(2.3, 1.6).translatedBy(-17.3, 4.2), true},
        Move {"ShrunkClamped", AffineTransform::scale(0.4, 0.7).translatedBy(3.3, -1.2), true},
        Move {"MovedClamped", AffineTransform::translation(2.25, -3.5), true}),
    [](const testing::TestParamInfo<Move>& i) { return std::string(i.param.name); });

// A quarter turn of whole pixels copies them: bytes read whole are exactly their working values.
TEST(TransformSampling, AWholePixelTurnCopiesExactly)
{
    const Image bytes = bgraImage(40, 30, [](int x, int y) {
        return Rgba8 {std::uint8_t(x * 6), std::uint8_t(y * 7), std::uint8_t(x + y), 255};
    });
    // (x, y) → (30 − y, x), in whole numbers.
    const Image turned = bytes.transformed(AffineTransform {0, 1, -1, 0, 30, 0});
    const PixelGrid src = renderGrid(bytes, {0, 0, 40, 30}), got = renderGrid(turned, {0, 0, 30, 40});
    int mismatches = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 30; ++x)
            mismatches += !(got.at(x, y) == src.at(y, 29 - x));
    EXPECT_EQ(mismatches, 0);
}

} // namespace

} // namespace tx::test
