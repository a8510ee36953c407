/*
 * Checks cover drawing stage by stage, from crop, border and background to whole covers, by
 * comparing rectangles and pixels with values worked out by hand. Crop rectangles and face boxes
 * measure y upward from the bottom, while pixels are read from images with y running down. Colour
 * checks allow a small tolerance where scaling or a gradient rounds.
 */
#include "tools/cover/cover_renderer.h"

#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tx {
namespace {

TEST(CoverRendererCrop, CentresOrFollowsTheFacesWithinThePicture)
{
    // The wanted shape is narrower than the picture, so the full height is kept and the width
    // becomes 1080 * 0.5625 = 607.5, centred when there are no faces.
    const QRectF middle = CoverRenderer::cropRect(QSizeF(1920, 1080), 1080.0 / 1920, {});
    EXPECT_NEAR(middle.width(), 607.5, 1e-9);
    EXPECT_NEAR(middle.height(), 1080, 1e-9);
    EXPECT_NEAR(middle.x(), (1920 - 607.5) / 2, 1e-9);

    // The face's centre is at 0.025 * 1920 = 48, which would put the left edge at 48 - 303.75, so
    // it is held at 0.
    const QRectF left
        = CoverRenderer::cropRect(QSizeF(1920, 1080), 1080.0 / 1920, {QRectF(0, 0.4, 0.05, 0.1)});
    EXPECT_EQ(left.x(), 0);

    // A square photo on 1280 x 720: full width; the band is centred on the faces, lowered by 5 %.
    const QList<QRectF> faces {QRectF(0.4, 0.5, 0.2, 0.2), QRectF(0.1, 0.3, 0.1, 0.1)};
    const QRectF band = CoverRenderer::cropRect(QSizeF(1000, 1000), 1280.0 / 720, faces);
    EXPECT_NEAR(band.width(), 1000, 1e-9);
    EXPECT_NEAR(band.height(), 562.5, 1e-9);
    // Faces are weighted by area: 0.04 at centre 0.6 and 0.01 at centre 0.35 give 0.55. Less the
    // 0.05 shift that is 500 px, so the 562.5 px band starts at 218.75.
    const double cy = (0.04 * 0.6 + 0.01 * 0.35) / 0.05;
    EXPECT_NEAR(band.y(), 1000 * (cy - 0.05) - 562.5 / 2, 1e-6);
    // The face's centre of 0.95 would start the band at 618.75; it is held at 437.5 so that it
    // ends at the picture's edge.
    const QRectF top
        = CoverRenderer::cropRect(QSizeF(1000, 1000), 1280.0 / 720, {QRectF(0.4, 0.9, 0.1, 0.1)});
    EXPECT_NEAR(top.y(), 1000 - 562.5, 1e-9) << "never beyond the top";
}

TEST(CoverRendererFrame, BorderWidthMarginAndInset)
{
    CoverDesign d;
    // The border is a share of the shorter side: 0.0004 * 1080 = 0.43 px counts as none, and the
    // margin stays at its plain 0.055 * 1080 = 59.4.
    d.frame = 0.0004;
    EXPECT_EQ(CoverRenderer::borderWidth(d, 1080, 1920), 0);
    EXPECT_NEAR(CoverRenderer::margin(d, 1080, 1920), 59.4, 1e-9);
    d.frame = 0.012;
    EXPECT_NEAR(CoverRenderer::borderWidth(d, 1080, 1920), 12.96, 1e-9);

    d.frameColor = {1, 0, 0, 1};
    // The same border width lies at different places: release draws it inset, leaving x = 20
    // clear, while bold draws it along the edge.
    struct Case {
        CoverTitleStyle style;
        int insideX; // a pixel on the border line
        int outsideX; // a pixel off it
    };
    for (const Case& c : {Case {CoverTitleStyle::release, 38, 20}, Case {CoverTitleStyle::bold, 6, 20}}) {
        d.style = c.style;
        QImage canvas(1080, 1920, QImage::Format_ARGB32_Premultiplied);
        // Starting from transparent, an alpha of 0 proves that drawFrame left the pixel alone.
        canvas.fill(Qt::transparent);
        QPainter p(&canvas);
        CoverRenderer::drawFrame(d, p, 1080, 1920);
        p.end();
        EXPECT_EQ(canvas.pixel(c.insideX, 960), qRgb(255, 0, 0)) << int(c.style);
        EXPECT_EQ(qAlpha(canvas.pixel(c.outsideX, 960)), 0) << int(c.style);
    }
}

// Red rises with x and green with y, so a shifted, flipped or rescaled picture would show up as a
// difference.
QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128));
    return image;
}

// Returns the largest difference of any colour channel at any pixel, so one wrong pixel is enough
// to raise it. Alpha is ignored, and b must be at least as large as a.
double difference(const QImage& a, const QImage& b)
{
    double worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, double(std::abs(qRed(p) - qRed(q))),
                double(std::abs(qGreen(p) - qGreen(q))), double(std::abs(qBlue(p) - qBlue(q)))});
        }
    return worst;
}

