/*
 * Checks how the title and second line are sized, fitted and placed, then that rendered pixels
 * agree with that layout. startSize() picks a size from the style, fit() shrinks it until the text
 * fits, and layout() returns the blocks with the looks they use. Blocks measure y upward from the
 * bottom edge, so the pixel test has to flip them before comparing.
 */
#include "tools/cover/cover_renderer.h"
#include "tools/cover/cover_text.h"

#include <gtest/gtest.h>

namespace tx {
namespace {

// The default design with a short title; tests change the one property they are about.
CoverDesign plain(CoverTitleStyle style = CoverTitleStyle::bold)
{
    CoverDesign d;
    d.style = style;
    d.title = QStringLiteral("Trip");
    return d;
}

TEST(CoverText, StartSizeFollowsTheStyleAndTheClampedTextSize)
{
    struct Case {
        CoverTitleStyle style;
        double textSize;
        double expected;
    };
    // Each style has its own share of the 720 px, 0.2 for bold and gaming. The text size
    // multiplies it after being held between 0.4 and 1.6, so 2 gives 230.4 and 0.2 gives 57.6.
    for (const Case& c : {Case {CoverTitleStyle::bold, 1, 144}, Case {CoverTitleStyle::bold, 2, 144 * 1.6},
             Case {CoverTitleStyle::bold, 0.2, 144 * 0.4}, Case {CoverTitleStyle::release, 1, 0.14 * 720},
             Case {CoverTitleStyle::vlog, 1, 0.13 * 720}, Case {CoverTitleStyle::minimal, 1, 0.09 * 720},
             Case {CoverTitleStyle::gaming, 1, 144}}) {
        CoverDesign d = plain(c.style);
        d.textSize = c.textSize;
        EXPECT_NEAR(CoverText::startSize(d, 720), c.expected, 1e-9);
    }
}

TEST(CoverText, FitShrinksBySevenPercentDownToTheLeastSize)
{
    std::vector<double> tried;
    const CoverDesign d = plain();
    // The height limit of 1 can't be met, so fit() walks through all its sizes: 144, 133.92 and so
    // on, each 0.93 of the one before. The last one is exactly 25.2 instead of falling below it.
    // The callback notes each size asked for.
    const CoverText::Fitted f = CoverText::fit(QStringLiteral("WORDS"), 144, 25.2, 1201.2, 1, [&](double s) {
        tried.push_back(s);
        return CoverText::looks(d, s).first;
    });
    ASSERT_GE(tried.size(), 3u);
    EXPECT_DOUBLE_EQ(tried[0], 144);
    EXPECT_NEAR(tried[1], 144 * 0.93, 1e-9);
    EXPECT_DOUBLE_EQ(tried.back(), 25.2) << "too tall at every size: ends at the least size";
    EXPECT_NEAR(f.look.font.pointSizeF(), 25.2, 1e-9);
}

TEST(CoverText, ALongWordShrinksUntilItFitsOnOneLine)
{
    CoverDesign d = plain();
    // One word without spaces offers no place to wrap, so shrinking is the one way to fit it.
    d.title = QStringLiteral("SUPERCALIFRAGILISTICEXPIALIDOCIOUS");
    const CoverText::Placed placed = CoverText::layout(d, 1280, 720);
    ASSERT_FALSE(placed.title.isEmpty());
    const double maxW = 1280 - 2 * 0.055 * 720;
    EXPECT_LT(placed.titleLook.font.pointSizeF(), 144);
    // The outline adds its stroke on both sides of the word, so it counts twice against the 1200.8
    // px available.
    EXPECT_LE(CoverText::widestWord(d.title, placed.titleLook) + 2 * placed.titleLook.stroke, maxW);
}

TEST(CoverText, BlockSitsOnTheInsetsOfItsPlacement)
{
    CoverDesign d = plain();
    d.placement = CoverPlacement::bottom;
    const CoverText::Placed tall = CoverText::layout(d, 1080, 1920);
    // On a tall cover the bottom inset is 0.17 of the height, 326.4 px, while the sides keep the
    // usual margin of 59.4. The wide cover below uses its 39.6 px margin for both.
    EXPECT_NEAR(tall.title.y(), 0.17 * 1920, 1e-9);
    EXPECT_NEAR(tall.title.x(), 0.055 * 1080, 1e-9);
    EXPECT_LE(tall.title.height(), 0.36 * 1920 + 2 * tall.titleLook.stroke + 3);

    const CoverText::Placed wide = CoverText::layout(d, 1280, 720);
    EXPECT_NEAR(wide.title.y(), 0.055 * 720, 1e-9);
    EXPECT_NEAR(wide.title.width(), 1280 - 2 * 0.055 * 720, 1e-9);

    d.placement = CoverPlacement::top;
    const CoverText::Placed top = CoverText::layout(d, 1280, 720);
    // With y running upward, the block's top edge is y plus height, one margin below 720.
    EXPECT_NEAR(top.title.y() + top.title.height(), 720 - 0.055 * 720, 1e-9);
    d.placement = CoverPlacement::middle;
    const CoverText::Placed middle = CoverText::layout(d, 1280, 720);
    EXPECT_NEAR(middle.title.center().y(), 360, 1e-9);

    // 0.01 * 720 adds 7.2 px to the 39.6 px margin, so the text starts at 46.8.
    d.frame = 0.01; // the border widens the margin
    EXPECT_NEAR(CoverText::layout(d, 1280, 720).title.x(), 0.055 * 720 + 7.2, 1e-9);
}

TEST(CoverText, BlankLinesAreLeftOutAndASecondLineAloneHasNoGap)
{
    CoverDesign d = plain();
    // Blanks and a line break count as no title, so no block is reserved for it.
    d.title = QStringLiteral("  \n ");
    const CoverText::Placed none = CoverText::layout(d, 1280, 720);
    EXPECT_TRUE(none.title.isEmpty());
    EXPECT_TRUE(none.subtitle.isEmpty());

    d.subtitle = QStringLiteral("out now");
    const CoverText::Placed sub = CoverText::layout(d, 1280, 720);
    EXPECT_TRUE(sub.title.isEmpty());
    // The second line alone rests on the bottom inset, with no room kept for a title above it.
    EXPECT_NEAR(sub.subtitle.y(), 0.055 * 720, 1e-9);

    d.title = QStringLiteral("Trip");
    const CoverText::Placed both = CoverText::layout(d, 1280, 720);
    // From the second line's top edge up to the title's bottom edge. It is 18 px plus the larger
    // of the two box paddings, so that a box behind either line doesn't eat up the gap.
    const double gap = both.title.y() - (both.subtitle.y() + both.subtitle.height());
    EXPECT_NEAR(gap, 0.025 * 720 + std::max(both.titleLook.boxPad, both.subLook.boxPad), 1e-9);
    EXPECT_NEAR(both.subtitle.y(), 0.055 * 720, 1e-9) << "the second line sits under the title";
}

// The bounding box of the pixels of nearly the given colour, in canvas (y down) coordinates.
QRect pixelsLike(const QImage& image, QRgb colour)
{
    // Starts as a null rectangle, which takes on the first matching pixel when united with it.
    // Without a match it stays empty, and the caller asserts against that.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // A tolerance of 8 per channel leaves out edge pixels blended strongly with the
            // background.
            if (std::abs(qRed(c) - qRed(colour)) < 8 && std::abs(qGreen(c) - qGreen(colour)) < 8
                && std::abs(qBlue(c) - qBlue(colour)) < 8)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

TEST(CoverText, TitlePixelsLieInTheLaidOutBlock)
{
    struct Case {
        CoverTitleStyle style;
        CoverPlacement placement;
        int width, height;
    };
    for (const Case& c : {Case {CoverTitleStyle::bold, CoverPlacement::bottom, 320, 180},
             Case {CoverTitleStyle::minimal, CoverPlacement::top, 270, 480},
             Case {CoverTitleStyle::release, CoverPlacement::middle, 300, 300}}) {
        CoverDesign d = plain(c.style);
        d.placement = c.placement;
        d.title = QStringLiteral("HELLO");
        d.uppercase = true;
        d.titleColor = {0, 1, 0, 1}; // a colour nothing else on the cover has
        // Any of these effects could tint the green beyond the tolerance, and the title would no
        // longer be found.
        d.darken = d.shade = d.vignette = d.pop = 0;
        const QImage cover = CoverRenderer::render(d, std::nullopt, c.width, c.height);
        ASSERT_FALSE(cover.isNull());
        const CoverText::Placed placed = CoverText::layout(d, c.width, c.height);
        // Layout y runs up and image y runs down, so the block's top in the image is the cover's
        // height less the block's y and height.
        const QRectF block(placed.title.x(), c.height - placed.title.y() - placed.title.height(),
            placed.title.width(), placed.title.height());
        const QRect green = pixelsLike(cover, qRgb(0, 255, 0));
        ASSERT_FALSE(green.isEmpty()) << int(c.style);
        // One pixel of slack on each side allows for the block's edges falling between whole
        // pixels.
        EXPECT_TRUE(block.adjusted(-1, -1, 1, 1).contains(QRectF(green))) << int(c.style);
        EXPECT_GT(green.height(), 0.3 * block.height()) << "the words fill their block";
    }
}

TEST(CoverText, MissingFamiliesFallBackToAnInstalledFont)
{
    // Size and weight must survive the fallback. The family is only checked for not being empty,
    // since the installed fonts differ between machines.
    const QFont f = CoverText::font(QStringLiteral("No Such Family 123"), 40, 800);
    EXPECT_NEAR(f.pointSizeF(), 40, 1e-9);
    EXPECT_EQ(f.weight(), QFont::ExtraBold);
    EXPECT_FALSE(f.family().isEmpty());
}

} // namespace
} // namespace tx
