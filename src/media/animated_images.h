// Animated pictures (GIF, APNG, animated WebP, multi-page TIFF): whether a file is one, its frame
// count, play time and size for the import, and which frame a clip shows at a local time under its
// playback mode and speed, for the frame renderer.
//
// Each file is read once into a frame table (start times, total play time, first frame's size)
// kept for the life of the process. The decoded frames live in one cache bounded by bytes, least
// recently used dropped first; a frame asked for after it was dropped is decoded again from the
// file (a stretch of frames from it on, so playing on does not decode once a frame). Any thread:
// the renderer calls frame() from its workers; decoding runs outside the lock.
#pragma once

#include "platform/image/image.h"

#include <QSize>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace tx {

struct AnimatedImages {
    static constexpr int maxFrames = 1000; // pictures read from one file
    static constexpr double defaultDelay = 0.1; // seconds of a frame that states none
    static constexpr double shortestDelay = 0.02; // seconds; shorter stated delays play 0.1
    static constexpr double slowestSpeed = 0.05;
    static constexpr double endGuard = 1e-4; // seconds kept before the end of a pass
    static constexpr qint64 defaultByteBudget = qint64(512) << 20;

    struct Info {
        QSize size; // the first frame's, in pixels
        double duration = 0; // total play time of one pass, seconds
        int frames = 0;
    };

    // The frame table of one file.
    struct Anim {
        std::vector<double> times; // start of each frame, seconds, ascending from 0
        double total = 0; // play time of one pass, seconds: the sum of the delays
        QSize size; // the first frame's, in pixels
        int frameCount() const { return int(times.size()); }
    };

    // More than one picture in the file; nothing is decoded.
    static bool isAnimated(const QString& path);
    // None when the file is no animation (fewer than two pictures, or none decodes).
    static std::optional<Info> info(const QString& path);
    static std::shared_ptr<const Anim> load(const QString& path);

    // The frame shown `local` seconds into the clip, under the mode ("loop", the default for any
    // other text, "once", "hold", "pingpong") and speed (1 = as authored); none when nothing is
    // shown. Pixels: the frame at its own size, origin at (0, 0).
    static std::optional<Image> frame(const QString& path, double local, const QString& mode, double speed);

    // Seconds into one pass that the clip shows at `local`; none when nothing is shown.
    static std::optional<double> position(double total, double local, const QString& mode, double speed);
    // The last frame whose start is at most p; 0 when there is none.
    static int indexAt(const std::vector<double>& times, double p);

    // Bytes of decoded frames kept at most (tests make it small; frames are dropped at once).
    static void setByteBudget(qint64 bytes);
    static qint64 cachedBytes();
};

} // namespace tx
