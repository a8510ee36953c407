#include "media/animated_images.h"

#include <QImage>
#include <QImageReader>

namespace tx {

namespace {

// Readers that cannot count their frames say 0; counting by reading is the fallback.
int frameCount(QImageReader& reader)
{
    if (!reader.supportsAnimation())
        return reader.canRead() ? 1 : 0;
    return reader.imageCount();
}

} // namespace

bool AnimatedImages::isAnimated(const QString& path)
{
    QImageReader reader(path);
    return frameCount(reader) > 1;
}

std::optional<AnimatedImages::Info> AnimatedImages::info(const QString& path)
{
    QImageReader reader(path);
    if (!reader.canRead())
        return std::nullopt;
    Info out;
    out.size = reader.size();
    double ms = 0;
    int frames = 0;
    // Delays are in milliseconds; a frame without one plays for 100 ms, as browsers show it.
    for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read()) {
        if (frames == 0 && !out.size.isValid())
            out.size = frame.size();
        const int delay = reader.nextImageDelay();
        ms += delay > 0 ? delay : 100;
        ++frames;
        if (!reader.canRead())
            break;
    }
    if (frames == 0)
        return std::nullopt;
    out.frames = frames;
    out.duration = ms / 1000.0;
    return out;
}

} // namespace tx
