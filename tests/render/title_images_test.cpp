/*
 * Checks how a title is drawn, laid out, cached and given a font. Pictures from titleImage are
 * rasterised at frame size and judged by which pixels have alpha and by their channel values,
 * while the layout, key and font checks call static functions and draw nothing. The cases start
 * from one plain title and change the fields under test. Each test that counts cache entries
 * builds its own TitleImages, so its counts start at zero.
 */
#include "render/title_images.h"

#include "model/title_settings.h"
#include "platform/image/image_renderer.h"
#include "render/title_fonts.h"

#include <QFontDatabase>
#include <QImage>
#include <array>
#include <gtest/gtest.h>
#include <latch>
#include <thread>
#include <vector>

namespace tx {

namespace {

// Alignment and background are not set here and keep their defaults; the tests that expect centred
// text rely on that.
TitleSettings plain(const QString& text = QStringLiteral("Hi"))
{
    TitleSettings t;
    t.text = text;
    t.font = QStringLiteral("Helvetica Neue");
    t.size = 20;
    t.weight = 0.5;
    t.color = RGBA {1, 0, 0, 1};
    t.shadow = 0;
    t.outline = 0;
    return t;
}

QImage rendered(const Image& image, QSize size)
{
    return ImageRenderer().renderToQImage(image, {0, 0, size.width(), size.height()});
}

// Bounds of every pixel with alpha, in the picture's rows (top first).
QRect alphaBounds(const QImage& p)
{
    // A null QRect united with another gives the other, so the first pixel with alpha sets the
    // bounds and a blank picture returns an empty rectangle. QRect's right() and bottom() are
    // inclusive, which is why callers loop with <=.
    QRect r;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            if (qAlpha(p.pixel(x, y)) != 0)
                r |= QRect(x, y, 1, 1);
    return r;
}

} // namespace

TEST(TitleImagesTest, DrawsTheTextCentredInAFrameSizedTransparentPicture)
{
    const QSize frame(160, 90);
    TitleImages titles;
    const QImage picture = rendered(titles.titleImage(plain(), frame), frame);
    const QRect drawn = alphaBounds(picture);
    ASSERT_FALSE(drawn.isEmpty());
    // The frame's middle is (80, 45). The tolerance covers glyph ink that does not sit exactly in
    // the middle of its line box.
    EXPECT_NEAR(drawn.center().x(), 80, 3);
    EXPECT_NEAR(drawn.center().y(), 45, 4);
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    // Plain filled text: only the title colour (anti-aliased), no black.
    for (int y = drawn.top(); y <= drawn.bottom(); ++y)
        for (int x = drawn.left(); x <= drawn.right(); ++x) {
            const QRgb p = picture.pixel(x, y);
            // The values are premultiplied, so a half-covered pixel of pure red has alpha 128 and
            // red 128. Any black mixed in would pull red below alpha.
            ASSERT_TRUE(qAlpha(p) == 0 || qRed(p) == qAlpha(p)) << x << "," << y;
        }
}

TEST(TitleImagesTest, OutlineStrokesTheGlyphsInBlackAndKeepsTheFill)
{
    const QSize frame(200, 100);
    TitleSettings t = plain(QStringLiteral("I"));
    t.size = 80;
    t.weight = 0.9;
    t.outline = 4; // 4 % of 80 px: a 3.2 px stroke, centred on the glyph outline
    TitleImages titles;
    const QImage picture = rendered(titles.titleImage(t, frame), frame);
    int black = 0, red = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            // Counting only fully opaque pixels leaves out the blended edges. Half of the stroke,
            // 1.6 px, falls inside the glyph, so the letter has to be large and heavy for a red
            // core to remain.
            if (qAlpha(p) == 255 && qRed(p) == 0)
                ++black;
            if (qAlpha(p) == 255 && qRed(p) == 255)
                ++red;
        }
    EXPECT_GT(black, 50);
    EXPECT_GT(red, 50);
}

TEST(TitleImagesTest, ShadowFallsBelowTheText)
{
    const QSize frame(160, 90);
    TitleSettings t = plain(QStringLiteral("I"));
    TitleImages titles;
    const QRect bare = alphaBounds(rendered(titles.titleImage(t, frame), frame));
    // The shadow is part of the cache key, so the second call on the same TitleImages draws a new
    // picture instead of returning the bare one.
    t.shadow = 1;
    const QRect shadowed = alphaBounds(rendered(titles.titleImage(t, frame), frame));
    EXPECT_GT(shadowed.bottom(), bare.bottom() + 6);
    // Blurred around the glyphs: it spreads above them too, and to either side alike.
    EXPECT_LT(shadowed.top(), bare.top());
    // left + right is twice the horizontal centre, so a tolerance of 2 lets the centre move by one
    // pixel.
    EXPECT_NEAR(shadowed.left() + shadowed.right(), bare.left() + bare.right(), 2);
}

