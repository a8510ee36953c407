#include "effect_test_support.h"

#include "platform/image/filter.h"

#include <numeric>

namespace tx::test {

namespace {
constexpr RenderSize kSize {640, 360};
const PixelRect kWhole {0, 0, 640, 360};

// Red = x / 640 and green = y / 360 at every point (exact linear ramps, so a pixel's colour says
// which input point it shows), cropped to the frame.
Image positionPicture()
{
    const Image red = Filter::apply("CILinearGradient",
        {{"inputPoint0", ImageVector(0, 0)}, {"inputPoint1", ImageVector(640, 0)},
            {"inputColor0", ImageColor {0, 0, 0, 1}}, {"inputColor1", ImageColor {1, 0, 0, 1}}});
    const Image green = Filter::apply("CILinearGradient",
        {{"inputPoint0", ImageVector(0, 0)}, {"inputPoint1", ImageVector(0, 360)},
            {"inputColor0", ImageColor {0, 0, 0, 1}}, {"inputColor1", ImageColor {0, 1, 0, 1}}});
    return Filter::apply("CIAdditionCompositing", {{"inputImage", red}, {"inputBackgroundImage", green}})
        .cropped({0, 0, 640, 360});
}

// The input point shown at the centre of pixel (x, y).
ImagePoint shownAt(const Image& out, int x, int y)
{
    const Pixel p = pixelAt(out, x, y);
    return {p.r * 640.0, p.g * 360.0};
}

Image motion(std::string_view id, RenderContext::Params p, double t, const Image& in = positionPicture())
{
    return renderEngine(id, in, std::move(p), t, kSize);
}

// The scale of a picture zoomed about the centre: from the input points two pixels show.
double zoomOf(const Image& out)
{
    return 40.0 / (shownAt(out, 340, 180).x - shownAt(out, 300, 180).x);
}

Image grey(float v, int w = 96, int h = 54)
{
    return Image::color({v, v, v, 1}).cropped({0, 0, double(w), double(h)});
}
} // namespace

TEST(MotionEngines, ShakeAtTimeZeroIsAnOffsetAndAZoom)
{
    const double amt = 10, zoom = 1 + 2.4 * amt / 640;
    const Image out = motion("shake", {{"amt", amt}}, 0);
    // Output point q shows input point (q − centre − d) / zoom + centre.
    const ImagePoint src = shownAt(out, 320, 180);
    const double dx = 320.5 - 320 - zoom * (src.x - 320), dy = 180.5 - 180 - zoom * (src.y - 180);
    EXPECT_NEAR(dx, 0.289 * amt, 0.01 * amt);
    EXPECT_NEAR(dy, 0.717 * amt, 0.01 * amt);
    EXPECT_NEAR(zoomOf(motion("shake", {{"amt", amt}, {"rot", 0}}, 0)), zoom, 1e-3);
    const Image in = positionPicture();
    EXPECT_EQ(maxDifference(motion("shake", {{"amt", 0.0}}, 0, in), in, kWhole), 0);
    EXPECT_EQ(motion("shake", {}, 0.3).extent(), in.extent());
}

TEST(MotionEngines, PulsePeaksOnEveryBeat)
{
    for (const double t : {0.0, 0.5, 1.0})
        EXPECT_NEAR(zoomOf(motion("pulse", {{"amt", 0.2}}, t)), 1.2, 1e-3) << t;
    EXPECT_NEAR(zoomOf(motion("pulse", {{"amt", 0.2}}, 0.4999)), 1 + 0.2 * std::exp(-6 * 0.9998), 1e-3);
}

TEST(MotionEngines, StrobeIsDarkInTheSecondHalfOfEachCycle)
{
    const Image in = grey(0.5f);
    const PixelRect r {0, 0, 96, 54};
    for (const double t : {0.0, 0.08, 0.17})
        EXPECT_EQ(maxDifference(renderEngine("strobe", in, {}, t), in, r), 0) << t;
    for (const double t : {0.0834, 0.12, 0.166})
        EXPECT_NEAR(pixelAt(renderEngine("strobe", in, {}, t), 5, 5).r, 0.5 * std::pow(2.0, -3.2), 1e-4) << t;
    EXPECT_EQ(maxDifference(renderEngine("strobe", in, {{"amt", 0.0}}, 0.12), in, r), 0);
}

TEST(MotionEngines, FlickerLeavesTheFirstFrameAlone)
{
    const Image in = grey(0.5f);
    EXPECT_EQ(maxDifference(renderEngine("flicker", in, {}, 0), in, {0, 0, 96, 54}), 0);
    EXPECT_GT(maxDifference(renderEngine("flicker", in, {{"amt", 1.0}}, 0.3), in, {0, 0, 96, 54}), 0.01);
}

TEST(MotionEngines, SpinTurnsAQuarterInASecondLeavingClearCorners)
{
    const Image out = motion("spin", {{"deg", 90.0}}, 1);
    // Turned counter-clockwise a quarter: the pixel centre (50.5, 0.5) from the frame centre shows
    // the input point (0.5, −50.5) from it.
    const ImagePoint src = shownAt(out, 370, 180);
    EXPECT_NEAR(src.x, 320.5, 0.05);
    EXPECT_NEAR(src.y, 129.5, 0.05);
    EXPECT_EQ(pixelAt(out, 2, 2).a, 0);
}

TEST(MotionEngines, PushInPullsOutToItsFloor)
{
    EXPECT_NEAR(zoomOf(motion("kenburns", {{"amt", -0.1}}, 8)), 0.2, 1e-3);
    EXPECT_NEAR(zoomOf(motion("kenburns", {{"amt", -0.1}}, 20)), 0.2, 1e-3);
    EXPECT_NEAR(zoomOf(motion("kenburns", {}, 10)), 1.2, 1e-3);
}

class PrintEngine : public testing::TestWithParam<const char*> { };

TEST_P(PrintEngine, KeepsTheExtentAndTurnsUniformGreyIntoAUniformPattern)
{
    const Image in = grey(0.5f);
    const Image out = renderEngine(GetParam(), in, {}, 0, {96, 54});
    EXPECT_EQ(out.extent(), in.extent());
    const PixelGrid g = renderGrid(out, {0, 0, 96, 54});
    float lo = 1, hi = 0;
    double left = 0, right = 0;
    for (int y = 0; y < 54; ++y)
        for (int x = 0; x < 96; ++x) {
            const Pixel& p = g.at(x, y);
            lo = std::min(lo, p.r);
            hi = std::max(hi, p.r);
            (x < 48 ? left : right) += p.r;
            ASSERT_EQ(p.a, 1);
        }
    EXPECT_LT(lo, 0.1f) << GetParam();
    EXPECT_GT(hi, 0.9f) << GetParam();
    // The same share of ink on both halves of the frame.
    EXPECT_NEAR(left / (48 * 54), right / (48 * 54), 0.08) << GetParam();
    // Paper stays paper.
    for (const Pixel& p : renderGrid(renderEngine(GetParam(), grey(1), {}, 0, {96, 54}), {0, 0, 96, 54}).px)
        ASSERT_NEAR(p.r, 1, 1e-5) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(All, PrintEngine, testing::Values("dots", "lines", "cmyk", "hatch", "circles"),
    [](const testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

TEST(PrintEngines, CmykInksAColourWithItsOwnScreens)
{
    const Image red = Image::color({1, 0, 0, 1}).cropped({0, 0, 96, 54});
    const PixelGrid g = renderGrid(renderEngine("cmyk", red, {}, 0, {96, 54}), {0, 0, 96, 54});
    // Red is magenta and yellow ink on paper: red stays at full strength, green and blue fall.
    double green = 0;
    for (const Pixel& p : g.px) {
        ASSERT_NEAR(p.r, 1, 1e-5);
        green += p.g;
    }
    EXPECT_LT(green / double(g.px.size()), 0.5);
}

} // namespace tx::test
