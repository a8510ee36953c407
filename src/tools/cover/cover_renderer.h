// Draws one cover of a given pixel size from a design and an optional picture: the picture
// cropped to the cover's shape around the faces (or a gradient without one), treated with the
// image layer's filters (colour pop, darkening, dark corners, shade behind the words), then the
// words, the sticker and the border. Stateless; several renders may run at once on any thread.
//
// Geometry is y up, origin bottom left, in cover pixels, as in the image layer.
#pragma once

#include "platform/image/image.h"
#include "tools/cover/cover_design.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QUrl>
#include <optional>

namespace tx {

struct CoverRenderer {
    // ARGB32 premultiplied of exactly width by height; null below 9 pixels a side.
    static QImage render(
        const CoverDesign& design, const std::optional<CoverPicture>& picture, int width, int height);
    static QImage background(
        const CoverDesign& design, const std::optional<CoverPicture>& picture, int W, int H);
    static QRectF cropRect(QSizeF source, double aspect, const QList<QRectF>& faces);
    static Image shadeBehindTitle(const CoverDesign& design, double W, double H);
    static double margin(const CoverDesign& design, double W, double H);
    static double borderWidth(const CoverDesign& design, double W, double H);
    static void drawFrame(const CoverDesign& design, QPainter& painter, double W, double H);
    static void drawSticker(const CoverDesign& design, QPainter& painter, double W, double H);
    // The first picture of an image file, upright, its longer side at most maxSide; null when
    // the file cannot be read.
    static QImage loadPicture(const QUrl& url, int maxSide);
};

} // namespace tx