// Frames drawn at once that miss the same title share one drawing of it.
TEST(TitleImagesTest, FramesMissingTheSameTitleAtOnceDrawItOnce)
{
    TitleImages titles;
    TitleSettings t = plain();
    t.shadow = 1;
    constexpr int kFrames = 4;
    std::array<Image, kFrames> got;
    // The latch releases the threads together so that their lookups can overlap. Without it the
    // first might finish before the others start, and they would merely find a stored entry.
    std::latch start(kFrames);
    std::vector<std::thread> frames;
    for (int i = 0; i < kFrames; ++i)
        frames.emplace_back([&, i] {
            start.arrive_and_wait();
            // Each thread writes only its own slot, and the slots are read after the joins, so the
            // array needs no lock.
            got[std::size_t(i)] = titles.titleImage(t, {320, 180});
        });
    for (std::thread& f : frames)
        f.join();
    for (const Image& image : got)
        EXPECT_TRUE(image.sameRecipe(got[0]));
    EXPECT_EQ(titles.cachedCount(), 1u);
}

TEST(TitleImagesTest, CacheKeysEveryFieldAndTheFrameSize)
{
    TitleImages titles;
    const TitleSettings t = plain();
    const Image first = titles.titleImage(t, {160, 90});
    EXPECT_TRUE(titles.titleImage(t, {160, 90}).sameRecipe(first)); // drawn once
    titles.titleImage(t, {320, 180});
    EXPECT_EQ(titles.cachedCount(), 2u);
    TitleSettings recoloured = t;
    recoloured.color = RGBA {0, 1, 0, 1};
    EXPECT_FALSE(titles.titleImage(recoloured, {160, 90}).sameRecipe(first));
    EXPECT_EQ(titles.cachedCount(), 3u);
    // Nearby values stay apart: no rounding in the key.
    TitleSettings nudged = t;
    nudged.weight = 0.5000001;
    // Printed to six significant digits both weights would read 0.5 and the two titles would share
    // one picture.
    EXPECT_NE(TitleImages::key(nudged, {160, 90}), TitleImages::key(t, {160, 90}));
    TitleSettings boxed = t;
    boxed.background = RGBA {0, 0, 0, 1};
    // Pins the exact text of the key: fields joined by bars in a fixed order, colours as
    // comma-separated components and the frame size last.
    EXPECT_EQ(TitleImages::key(boxed, {1, 2}), "Hi|Helvetica Neue|20|0.5|1,0,0,1|0|0|1|0,0,0,1|1x2");
}

TEST(TitleImagesTest, TheEntryPastCapacityEmptiesTheCacheAndStillReturnsItsPicture)
{
    TitleImages titles;
    const QSize frame(64, 36);
    // Each number is a different text and so a different key, which fills the cache to exactly its
    // capacity without emptying it.
    for (std::size_t i = 0; i < TitleImages::kCapacity; ++i)
        titles.titleImage(plain(QString::number(i)), frame);
    EXPECT_EQ(titles.cachedCount(), TitleImages::kCapacity);
    // The entry that overflows the cache is not kept either, hence a count of 0 and not 1.
    // Rendering it afterwards shows that the returned image does not depend on a cache entry.
    const Image last = titles.titleImage(plain(QStringLiteral("last")), frame);
    EXPECT_EQ(titles.cachedCount(), 0u);
    EXPECT_EQ(titles.cachedBytes(), 0u);
    EXPECT_FALSE(alphaBounds(rendered(last, frame)).isEmpty());
}

TEST(TitleImagesTest, StoresPicturesCroppedToWhatWasDrawn)
{
    TitleImages titles;
    const QSize uhd(3840, 2160);
    titles.titleImage(plain(), uhd);
    EXPECT_GT(titles.cachedBytes(), 0u);
    // A full frame would take 3840 * 2160 * 4 = 33,177,600 bytes. The limit is a hundredth of
    // that, 331,776, which a 20 px "Hi" stays under only when cropped.
    EXPECT_LT(titles.cachedBytes(), std::size_t(3840) * 2160 * 4 / 100);
}

