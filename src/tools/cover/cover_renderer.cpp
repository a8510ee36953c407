/*
 * Composes a cover in two stages. The image layer first crops and treats the picture in y up
 * coordinates and renders it to a QImage; a QPainter with y down then puts the words, the sticker
 * and the border over it. Lengths such as border, margin and sticker size are shares of the
 * cover's shorter side, so one design keeps its proportions across the catalogue sizes. Positions
 * worked out y up have to be flipped against the height before they reach the painter.
 */
#include "tools/cover/cover_renderer.h"

#include "platform/image/filter.h"
#include "platform/image/filter_params.h"
#include "platform/image/image_renderer.h"
#include "platform/image/pixel_rect.h"
#include "render/rgba_color.h"
#include "render/title_text.h"
#include "tools/cover/cover_shadow.h"
#include "tools/cover/cover_text.h"

#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace tx {

double CoverRenderer::borderWidth(const CoverDesign& d, double W, double H)
{
    // A share of the shorter side: 0.02 on 1280 by 720 gives 14.4 pixels. Tiny values count as no
    // border.
    return d.frame > 0.0005 ? std::min(W, H) * d.frame : 0;
}

double CoverRenderer::margin(const CoverDesign& d, double W, double H)
{
    // CoverText::layout() works out the same sum for the words. Change both together, or the
    // sticker and the words no longer line up at the edge.
    return 0.055 * std::min(W, H) + borderWidth(d, W, H);
}

QRectF CoverRenderer::cropRect(QSizeF source, double a, const QList<QRectF>& faces)
{
    // Finds the largest rectangle of aspect a inside the source. For 1920 by 1080 and a = 1 the
    // source is too wide, so the height stays and the crop is 1080 by 1080.
    const double w = source.width();
    const double h = source.height();
    double cw = w;
    double ch = w / a;
    if (w / std::max(h, 1.0) > a) {
        cw = a * h;
        ch = h;
    }
    double cx = w / 2;
    double cy = h / 2;
    double total = 0;
    for (const QRectF& f : faces)
        total += f.width() * f.height();
    // Face rectangles are fractions of the picture, y up. Their centres are weighted by area, so a
    // large face outweighs small ones. Taking off 0.05 lowers the crop, which leaves the faces
    // slightly above its middle. Without faces the crop is centred.
    if (total > 0) {
        double mx = 0, my = 0;
        for (const QRectF& f : faces) {
            const double area = f.width() * f.height();
            mx += area * f.center().x();
            my += area * f.center().y();
        }
        cx = w * (mx / total);
        cy = h * (my / total - 0.05);
    }
    // Keeps the crop inside the source: with the square crop above and a face at 0.75 across, cx
    // is 1440 and x would be 900, but it stops at 840.
    const double x = std::min(std::max(cx - cw / 2, 0.0), w - cw);
    const double y = std::min(std::max(cy - ch / 2, 0.0), h - ch);
    return QRectF(x, y, cw, ch);
}

Image CoverRenderer::shadeBehindTitle(const CoverDesign& d, double W, double H)
{
    const double a = 0.8 * d.shade;
    const ImageRect whole {0, 0, W, H};
    // Words in the middle get an even veil, weaker than the gradient: at shade 1 its alpha is 0.36
    // against 0.8.
    if (d.placement == CoverPlacement::middle)
        return Image::color({0, 0, 0, 0.45 * a}).cropped(whole);
    // The gradient is darkest at the edge the words sit on and clears after 60 percent of the
    // height.
    const bool top = d.placement == CoverPlacement::top;
    FilterParams params {
        {"inputPoint0", top ? ImageVector(0, H) : ImageVector(0, 0)},
        {"inputColor0", ImageColor {0, 0, 0, a}},
        {"inputPoint1", top ? ImageVector(0, 0.4 * H) : ImageVector(0, 0.6 * H)},
        {"inputColor1", ImageColor::clear()},
    };
    return Filter::apply("CISmoothLinearGradient", params).cropped(whole);
}

