#include "render/mask_extras.h"

#include "platform/image/image_renderer.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

namespace tx {

namespace {

constexpr QSize kMaskFrame(40, 20);

// A rectangle mask centred in the frame: 20x10 px with the frame's 40x20.
MaskSettings box()
{
    MaskSettings m;
    m.enabled = true;
    m.w = Keyframed(0.5);
    m.h = Keyframed(0.5);
    m.feather = 0;
    return m;
}

Image red()
{
    return Image::color(ImageColor {1, 0, 0, 1}).cropped({0, 0, 40, 20});
}

// Pixel at (x, y) in working space (y up) as 8-bit ARGB.
QRgb at(const Image& image, int x, int y)
{
    const ImageRenderer renderer;
    const QImage picture = renderer.renderToQImage(image, {0, 0, kMaskFrame.width(), kMaskFrame.height()});
    return picture.pixel(x, kMaskFrame.height() - 1 - y);
}

struct WantedCase {
    const char* name;
    MaskSettings mask;
    bool wanted;
};

MaskSettings with(void (*change)(MaskSettings&))
{
    MaskSettings m = box();
    change(m);
    return m;
}

class MaskExtrasWantedTest : public testing::TestWithParam<WantedCase> { };

TEST_P(MaskExtrasWantedTest, AnswersForRectanglesWithAnExtraOnly)
{
    EXPECT_EQ(MaskExtras::wanted(GetParam().mask), GetParam().wanted);
}

INSTANTIATE_TEST_SUITE_P(Cases, MaskExtrasWantedTest,
    testing::Values(WantedCase {"plain", box(), false},
        WantedCase {"cornerAtHalfPixel", with([](MaskSettings& m) { m.corner = 0.5; }), false},
        WantedCase {"corner", with([](MaskSettings& m) { m.corner = 0.6; }), true},
        WantedCase {"borderAtHalfPixel", with([](MaskSettings& m) { m.border = 0.5; }), false},
        WantedCase {"border", with([](MaskSettings& m) { m.border = 3; }), true},
        WantedCase {"edgeOfFour", with([](MaskSettings& m) {
                        m.edge = QList<double> {0, 0, 1, 1};
                    }),
            true},
        WantedCase {"edgeOfThree", with([](MaskSettings& m) {
                        m.edge = QList<double> {0, 0, 1};
                    }),
            false},
        WantedCase {"ellipseWithExtras", with([](MaskSettings& m) {
                        m.shape = MaskSettings::Shape::ellipse;
                        m.corner = 10;
                        m.border = 4;
                        m.edge = QList<double> {0, 0, 1, 1};
                    }),
            false}),
    [](const testing::TestParamInfo<WantedCase>& info) { return std::string(info.param.name); });

TEST(MaskExtrasTest, RectangleIsStandardisedAndReadAtTheGivenTime)
{
    MaskSettings m = box();
    m.w = Keyframed(-0.5); // a negative width moves the origin
    m.cx.setKey(0, 0.5);
    m.cx.setKey(2, 0.75);
    m.cx.keys[0].smooth = false;
    const ImageRect r = MaskExtras::rectangle(m, 2, kMaskFrame);
    EXPECT_DOUBLE_EQ(r.x, 20);
    EXPECT_DOUBLE_EQ(r.width, 20);
    EXPECT_DOUBLE_EQ(r.y, 5);
    EXPECT_DOUBLE_EQ(r.height, 10);
}

TEST(MaskExtrasTest, CoverageIsWhiteInsideTheRoundedRectangleAndBlackElsewhere)
{
    const ImageRect rect {10, 5, 20, 10};
    const Image square = MaskExtras::coverage(rect, 0, std::nullopt, 0, kMaskFrame);
    EXPECT_EQ(at(square, 10, 5), 0xFFFFFFFFu); // corner pixel kept
    EXPECT_EQ(at(square, 9, 5), 0xFF000000u);
    EXPECT_EQ(square.extent(), (ImageRect {0, 0, 40, 20}));

    const Image rounded = MaskExtras::coverage(rect, 4, std::nullopt, 0, kMaskFrame);
    EXPECT_EQ(at(rounded, 10, 5), 0xFF000000u); // corner cut away
    EXPECT_EQ(at(rounded, 20, 10), 0xFFFFFFFFu);
    EXPECT_EQ(at(rounded, 10, 10), 0xFFFFFFFFu); // straight side untouched

    // A huge radius is limited to half the shorter side; a sliver is all black.
    EXPECT_EQ(at(MaskExtras::coverage(rect, 1000, std::nullopt, 0, kMaskFrame), 20, 10), 0xFFFFFFFFu);
    EXPECT_EQ(
        at(MaskExtras::coverage({10, 5, 0.5, 10}, 0, std::nullopt, 0, kMaskFrame), 10, 10), 0xFF000000u);
}

TEST(MaskExtrasTest, HalfPlaneKeepsTheLeftOfTheEdgeFromTheInset)
{
    // A vertical line at x = 20 going up: its left is x < 20.
    const MaskExtras::Edge up {0.5, 0, 0.5, 1};
    const Image plane = MaskExtras::halfPlane(up, 0, kMaskFrame);
    EXPECT_EQ(at(plane, 15, 10), 0xFFFFFFFFu);
    EXPECT_EQ(at(plane, 25, 10), 0xFF000000u);
    // Inset 5 moves the start of the kept side to x = 15.
    const Image inset = MaskExtras::halfPlane(up, 5, kMaskFrame);
    EXPECT_EQ(at(inset, 17, 10), 0xFF000000u);
    EXPECT_EQ(at(inset, 12, 10), 0xFFFFFFFFu);
    // Two equal points give a finite picture, not NaN.
    const Image degenerate = MaskExtras::halfPlane({0.5, 0.5, 0.5, 0.5}, 0, kMaskFrame);
    const ImageRenderer renderer;
    for (const Pixel& p : renderer.renderPixels(degenerate, {0, 0, 40, 20}))
        ASSERT_TRUE(std::isfinite(p.a));
}

TEST(MaskExtrasTest, ApplyCutsThePictureAndDrawsTheBorderRingInside)
{
    MaskSettings m = box();
    m.border = 2;
    m.borderColor = RGBA {0, 0, 1, 1};
    const Image out = MaskExtras::apply(red(), m, 0, kMaskFrame);
    // The layer ends at the mask's reach: the 20x10 box and two pixels around it.
    EXPECT_EQ(out.extent(), (ImageRect {8, 3, 24, 14}));
    EXPECT_EQ(at(out, 5, 10), 0x00000000u); // outside: transparent
    EXPECT_EQ(at(out, 10, 10), 0xFF0000FFu); // ring, inside the rectangle
    EXPECT_EQ(at(out, 11, 10), 0xFF0000FFu);
    EXPECT_EQ(at(out, 12, 10), 0xFFFF0000u); // picture inside the inner shape

    // Without a colour the ring is opaque white; a border wider than half the box fills it.
    m.borderColor.reset();
    m.border = 6;
    EXPECT_EQ(at(MaskExtras::apply(red(), m, 0, kMaskFrame), 20, 10), 0xFFFFFFFFu);

    // Inverted: the outside is kept and no ring is drawn.
    m.border = 2;
    m.invert = true;
    const Image inverted = MaskExtras::apply(red(), m, 0, kMaskFrame);
    EXPECT_EQ(at(inverted, 5, 10), 0xFFFF0000u);
    EXPECT_EQ(at(inverted, 10, 10), 0x00000000u);
    EXPECT_EQ(at(inverted, 20, 10), 0x00000000u);
}

TEST(MaskExtrasTest, ApplyCutsAlongTheEdgeAndRunsTheRingAlongIt)
{
    MaskSettings m = box();
    m.w = Keyframed(1);
    m.h = Keyframed(1);
    m.edge = QList<double> {0.5, 0, 0.5, 1}; // keep x < 20
    m.border = 2;
    m.borderColor = RGBA {0, 1, 0, 1};
    const Image out = MaskExtras::apply(red(), m, 0, kMaskFrame);
    EXPECT_EQ(at(out, 25, 10), 0x00000000u);
    // The cut line and the inner line each have a one-pixel ramp (x 19 to 20, and 17 to 18).
    EXPECT_EQ(qAlpha(at(out, 19, 10)), 128);
    EXPECT_EQ(at(out, 18, 10), 0xFF00FF00u); // ring along the cut
    EXPECT_EQ(at(out, 16, 10), 0xFFFF0000u);
}

TEST(MaskExtrasTest, FeatherSoftensOnlyTheOuterEdge)
{
    MaskSettings m = box();
    m.feather = 3;
    m.border = 2;
    const Image out = MaskExtras::apply(red(), m, 0, kMaskFrame);
    const QRgb outside = at(out, 8, 10), edge = at(out, 10, 10);
    EXPECT_GT(qAlpha(outside), 0); // the feather reaches outside the box
    EXPECT_LT(qAlpha(edge), 255);
    // The inner edge of the ring stays sharp: white ring, then red picture, pixel to pixel.
    const QRgb ring = at(out, 11, 10), inside = at(out, 12, 10);
    EXPECT_EQ(qGreen(ring), qRed(ring));
    EXPECT_EQ(qGreen(inside), 0);
    EXPECT_GT(qRed(inside), 0);
}

} // namespace

} // namespace tx
