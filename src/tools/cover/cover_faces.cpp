#include "tools/cover/cover_faces.h"

#include "platform/vision/face_landmarker.h"

#include <algorithm>
#include <cstring>

namespace tx {

namespace {

RgbaBitmap bitmapOf(const QImage& image)
{
    QImage picture = image;
    const int longer = std::max(picture.width(), picture.height());
    const int side = std::min(CoverFaces::maxSide, 2 * longer);
    if (side != longer)
        picture = picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Unpremultiplied, so that a translucent picture shows its colours rather than darkened ones.
    picture = picture.convertToFormat(QImage::Format_RGBA8888);
    RgbaBitmap bitmap;
    bitmap.width = picture.width();
    bitmap.height = picture.height();
    const std::size_t row = std::size_t(bitmap.width) * 4;
    bitmap.rgba.resize(row * std::size_t(bitmap.height));
    // QImage rows are top first and may be padded; the bitmap's are top first and packed.
    for (int y = 0; y < bitmap.height; ++y)
        std::memcpy(bitmap.rgba.data() + row * std::size_t(y), picture.constScanLine(y), row);
    return bitmap;
}

} // namespace

CoverFaceDetector CoverFaces::detector(std::shared_ptr<FaceLandmarker> landmarker)
{
    return [landmarker = std::move(landmarker)](const QImage& image) {
        QList<CoverFaceObservation> out;
        if (!landmarker || image.isNull())
            return out;
        const RgbaBitmap bitmap = bitmapOf(image);
        if (bitmap.width <= 0 || bitmap.height <= 0)
            return out;
        for (const FaceObservation& o : landmarker->detect(bitmap))
            out.append({o.confidence, QRectF(o.box.x, o.box.y, o.box.width, o.box.height)});
        return out;
    };
}

} // namespace tx
