#include "effect_test_support.h"

using namespace tx;
using namespace tx::test;

class BlurEngine : public testing::TestWithParam<const char*> { };

TEST_P(BlurEngine, KeepsTheExtentAndSolidEdgesAtItsDefaults)
{
    // A uniform picture placed off the frame's origin: any fading at the edges shows as a change.
    const ImageRect placed {10, 6, 48, 24};
    const Image flat = Image::color({0.2, 0.5, 0.8, 1}).cropped(placed);
    const Image out = renderEngine(GetParam(), flat);
    EXPECT_EQ(out.extent(), placed);
    const PixelGrid g = renderGrid(out, {10, 6, 48, 24});
    float worst = 0;
    for (const Pixel& p : g.px) {
        ASSERT_TRUE(std::isfinite(p.r) && std::isfinite(p.g) && std::isfinite(p.b) && std::isfinite(p.a));
        worst = std::max(
            {worst, std::abs(p.r - 0.2f), std::abs(p.g - 0.5f), std::abs(p.b - 0.8f), std::abs(p.a - 1)});
    }
    // The frost moves pixels around within a uniform picture: still uniform.
    EXPECT_LT(worst, 1e-3) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(All, BlurEngine,
    testing::Values("gauss", "box", "disc", "bokeh", "motionblur", "zoomblur", "tiltshift", "glassblur"),
    [](const testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

TEST(BlurEngines, GaussianRadiusZeroIsTheInput)
{
    const Image in = rampPicture();
    EXPECT_TRUE(renderEngine("gauss", in, {{"r", 0.0}}).sameRecipe(in));
}

TEST(BlurEngines, FrostedGlassWithoutFrostIsTheGaussian)
{
    const Image in = rampPicture();
    EXPECT_EQ(maxDifference(renderEngine("glassblur", in, {{"grain", 0.0}}),
                  renderEngine("gauss", in, {{"r", 8.0}}), {0, 0, 64, 36}),
        0);
}

TEST(BlurEngines, TiltShiftKeepsTheFocusBandSharp)
{
    // One column of a 1080-row frame with alternating rows: sharp rows keep their contrast.
    const int h = 1080;
    const Image stripes = bgraImage(4, h, [](int, int y) {
        const std::uint8_t v = y % 2 ? 255 : 0;
        return Rgba8 {v, v, v, 255};
    });
    const Image out = renderEngine("tiltshift", stripes, {}, 0, {4, double(h)});
    const PixelGrid g = renderGrid(out, {1, 0, 1, h});
    const PixelGrid s = renderGrid(stripes, {1, 0, 1, h});
    const PixelGrid full
        = renderGrid(renderEngine("gauss", stripes, {{"r", 14.0}}, 0, {4, double(h)}), {1, 0, 1, h});
    for (int y = 0; y < h; ++y) {
        const double centre = y + 0.5;
        const float d = std::abs(g.at(1, y).r - s.at(1, y).r);
        if (centre >= 302.4 && centre <= 777.6) {
            EXPECT_LT(d, 1e-6) << "row " << y;
        } else if (centre < 17.28 || centre > 1062.72) {
            EXPECT_NEAR(g.at(1, y).r, full.at(1, y).r, 1e-5) << "row " << y;
        }
    }
}

TEST(BlurEngines, ZoomCentreIsAFractionOfTheFrame)
{
    // The picture sits in the frame's left half; its pixel nearest the frame centre stays sharp
    // only if the zoom is about the frame centre.
    const Image in = bgraImage(64, 36, [](int x, int y) {
        const std::uint8_t v = (x + y) % 2 ? 255 : 0;
        return Rgba8 {v, v, v, 255};
    }).transformed(AffineTransform::translation(0, 0));
    const Image out = renderEngine("zoomblur", in, {{"amt", 30.0}}, 0, {128, 36});
    // Frame centre (64, 18) is outside the picture's right edge; the right edge column blurs least.
    const float edge = std::abs(pixelAt(out, 63, 18).r - pixelAt(in, 63, 18).r);
    const float far = std::abs(pixelAt(out, 2, 18).r - pixelAt(in, 2, 18).r);
    EXPECT_LT(edge, far);
}

TEST(BlurEngines, MotionBlurAtNinetyDegreesBlursVertically)
{
    // Horizontal stripes blur away, vertical ones stay.
    const Image rows = bgraImage(40, 40, [](int, int y) {
        const std::uint8_t v = y % 2 ? 255 : 0;
        return Rgba8 {v, v, v, 255};
    });
    const Image columns = bgraImage(40, 40, [](int x, int) {
        const std::uint8_t v = x % 2 ? 255 : 0;
        return Rgba8 {v, v, v, 255};
    });
    const RenderContext::Params p {{"r", 5.0}, {"a", 90.0}};
    EXPECT_LT(std::abs(pixelAt(renderEngine("motionblur", rows, p), 20, 20).r - 0.5f), 0.1f);
    EXPECT_LT(maxDifference(renderEngine("motionblur", columns, p), columns, {0, 0, 40, 40}), 1e-6);
}
