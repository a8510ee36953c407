/*
 * Reads still pictures by trying LibRaw first and falling back to Qt's image reader. Decoding,
 * size and thumbnail each open the file anew and keep no state between calls. image() is the full
 * and slow route; thumbnail() looks for a cheaper picture first and ends in image() through
 * thumbnailFallback() when it finds none. A failure inside shows as a null pointer, a null QImage
 * or an empty optional, and callers answer it by trying the next route.
 */
#include "media/camera_raw.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QTransform>
#include <libraw/libraw.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tx {

const QStringList CameraRaw::canon {"cr2", "cr3", "crw"};
const QStringList CameraRaw::others {"dng", "nef", "nrw", "arw", "srf", "sr2", "raf", "orf", "rw2", "pef",
    "srw", "3fr", "iiq", "erf", "mos", "raw"};
// Static objects in one file are initialized in order of definition, so this must stay below the
// two lists it joins.
const QStringList CameraRaw::all = CameraRaw::canon + CameraRaw::others;

namespace {

// One LibRaw decoder per call; LibRaw objects are large, so they live on the heap.
std::unique_ptr<LibRaw> openRaw(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return nullptr;
    auto raw = std::make_unique<LibRaw>();
    if (raw->open_file(QFile::encodeName(path).constData()) != LIBRAW_SUCCESS)
        return nullptr;
    return raw;
}

QImage fromProcessed(const libraw_processed_image_t& p)
{
    if (p.type == LIBRAW_IMAGE_JPEG)
        return QImage::fromData(p.data, int(p.data_size));
    // Other layouts give a null image, which the callers take as a failure.
    if (p.type != LIBRAW_IMAGE_BITMAP || p.bits != 8 || (p.colors != 3 && p.colors != 1))
        return {};
    const QImage::Format format = p.colors == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8;
    // The rows are packed, while QImage would assume rows padded to 4 bytes: 101 pixels of 3 bytes
    // take 303 bytes here, not 304.
    const qsizetype stride = qsizetype(p.width) * p.colors;
    return QImage(p.data, p.width, p.height, stride, format).copy(); // the data dies with p
}

struct ProcessedFree {
    void operator()(libraw_processed_image_t* p) const { LibRaw::dcraw_clear_mem(p); }
};
using Processed = std::unique_ptr<libraw_processed_image_t, ProcessedFree>;

std::optional<QImage> decodeRaw(const QString& path)
{
    auto raw = openRaw(path);
    if (!raw)
        return std::nullopt;
    // fromProcessed() takes bitmaps of 8 bits alone, so the depth is set before processing.
    raw->imgdata.params.output_bps = 8;
    raw->imgdata.params.use_camera_wb = 1;
    if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS)
        return std::nullopt;
    int err = 0;
    Processed p(raw->dcraw_make_mem_image(&err));
    if (!p || err != LIBRAW_SUCCESS)
        return std::nullopt;
    QImage img = fromProcessed(*p);
    if (img.isNull())
        return std::nullopt;
    return img;
}

std::optional<QImage> readPicture(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage img = reader.read();
    if (img.isNull())
        return std::nullopt;
    return img;
}

// Fits a size within maxSide on its longer side, never enlarging; at least 1 pixel each way.
QSize reduced(QSize size, double maxSide)
{
    const double longer = std::max(size.width(), size.height());
    // 6000 x 4000 with maxSide 480 gives 0.08, so 480 x 320; at 10000 x 5 the short side rounds to
    // 0 and is raised to 1.
    const double scale = longer > 0 ? std::min(1.0, maxSide / longer) : 1.0;
    return QSize(std::max(1, int(std::lround(size.width() * scale))),
        std::max(1, int(std::lround(size.height() * scale))));
}

} // namespace

bool CameraRaw::isRaw(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (all.contains(ext))
        return true;
    if (ext.isEmpty())
        return false;
    // Matches by name alone, so the file isn't opened and needn't exist.
    const QMimeType type
        = QMimeDatabase().mimeTypeForFile(QFileInfo(path).fileName(), QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() && type.inherits(QStringLiteral("image/x-dcraw"));
}

std::optional<QImage> CameraRaw::image(const QString& path)
{
    if (auto img = decodeRaw(path))
        return img;
    return readPicture(path);
}

std::optional<QSizeF> CameraRaw::size(const QString& path)
{
    if (auto raw = openRaw(path)) {
        // The processed picture's size; LibRaw exchanges the sides for a turned camera.
        if (raw->adjust_sizes_info_only() == LIBRAW_SUCCESS && raw->imgdata.sizes.iwidth > 0
            && raw->imgdata.sizes.iheight > 0)
            return QSizeF(raw->imgdata.sizes.iwidth, raw->imgdata.sizes.iheight);
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        // Some readers only know the size after reading.
        const auto img = readPicture(path);
        if (!img)
            return std::nullopt;
        return QSizeF(img->size());
    }
    // size() reports the stored sides, before any turn. The flag tested is a bit that every
    // quarter turn contains, 270 degrees included, so a stored 4000 x 3000 becomes 3000 x 4000.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        size.transpose();
    return QSizeF(size);
}

std::optional<QImage> CameraRaw::thumbnail(const QString& path, double maxSide)
{
    if (auto raw = openRaw(path)) {
        if (raw->unpack_thumb() == LIBRAW_SUCCESS) {
            int err = 0;
            Processed p(raw->dcraw_make_mem_thumb(&err));
            if (p && err == LIBRAW_SUCCESS) {
                QImage img = fromProcessed(*p);
                if (!img.isNull()) {
                    // The preview is stored unturned; the raw's orientation applies to it.
                    const int flip = raw->imgdata.sizes.flip;
                    // Positive angles turn clockwise, since y points down in an image. Flip values
                    // other than these three leave the preview as stored.
                    QTransform turn;
                    if (flip == 3)
                        turn.rotate(180);
                    else if (flip == 5)
                        turn.rotate(-90);
                    else if (flip == 6)
                        turn.rotate(90);
                    if (!turn.isIdentity())
                        img = img.transformed(turn);
                    return img.scaled(
                        reduced(img.size(), maxSide), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                }
            }
        }
    } else {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        // The size before the turn will do: reduced() looks at the longer side, so 4000 x 3000
        // becomes 480 x 360 and is then turned to 360 x 480.
        const QSize full = reader.size();
        if (full.isValid() && !full.isEmpty()) {
            // Decoded at (about) the asked size where the format can; the turn comes after.
            reader.setScaledSize(reduced(full, maxSide));
            const QImage img = reader.read();
            if (!img.isNull())
                return img;
        }
    }
    // Reached when a raw has no usable preview, or when the reader gives no size or no scaled
    // picture.
    return thumbnailFallback(path, maxSide);
}

std::optional<QImage> CameraRaw::thumbnailFallback(const QString& path, double maxSide)
{
    const auto img = image(path);
    if (!img)
        return std::nullopt;
    const QSize target = reduced(img->size(), maxSide);
    if (target == img->size())
        return img;
    return img->scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace tx
