#include "effect_test_support.h"
#include "platform/image/filter.h"
#include "platform/image/image_renderer.h"

#include <QImage>

#include <algorithm>
#include <memory>
#include <vector>

namespace tx::test {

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

namespace {

// The variable blur as its definition reads: the picture and its Gaussian blurs at a third, two
// thirds and the whole radius, blended pixel by pixel by the mask's luma (0 … 1 → 0 … 3 levels).
PixelGrid variableBlurByDefinition(const Image& in, const Image& mask, double r, const PixelRect& rect)
{
    std::vector<PixelGrid> levels {renderGrid(in, rect)};
    for (int k = 1; k <= 3; ++k)
        levels.push_back(renderGrid(in.applyingGaussianBlur(r * k / 3), rect));
    const PixelGrid m = renderGrid(mask, rect);
    PixelGrid out = levels[0];
    for (int y = rect.y; y < rect.maxY(); ++y)
        for (int x = rect.x; x < rect.maxX(); ++x) {
            const Pixel& p = m.at(x, y);
            const float k = p.a > 0 ? (0.2126f * p.r + 0.7152f * p.g + 0.0722f * p.b) / p.a : 0.0f;
            const float u = std::clamp(k, 0.0f, 1.0f) * 3;
            const int lo = std::min(int(u), 2);
            const float t = u - float(lo);
            const Pixel& a = levels[std::size_t(lo)].at(x, y);
            const Pixel& b = levels[std::size_t(lo) + 1].at(x, y);
            Pixel& o = const_cast<Pixel&>(out.at(x, y));
            o = {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
        }
    return out;
}

// The picture's bytes marked opaque, as the frame renderer marks a decoded video frame: an input
// the blurs may read straight from its bytes.
Image decodedFrame(const Image& pic, int w, int h)
{
    auto held = std::make_shared<QImage>(ImageRenderer().renderToQImage(pic, {0, 0, w, h}));
    const std::uint8_t* bits = held->constBits();
    return Image::fromBgra(
        std::shared_ptr<const void>(held, bits), bits, w, h, int(held->bytesPerLine()), true);
}

Image linearRamp(double from, double to)
{
    return Filter::apply("CILinearGradient",
        {{"inputPoint0", ImageVector(0, from)}, {"inputPoint1", ImageVector(0, to)},
            {"inputColor0", ImageColor::black()}, {"inputColor1", ImageColor::white()}});
}

} // namespace

TEST(BlurEngines, TiltShiftIsTheMaskedBlendOfThreeGaussians)
{
    // Each blur is computed only over the rows that read it; the result must still be the blend by
    // definition, with the focus band, the ramps and the fully blurred ends all in one small frame,
    // and with blurs wide enough for the coarse grids. The mask covers the render frame only: a
    // picture wider than its frame stays sharp beyond it.
    struct Case {
        double r, pos, band, frameWidth;
    } cases[] = {{14, 0.5, 0.22, 48}, {6, 0.3, 0.1, 48}, {40, 0.6, 0.15, 48}, {2.5, 0.5, 0.05, 48},
        {9, 0.45, 0.12, 29.5}};
    const int w = 48, h = 160;
    const Image picture = bgraImage(w, h, [](int x, int y) {
        return Rgba8 {std::uint8_t((x * 37 + y * 11) % 256), std::uint8_t(((x / 3 + y / 5) % 2) * 230),
            std::uint8_t(y * 255 / 160), 255};
    });
    // A picture the blur evaluates, a decoded frame whose bytes it reads itself, and a picture made
    // from state prepared for the render (gone once the tiles run).
    const struct {
        const char* name;
        Image in;
    } inputs[] {{"picture", picture}, {"decoded frame", decodedFrame(picture, w, h)},
        {"prepared", picture.applyingGaussianBlur(1.5).cropped(picture.extent())}};
    for (const auto& [name, in] : inputs)
        for (const Case& c : cases) {
            const double y0 = c.pos * h, b = c.band * h;
            const ImageRect frame {0, 0, c.frameWidth, double(h)};
            const Image mask = Filter::apply("CIAdditionCompositing",
                {{"inputImage", linearRamp(y0 + b, y0 + 2.2 * b).cropped(frame)},
                    {"inputBackgroundImage", linearRamp(y0 - b, y0 - 2.2 * b).cropped(frame)}});
            const Image out = renderEngine("tiltshift", in, {{"r", c.r}, {"pos", c.pos}, {"band", c.band}}, 0,
                {c.frameWidth, double(h)});
            const PixelRect all {0, 0, w, h};
            EXPECT_LT(worstDifference(renderGrid(out, all),
                          variableBlurByDefinition(in.clampedToExtent(), mask, c.r, all)),
                1e-5)
                << name << ", r " << c.r << " pos " << c.pos << " band " << c.band << " frame "
                << c.frameWidth;
        }
}

TEST(BlurEngines, MaskedBlurFollowsAMaskThatChangesAlongEveryRow)
{
    // A radial mask: every row mixes places, levels and runs of rows; a transparent corner and a
    // half-transparent ring read the mask's unpremultiplied luma.
    const int w = 90, h = 70;
    const Image in = rampPicture(w, h).clampedToExtent();
    const Image radial = Filter::apply("CIRadialGradient",
        {{"inputCenter", ImageVector(40, 30)}, {"inputRadius0", 6.0}, {"inputRadius1", 38.0},
            {"inputColor0", ImageColor::black()}, {"inputColor1", ImageColor {1, 1, 1, 0.5}}});
    const Image mask = radial.cropped({0, 0, 80, 64});
    for (const double r : {3.0, 9.0, 30.0}) {
        const Image out = Filter::apply(
            "CIMaskedVariableBlur", {{"inputImage", in}, {"inputMask", mask}, {"inputRadius", r}});
        const PixelRect all {0, 0, w, h};
        EXPECT_LT(worstDifference(renderGrid(out, all), variableBlurByDefinition(in, mask, r, all)), 1e-5)
            << r;
    }
}

TEST(BlurEngines, DisplacementSamplesThePictureAtEachMovedCentre)
{
    // The definition: the picture read bilinearly (transparent outside it) at each pixel centre moved
    // by (red − 0.5, green − 0.5) × scale of the displacement picture. Its values run past 0 … 1 at
    // the right, so that reads leave the window the filter asked for and the picture itself.
    const int w = 40, h = 30;
    const PixelGrid src = renderGrid(rampPicture(w, h), {0, 0, w, h});
    const Image disp = bgraImage(w, h, [](int x, int y) {
        return Rgba8 {std::uint8_t((x * 53 + y * 19) % 256), std::uint8_t((x * 7 + y * 41) % 256), 0, 255};
    });
    const Image wild = Image::color({2.5, -1.5, 0, 1}).cropped({30, 0, 10, 30});
    const Image d = wild.compositedOver(disp);
    const PixelGrid dg = renderGrid(d, {0, 0, w, h});
    for (const double scale : {6.0, -13.5}) {
        const Image out = Filter::apply("CIDisplacementDistortion",
            {{"inputImage", rampPicture(w, h)}, {"inputDisplacementImage", d}, {"inputScale", scale}});
        const PixelGrid got = renderGrid(out, {0, 0, w, h});
        const auto at
            = [&](int x, int y) { return x >= 0 && x < w && y >= 0 && y < h ? src.at(x, y) : Pixel {}; };
        float worst = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Pixel& q = dg.at(x, y);
                const double fx = x + (q.r - 0.5) * scale, fy = y + (q.g - 0.5) * scale;
                const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
                const double tx = fx - x0, ty = fy - y0;
                const auto mix = [&](float Pixel::*c) {
                    const double top = at(x0, y0).*c + (at(x0 + 1, y0).*c - at(x0, y0).*c) * tx;
                    const double bottom
                        = at(x0, y0 + 1).*c + (at(x0 + 1, y0 + 1).*c - at(x0, y0 + 1).*c) * tx;
                    return top + (bottom - top) * ty;
                };
                const Pixel& p = got.at(x, y);
                worst = std::max(
                    {worst, float(std::abs(p.r - mix(&Pixel::r))), float(std::abs(p.g - mix(&Pixel::g))),
                        float(std::abs(p.b - mix(&Pixel::b))), float(std::abs(p.a - mix(&Pixel::a)))});
            }
        EXPECT_LT(worst, 1e-4) << scale;
    }
}

} // namespace tx::test
