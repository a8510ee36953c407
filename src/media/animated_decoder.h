// Reads the frames of an animated picture in file order: GIF and APNG through FFmpeg, animated
// WebP through libwebp's animation decoder, multi-page TIFF through Qt's image reader. Each frame
// comes whole (earlier frames and disposal already composed), as premultiplied ARGB32, with the
// delay the file states for it. Any thread; one decoder per file and caller.
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <optional>

namespace tx {

class AnimatedDecoder {
public:
    // A frame in file order, frames that fail to decode left out. delay: seconds the file states,
    // none when it states nothing. Return false to stop reading.
    using Sink = std::function<bool(const QImage& frame, std::optional<double> delay)>;

    // How many pictures the file holds, up to `atMost`, without decoding them; 0 when it cannot be
    // opened as a picture.
    static int count(const QString& path, int atMost);
    // Hands the frames to the sink one after another until it returns false, the file ends or
    // `atMost` pictures were read. False when the file cannot be opened.
    static bool read(const QString& path, int atMost, const Sink& sink);
};

} // namespace tx