QImage CoverRenderer::background(
    const CoverDesign& d, const std::optional<CoverPicture>& picture, int W, int H)
{
    const ImageRect whole {0, 0, double(W), double(H)};
    Image image;
    if (picture && !picture->image.isNull()) {
        const Image source = Image::fromQImage(picture->image);
        const QSizeF size(picture->image.width(), picture->image.height());
        const QRectF crop = cropRect(size, double(W) / double(H), picture->faces);
        // The crop already has the cover's aspect, so scaling by width also fits the height: 607.5
        // by 1080 becomes 1080 by 1920 at 1.78.
        const double scale = double(W) / std::max(crop.width(), 1.0);
        // The crop moves to the origin before scaling, since the scale is about the origin.
        // Clamping extends the edge pixels, so a fractional crop border leaves no see-through seam
        // at the cover's edge.
        image = source.cropped({crop.x(), crop.y(), crop.width(), crop.height()})
                    .transformed(AffineTransform::translation(-crop.x(), -crop.y()))
                    .transformed(AffineTransform::scale(scale, scale))
                    .clampedToExtent()
                    .cropped(whole);
    } else {
        // Runs from a dimmed accent in the top left corner to near black in the bottom right.
        FilterParams params {
            {"inputPoint0", ImageVector(0, H)},
            {"inputColor0", ImageColor {d.accent.r * 0.45, d.accent.g * 0.45, d.accent.b * 0.45, 1}},
            {"inputPoint1", ImageVector(W, 0)},
            {"inputColor1", ImageColor {0.03, 0.03, 0.05, 1}},
        };
        image = Filter::apply("CILinearGradient", params).cropped(whole);
    }
    if (d.pop > 0.01) {
        image = image.applyingFilter("CIVibrance", {{"inputAmount", d.pop}});
        image = image.applyingFilter("CIColorControls",
            {{"inputSaturation", 1 + 0.35 * d.pop}, {"inputContrast", 1 + 0.18 * d.pop},
                {"inputBrightness", 0.0}});
    }
    if (d.darken > 0.01) {
        // At darken 1 a quarter of the brightness remains; at 0.5 it is 0.625.
        const double k = 1 - 0.75 * d.darken;
        image = image.applyingFilter("CIColorMatrix",
            {{"inputRVector", ImageVector(k, 0, 0, 0)}, {"inputGVector", ImageVector(0, k, 0, 0)},
                {"inputBVector", ImageVector(0, 0, k, 0)}});
    }
    if (d.vignette > 0.01) {
        // r is half the diagonal, about 734 on 1280 by 720. The picture is untouched within 330
        // pixels of the centre, and the full k would be reached at 771, just past the corners.
        const double r = std::sqrt(double(W) * W + double(H) * H) / 2;
        const double k = 1 - 0.85 * d.vignette;
        const Image gradient = Filter::apply("CIRadialGradient",
            {{"inputCenter", ImageVector(W / 2.0, H / 2.0)}, {"inputRadius0", 0.45 * r},
                {"inputRadius1", 1.05 * r}, {"inputColor0", ImageColor::white()},
                {"inputColor1", ImageColor {k, k, k, 1}}})
                                   .cropped(whole);
        image = image.applyingFilter("CIMultiplyCompositing", {{"inputBackgroundImage", gradient}});
    }
    // Laid on last, so the filters above do not alter its strength. A second line without a title
    // gets no shade.
    if (d.shade > 0.01 && !d.title.isEmpty())
        image = shadeBehindTitle(d, W, H).compositedOver(image);
    QImage out = ImageRenderer().renderToQImage(image.cropped(whole), PixelRect {0, 0, W, H});
    return out;
}

void CoverRenderer::drawFrame(const CoverDesign& d, QPainter& painter, double W, double H)
{
    const double b = borderWidth(d, W, H);
    if (!(b > 0.5))
        return;
    const bool inset = d.style == CoverTitleStyle::release || d.style == CoverTitleStyle::minimal;
    // The pen is centred on its path, so half the width keeps the border wholly on the canvas.
    // With a 14.4 pixel border on 1280 by 720 that is 7.2, or 28.8 for the two inset styles.
    const double in = b / 2 + (inset ? 0.03 * std::min(W, H) : 0);
    painter.save();
    painter.setPen(QPen(lbColor(d.frameColor), b));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(in, in, W - 2 * in, H - 2 * in));
    painter.restore();
}

void CoverRenderer::drawSticker(const CoverDesign& d, QPainter& painter, double W, double H)
{
    if (!d.sticker)
        return;
    const double s = d.stickerSize * std::min(W, H);
    if (!(s > 4))
        return;
    // Loaded at up to twice the drawn size, so the painter scales down. A smaller file comes back
    // at its own size and is enlarged by f.
    const QImage image = loadPicture(*d.sticker, int(2 * s));
    if (image.isNull())
        return;
    const double f = s / std::max(image.width(), image.height());
    const double dw = image.width() * f;
    const double dh = image.height() * f;
    const double p = margin(d, W, H);
    const bool left = d.stickerCorner == LogoCorner::topLeft || d.stickerCorner == LogoCorner::bottomLeft;
    const bool top = d.stickerCorner == LogoCorner::topLeft || d.stickerCorner == LogoCorner::topRight;
    const double x = left ? p : W - p - dw;
    const double yUp = top ? H - p - dh : p;
    // yUp is the sticker's lower edge measured from the bottom; the painter wants the upper edge
    // from the top.
    const QRectF target(x, H - yUp - dh, dw, dh);
    drawWithShadow(
        painter, [&](QPainter& p2) { p2.drawImage(target, image); }, QPointF(0, 0.02 * s), 0.06 * s,
        QColor::fromRgbF(0, 0, 0, 0.5f));
}

QImage CoverRenderer::loadPicture(const QUrl& url, int maxSide)
{
    if (!url.isLocalFile() || maxSide < 1)
        return {};
    QImageReader reader(url.toLocalFile());
    // Applies the orientation stored in the file, so the size check below sees the upright
    // picture.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.width() > maxSide || image.height() > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage CoverRenderer::render(
    const CoverDesign& d, const std::optional<CoverPicture>& picture, int width, int height)
{
    if (width < 9 || height < 9)
        return {};
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return {};
    // Fonts are sized in points, so the canvas takes the density that the title text code defines.
    canvas.setDotsPerMeterX(TitleText::dotsPerMeter);
    canvas.setDotsPerMeterY(TitleText::dotsPerMeter);
    canvas.fill(Qt::transparent);
    const QImage back = background(d, picture, width, height);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (!back.isNull())
        painter.drawImage(0, 0, back);
    // Later layers cover earlier ones: the sticker lies over the words and the border over both.
    CoverText::draw(d, painter, width, height);
    drawSticker(d, painter, width, height);
    drawFrame(d, painter, width, height);
    painter.end();
    return canvas;
}

} // namespace tx