TEST(CoverRendererBackground, EffectsAtOneHundredthOrBelowLeaveThePictureUntreated)
{
    CoverDesign d;
    // A strength of exactly 0.01 still counts as off. The source has the size of the target, so no
    // scaling blurs the comparison.
    d.darken = d.vignette = d.pop = 0.01;
    d.shade = 0;
    const QImage source = picture(64, 36);
    const QImage back = CoverRenderer::background(d, CoverPicture {source, {}}, 64, 36);
    ASSERT_EQ(back.size(), QSize(64, 36));
    EXPECT_LE(difference(back, source), 1);
    // The counter-check: a real effect moves some channel by more than 20, so the limit of 1 above
    // means something.
    d.darken = 0.5;
    EXPECT_GT(difference(CoverRenderer::background(d, CoverPicture {source, {}}, 64, 36), source), 20);
}

TEST(CoverRendererBackground, ShadeOnlyForATitleWithCharacters)
{
    CoverDesign d;
    d.darken = d.vignette = d.pop = 0;
    d.shade = 1;
    const QImage source = picture(64, 36);
    CoverDesign none = d;
    none.shade = 0;
    const QImage plain = CoverRenderer::background(none, CoverPicture {source, {}}, 64, 36);
    d.title.clear();
    // A second line alone brings no shade, but a title of blanks does: what counts is that the
    // title has characters, not that they are visible.
    d.subtitle = QStringLiteral("second");
    EXPECT_LE(difference(CoverRenderer::background(d, CoverPicture {source, {}}, 64, 36), plain), 1);
    d.title = QStringLiteral("   ");
    EXPECT_GT(difference(CoverRenderer::background(d, CoverPicture {source, {}}, 64, 36), plain), 40);
}

TEST(CoverRendererBackground, WithoutAPictureTheAccentGradientRunsToBlueBlack)
{
    CoverDesign d;
    d.darken = d.vignette = d.pop = d.shade = 0;
    const QImage back = CoverRenderer::background(d, std::nullopt, 64, 36);
    // The corners' pixels sit just inside the gradient's ends, hence the tolerances. Bottom right
    // is near 7.65 red and 12.75 blue, top left near 114.75 red and 96.39 green.
    const QColor bottomRight = back.pixelColor(63, 35);
    EXPECT_NEAR(bottomRight.red(), 0.03 * 255, 4);
    EXPECT_NEAR(bottomRight.blue(), 0.05 * 255, 4);
    const QColor topLeft = back.pixelColor(0, 0);
    EXPECT_NEAR(topLeft.red(), 0.45 * 255, 6);
    EXPECT_NEAR(topLeft.green(), 0.45 * 0.84 * 255, 6);
}

TEST(CoverRenderer, SizesBelowNinePixelsGiveNoImage)
{
    // Too small a size is answered with a null image, so callers have to check isNull(). A shorter
    // side of 9 still renders.
    EXPECT_TRUE(CoverRenderer::render(CoverDesign(), std::nullopt, 5, 5).isNull());
    EXPECT_EQ(CoverRenderer::render(CoverDesign(), std::nullopt, 9, 16).size(), QSize(9, 16));
}

TEST(CoverRenderer, StickerSitsInItsCornerAndAMissingFileIsLeftOut)
{
    auto dir = std::make_unique<QTemporaryDir>();
    const QString path = dir->filePath(QStringLiteral("logo.png"));
    QImage logo(40, 40, QImage::Format_RGB32);
    logo.fill(qRgb(255, 0, 255));
    ASSERT_TRUE(logo.save(path));
    CoverDesign d;
    // No title and no effects, so nothing can cover or tint the sticker's magenta before its
    // pixels are read.
    d.title.clear();
    d.darken = d.vignette = d.pop = d.shade = 0;
    d.sticker = QUrl::fromLocalFile(path);
    d.stickerCorner = LogoCorner::topLeft;
    d.stickerSize = 0.25;
    const QImage cover = CoverRenderer::render(d, std::nullopt, 200, 100);
    // The margin is 5.5 px, so the probe at pixel 8 lies just inside the sticker, and its mirror
    // at x = 192 must be free of it.
    const double p = 0.055 * 100;
    EXPECT_EQ(cover.pixel(int(p) + 3, int(p) + 3), qRgb(255, 0, 255));
    EXPECT_NE(cover.pixel(200 - int(p) - 3, int(p) + 3), qRgb(255, 0, 255));
    d.sticker = QUrl::fromLocalFile(dir->filePath(QStringLiteral("gone.png")));
    EXPECT_FALSE(CoverRenderer::render(d, std::nullopt, 200, 100).isNull());
}

} // namespace
} // namespace tx
