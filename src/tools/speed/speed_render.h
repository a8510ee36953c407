// The files behind the speed tools: a reversed copy of a stretch of footage, a smooth slow-motion
// copy (frames blended or made up by motion interpolation) and the still picture of a freeze
// frame, each in the converted folder under a name made from its source and settings, so that
// asking again returns the file already there (when it still reads as a movie). Reversal and slow
// motion are rendered by the ffmpeg program through FfmpegRunner: an argument list with absolute
// paths, standard input from the null device, a child that dies with the editor. The still is read
// in-process. Knows nothing of clips or the model.
//
// Main thread: every call and every callback (the child's output is read by the event loop; the
// still is decoded on the global pool and delivered back). Every result is delivered once, never
// inside the call that started it. Temporary files and folders are removed on every way out:
// success, failure, a stop, and stopAll() at quit.
#pragma once

#include "media/camera_video.h"
#include "model/media_item.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>

namespace tx {

struct SpeedRender {
    struct Result {
        std::optional<QString> file; // the rendered (or reused) file
        QString why; // a sentence for the user when there is no file
        bool done() const { return file.has_value(); }
    };
    struct RunResult {
        bool ok = false;
        QString why;
    };
    using Progress = std::function<void(double)>;
    using Done = std::function<void(const Result&)>;
    // The program, the converted folder and the encoder's threads; unset parts from the desktop.
    using Setup = CameraVideo::Setup;

    static inline const QString stoppedText = QStringLiteral("The render was stopped.");
    static inline const QString nothingToSlowText
        = QStringLiteral("There's no footage to slow down there: the stretch starts after the source's "
                         "last picture.");

    // File-name text of seconds or a speed: "%.3f" in the C locale with "." as "_" (1.5: 1_500).
    static QString tag(double value);
    // A media name made safe as part of a file name: "/" and NUL made "_", then FileNames::safe
    // (controls made blanks, leading dots and blanks off, "Clip" when nothing is left).
    static QString safeName(const QString& name);
    // Put before every job's arguments.
    static QStringList lead();
    // The output arguments of every render: ProRes 422 10-bit and 16-bit PCM.
    static QStringList prores(int threads);
    // The tempo filter chain for slowed sound (no single filter below 0.5).
    static QString atempo(double factor);

    static QString reversedName(const QString& source, double from, double length);
    static QString smoothName(
        const QString& source, double from, double length, double speed, int fps, const QString& mode);
    static QString stillName(const QString& name, double at);

    // One part of a reversal and the join of the parts (last part first).
    static QStringList reversePartArguments(
        const QString& source, double start, double length, bool hasAudio, const QString& part, int threads);
    static QString joinList(const QStringList& parts);
    static QStringList joinArguments(const QString& list, const QString& joined);
    // The stretch factor a speed renders with (at most 20) and the arguments of the render.
    static double stretch(double speed);
    // Seconds of source read past a smooth stretch, so that its last frame lasts its full time.
    static constexpr double smoothReadAhead = 0.5;
    static QStringList smoothArguments(const QString& source, double from, double length, double speed,
        int fps, const QString& mode, bool hasAudio, const QString& output, int threads);

    // One run of the program; progress in [0, 0.99] of `total` seconds of output (none for 0).
    // job: the row a Stop reaches it by.
    static void run(const QStringList& arguments, double total, Progress progress,
        std::function<void(const RunResult&)> done, const Setup& setup = {}, const QUuid& job = {});

    static void reverse(const QString& source, double from, double length, bool hasAudio, Progress progress,
        Done done, const Setup& setup = {}, const QUuid& job = {});
    static void smooth(const QString& source, double from, double length, double speed, int fps,
        const QString& mode, bool hasAudio, Progress progress, Done done, const Setup& setup = {},
        const QUuid& job = {});
    // The upright picture exactly at `at` seconds of the source, as a PNG.
    static void still(
        const QString& source, double at, const QString& name, Done done, const Setup& setup = {});

    // A media item for a rendered movie: none unless it opens with a positive duration. Blocks
    // while the file is read.
    static std::optional<MediaItem> mediaItem(const QString& path, const QString& name);

    // Stops the job's render; it then fails with stoppedText.
    static void stop(const QUuid& job);
    // Ends every render now, without reports, and removes their temporary files (at quit).
    static void stopAll();
    // Whether the job's render is running.
    static bool isRunning(const QUuid& job);
    // Renders running now.
    static int running();
};

} // namespace tx
