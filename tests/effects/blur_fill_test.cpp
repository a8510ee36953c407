/*
 * Checks how the empty bars beside a fitted picture are filled in the blur, mirror and plain
 * colour styles. Some tests render through the engine and read pixels in the bars; others call the
 * scale, style, blur strength and reflection helpers directly. The shared test picture gives each
 * column its own red, so a reading tells which source column was sampled.
 */
#include "effect_test_support.h"
#include "effects/blur_fill.h"
#include "effects/retouch_kernels.h"

namespace tx::test {

namespace {

RenderContext context(RenderSize size, RenderContext::Params p)
{
    const Engine* e = Engines::find("blurfill");
    EXPECT_NE(e, nullptr);
    return RenderContext(0, size, withDefaults(std::move(p), e->params));
}

Image render(const Image& in, RenderSize size, RenderContext::Params p = {})
{
    return Engines::find("blurfill")->render(in, RenderContext(0, size, std::move(p)));
}

// A tall picture fitted into a 64 × 36 frame: 20 × 36 in the middle, columns coloured by x.
Image tall()
{
    // Red runs from 10 to 238 in steps of 12, within a byte. The shift of 22 is (64 − 20) / 2,
    // leaving bars at x 0 to 21 and 42 to 63.
    return bgraImage(20, 36, [](int x, int) {
        return Rgba8 {std::uint8_t(10 + 12 * x), 128, 60, 255};
    }).transformed(AffineTransform::translation(22, 0));
}

TEST(BlurFill, PicturesThatCoverTheFrameComeBackUnchanged)
{
    for (const ImageRect r : {ImageRect {0, 0, 1920, 1080}, ImageRect {0, 0, 1919, 1079}}) {
        const Image in = Image::color({0.2, 0.4, 0.6, 1}).cropped(r);
        EXPECT_TRUE(render(in, {1920, 1080}).sameRecipe(in)) << r.width;
    }
    const Image sliver = Image::color({1, 1, 1, 1}).cropped({100, 0, 4, 1080});
    EXPECT_TRUE(render(sliver, {1920, 1080}).sameRecipe(sliver));
}

TEST(BlurFill, GeometryOfTheStyles)
{
    const ImageRect frame {0, 0, 1920, 1080}, portrait {656.25, 0, 607.5, 1080};
    // The width decides: 1920 / 607.5 = 3.16, times the zoom of 1.1, is 3.477.
    EXPECT_NEAR(BlurFill::copyScale(portrait, frame, 1.1), 3.48, 0.005);
    struct Case {
        double stored;
        BlurFill::Style style;
    };
    // The stored number is rounded, not cut: 1.4 gives 1, mirror, and 1.5 gives 2, colour. 2.6
    // rounds to 3, past the last style, and falls back to blur.
    for (const Case& c : {Case {1.4, BlurFill::Style::mirror}, Case {1.5, BlurFill::Style::colour},
             Case {2.6, BlurFill::Style::blur}, Case {0.5, BlurFill::Style::mirror},
             Case {0, BlurFill::Style::blur}, Case {-0.4, BlurFill::Style::blur}})
        EXPECT_EQ(BlurFill::styleOf(c.stored), c.style) << c.stored;
    EXPECT_DOUBLE_EQ(BlurFill::sigma(BlurFill::Style::blur, 40, 1080), 40);
    // Mirror takes 0.35 of the setting, 40 × 0.35 = 14. Both styles scale with the frame height
    // over 1080.
    EXPECT_DOUBLE_EQ(BlurFill::sigma(BlurFill::Style::mirror, 40, 1080), 14);
    EXPECT_DOUBLE_EQ(BlurFill::sigma(BlurFill::Style::blur, 40, 2160), 80);
    EXPECT_DOUBLE_EQ(BlurFill::sigma(BlurFill::Style::mirror, 40, 2160), 28);
}

TEST(BlurFill, FillsTheWholeFrameAndLeavesThePictureAlone)
{
    const Image in = tall();
    for (double style : {0.0, 1.0, 2.0}) {
        const Image out = render(in, {64, 36}, {{"style", style}});
        EXPECT_EQ(out.extent(), (ImageRect {0, 0, 64, 36}));
        const PixelGrid g = renderGrid(out, {0, 0, 64, 36});
        for (int x : {0, 10, 50, 63})
            EXPECT_NEAR(g.at(x, 18).a, 1, 1e-5) << style << " " << x;
        EXPECT_LT(maxDifference(out.cropped({22, 0, 20, 36}), in, {22, 0, 20, 36}), 1e-5) << style;
    }
}

TEST(BlurFill, DarkeningLowersTheFillByUpToTwoPointTwoStops)
{
    const ImageColor grey {0.5, 0.5, 0.5, 1};
    const Image in = Image::color(grey).cropped({22, 0, 20, 36});
    const Image plain = Image::color(grey).cropped({0, 0, 1, 1});
    const Image darker = plain.applyingFilter("CIExposureAdjust", {{"inputEV", -2.2}});
    const auto bar = [&](double dark) { return pixelAt(render(in, {64, 36}, {{"dark", dark}}), 2, 18); };
    // 0.001 would mean 0.0022 stops, about 0.0008 off the grey and more than the tolerance, so a
    // darkening this small has to count as none. Full darkening multiplies by 2^−2.2, about 0.22,
    // which gives 0.109.
    EXPECT_NEAR(bar(0.001).r, 0.5, 1e-4);
    EXPECT_NEAR(bar(1).r, pixelAt(darker, 0, 0).r, 1e-4);
    EXPECT_LT(bar(1).r, 0.5 * 0.3);
}

TEST(BlurFill, ColourStyleIsAPlainColour)
{
    const Image out = render(tall(), {64, 36}, {{"style", 2}, {"blur", 80}, {"dark", 1}, {"sat", 0}});
    const Pixel p = pixelAt(out, 3, 3);
    EXPECT_NEAR(p.r, 0.1, 1e-4);
    EXPECT_NEAR(p.g, 0.1, 1e-4);
    EXPECT_NEAR(p.b, 0.1, 1e-4);
}

TEST(BlurFill, MirrorStyleReflectsThePictureAtItsEdges)
{
    // A point exactly on the far edge lands half a pixel inside, on the last column's centre.
    // Beyond the edge it reflects: 200 − 120 = 80.
    const ImagePoint edge = KA::mirrorPoint({100, 5}, 0, 0, 100, 10);
    EXPECT_DOUBLE_EQ(edge.x, 99.5);
    EXPECT_DOUBLE_EQ(KA::mirrorPoint({120, 5}, 0, 0, 100, 10).x, 80);
    EXPECT_DOUBLE_EQ(KA::mirrorPoint({-20, 5}, 0, 0, 100, 10).x, 20);

    const Image in = tall();
    const Image out = render(in, {64, 36}, {{"style", 1}, {"blur", 0}, {"dark", 0}, {"sat", 1}});
    const PixelGrid g = renderGrid(out, {0, 0, 64, 36});
    const PixelGrid src = renderGrid(in, {22, 0, 20, 36});
    EXPECT_NEAR(g.at(42, 18).r, src.at(41, 18).r, 1e-4); // just right of the picture: its last column
    // Reflected twice: centre 62.5 goes about the right edge 42 to 21.5, left of the picture, then
    // about 22 to 22.5.
    EXPECT_NEAR(g.at(62, 18).r, src.at(22, 18).r, 1e-4); // a picture-width further: its first column
    EXPECT_NEAR(g.at(21, 18).r, src.at(22, 18).r, 1e-4);
}

TEST(BlurFill, BlurStyleEnlargesTheCopyAboutTheFrameCentre)
{
    const RenderContext c = context({64, 36}, {{"blur", 0}, {"dark", 0}, {"sat", 1}, {"zoom", 1}});
    const Image out = BlurFill::fill(tall(), c);
    // k = 64 / 20 = 3.2: frame x 10.5 reads picture x 32 + (10.5 − 32) / 3.2 = 25.28, between the
    // centres of columns 24 and 25 (red 34 and 46).
    EXPECT_NEAR(pixelAt(out, 10, 18).r, (34 + 12 * 0.78125) / 255, 0.004);
    // Centre 0.5 reads 32 − 31.5 / 3.2 = 22.16, short of the first column's centre at 22.5, so its
    // red of 10 comes through unmixed.
    EXPECT_NEAR(pixelAt(out, 0, 18).r, 10.0 / 255, 0.004); // the copy's edge, extended
}

} // namespace

} // namespace tx::test
