// The black base movie of every build: 30 black frames of H.264 at 30 frames a second, one per
// frame size, kept in the caches folder and reused across builds and runs. Its pixels are never
// drawn; the build only stretches its first second over the timeline.
//
// A movie is written under a temporary name in the same folder and renamed when complete, so a
// crash never leaves a damaged movie under the real name; a movie found on disk is reused only if
// it opens with at least one second of video, else it is written again. Any thread.
#pragma once

#include <QSize>
#include <QString>
#include <memory>
#include <optional>

namespace tx {

class Asset;

class BlackClip {
public:
    struct Movie {
        QString path;
        std::shared_ptr<Asset> asset; // opened and checked
    };

    // The size key: width "x" height, each rounded up to even (4:2:0 video has no odd sizes).
    static QSize movieSize(QSize frame);
    static QString key(QSize frame);

    // The movie for a frame size in `folder` (created when missing). Fails with a message in *error
    // when it can be neither found nor written.
    static std::optional<Movie> movie(QSize frame, const QString& folder, QString* error);
};

} // namespace tx
