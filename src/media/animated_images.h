// Animated pictures (GIF, WebP, ...) as the import needs them: whether a picture has more than one
// frame, and its first frame's size and total play time. Read with Qt's image reader. Any thread.
#pragma once

#include <QSize>
#include <QString>
#include <optional>

namespace tx {

struct AnimatedImages {
    struct Info {
        QSize size; // the first frame's, in pixels
        double duration = 0; // total play time of one pass, seconds
        int frames = 0;
    };

    static bool isAnimated(const QString& path);
    // None when the file cannot be read as a picture of at least one frame.
    static std::optional<Info> info(const QString& path);
};

} // namespace tx
