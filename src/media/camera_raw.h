// Camera raw still pictures: whether a file is one, its decoded picture, its pixel size and a small
// picture for thumbnails. Raw files are decoded with LibRaw; files LibRaw refuses (and any other
// picture) are read by Qt's image reader with their orientation applied, so they come upright.
//
// Any thread, also several at once: every call works on its own decoder.
#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

namespace tx {

struct CameraRaw {
    // Lower-case extensions without the dot.
    static const QStringList canon;
    static const QStringList others;
    static const QStringList all; // canon, then others

    // The extension (any case) is in `all`, or its MIME type inherits "image/x-dcraw".
    static bool isRaw(const QString& path);
    // The decoded picture; none when neither LibRaw nor the image reader can read the file.
    static std::optional<QImage> image(const QString& path);
    // Width and height in pixels of image(); none when it gives none. Reads only the headers.
    static std::optional<QSizeF> size(const QString& path);
    // A picture whose longer side is at most maxSide pixels: the file's embedded preview (or the
    // image reader's scaled read) first, else the fallback.
    static std::optional<QImage> thumbnail(const QString& path, double maxSide = 480);
    // The slow way: image() reduced by maxSide / its longer side, never enlarged.
    static std::optional<QImage> thumbnailFallback(const QString& path, double maxSide = 480);
};

} // namespace tx