TEST(TitleImagesTest, WeightAboveSixtyFiveHundredthsIsBold)
{
    // The unknown family shows that the weight rule also holds when the font has to be
    // substituted. The limit itself, 0.65, is not bold.
    for (const QString& family : {QStringLiteral("Helvetica Neue"), QStringLiteral("No Such Family 9")}) {
        TitleSettings t = plain();
        t.font = family;
        t.weight = 0.66;
        EXPECT_GE(TitleFonts::font(t).weight(), QFont::Bold) << family.toStdString();
        t.weight = 0.65;
        EXPECT_LT(TitleFonts::font(t).weight(), QFont::Bold) << family.toStdString();
    }
}

TEST(TitleImagesTest, StoredFontNamesMapToInstalledStandIns)
{
    if (!QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Mono")))
        GTEST_SKIP() << "the install step's fonts are missing";
    EXPECT_EQ(TitleFonts::installedFamily(QStringLiteral("Menlo")), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(
        TitleFonts::installedFamily(QStringLiteral("DejaVu Sans Mono")), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(TitleFonts::installedFamily(QStringLiteral("No Such Family 9")), std::nullopt);
}

// The name becomes the suffix of the test's name, so it must be unique and made of characters
// GoogleTest accepts there.
struct BoxCase {
    const char* name;
    std::int64_t align;
    QString text;
};

class TitleBoxTest : public testing::TestWithParam<BoxCase> { };

TEST_P(TitleBoxTest, BoxFollowsTheAlignmentAndStaysWithinTheFrame)
{
    const QSize frame(400, 200);
    TitleSettings t = plain(GetParam().text);
    t.align = GetParam().align;
    t.background = RGBA {0, 0, 0, 0.5};
    const TitleImages::Layout l = TitleImages::layout(t, frame);
    const double pad = 0.3 * t.size;
    // The text block leaves 5 % of the width at each side: 0.05 * 400 = 20 and 0.9 * 400 = 360.
    EXPECT_DOUBLE_EQ(l.text.left(), 20);
    EXPECT_DOUBLE_EQ(l.text.width(), 360);
    EXPECT_NEAR(l.text.center().y(), 100, 1e-9);
    EXPECT_NEAR(l.box.center().y(), 100, 1e-9);
    // With size 20 the pad is 6. The height grows by 6 in total, 3 above and 3 below, while a side
    // edge moves out by the whole 6, so a right-aligned box ends at 380 + 6 = 386.
    EXPECT_DOUBLE_EQ(l.box.height(), l.textHeight + pad);
    EXPECT_LE(l.box.width(), 0.94 * 400 + 1e-9);
    // The branch reads the raw setting. An alignment of 5 is neither 2 nor 0, so its box is
    // expected centred on 200.
    if (t.align == 2)
        EXPECT_DOUBLE_EQ(l.box.right(), l.text.right() + pad);
    else if (t.align == 0)
        EXPECT_DOUBLE_EQ(l.box.left(), l.text.left() - pad);
    else
        EXPECT_DOUBLE_EQ(l.box.center().x(), 200);
}

INSTANTIATE_TEST_SUITE_P(Cases, TitleBoxTest,
    testing::Values(BoxCase {"right", 2, QStringLiteral("Right")},
        BoxCase {"left", 0, QStringLiteral("Left")}, BoxCase {"centre", 1, QStringLiteral("Centre")},
        BoxCase {"clampedFive", 5, QStringLiteral("Five")}, BoxCase {"longText", 1, QString(200, u'W')}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST(TitleImagesTest, AnAlignmentOfFiveAlignsTheTextRight)
{
    const QSize frame(400, 100);
    TitleSettings t = plain(QStringLiteral("x"));
    t.align = 5;
    TitleImages titles;
    const QRect drawn = alphaBounds(rendered(titles.titleImage(t, frame), frame));
    EXPECT_GT(drawn.right(), 360); // the text block ends at 0.95 W = 380
    EXPECT_LE(drawn.right(), 381);
}

TEST(TitleImagesTest, LinesWrapWithinNineTenthsOfTheFrameAndBreakAtNewlines)
{
    const QSize frame(400, 300);
    const TitleImages::Layout one = TitleImages::layout(plain(QStringLiteral("A")), frame);
    const TitleImages::Layout two = TitleImages::layout(plain(QStringLiteral("A\nB")), frame);
    EXPECT_NEAR(two.textHeight, 2 * one.textHeight, 1);
    // A run of 100 letters has no space to break at, so staying within 360 means splitting inside
    // the word.
    const TitleImages::Layout wrapped = TitleImages::layout(plain(QString(100, u'W')), frame);
    EXPECT_LE(wrapped.textWidth, 360);
    EXPECT_GT(wrapped.textHeight, 2 * one.textHeight);
}

} // namespace tx
