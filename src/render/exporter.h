// Writes one export of a project: the four movie formats through a composition built for export and
// the media layer's export session, the two folder formats through the master deliveries
// (OrvalleDelivery), which it lends its cancel request and its session writing (deliveryHost()).
// Also holds the process-wide export state the queue reads: the session writing now (`current`)
// and the cancel request (`wasCancelled`).
//
// exportProject() blocks and runs off the main thread (the export queue's worker); cancel() comes
// from the main thread. Only one export runs at a time, so one `current` slot suffices.
#pragma once

#include "editor/export_format.h"
#include "platform/media/export_session.h"
#include "platform/media/media_error.h"
#include "render/builder.h"
#include "render/export_outcome.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace tx {
struct DeliveryHost;
struct Project;
} // namespace tx

namespace tx::Exporter {

struct Settings {
    Builder::Options build; // caches folder and compositor of the export builds
    QString encoderSpeed = QStringLiteral("medium"); // x264/x265 preset
    int encoderQuality = 18; // x264/x265 constant-rate factor
    // When set, receives how many frames of a movie were encoded from their decoded YUV samples
    // (frames showing one clip unchanged) rather than composed in RGB; for tests and benchmarks.
    std::int64_t* framesKeptInYuv = nullptr;
};

// The export session's preset and output file type of a movie format (folder formats: the ones
// the deliveries use).
ExportSession::Preset preset(Format format);
ExportSession::FileType fileType(Format format);
// Whether this machine's FFmpeg has the encoders the format needs.
bool isAvailable(Format format);

// The size a movie export decodes its source frames down to: `frame` when no media clip can draw
// its source larger than fitted to the frame (no scale above 1 at any key, and no enabled effect or
// transition that moves or scales the fitted picture, which would sample the source through the
// fit: tried with the effect and transition catalogues at the clip's ends, middle and keys; an
// engine they do not hold counts as one that might); else an empty size (sources at their own size).
QSize maximumSourceSize(const Project& project, QSize frame);

// Writes the project to `destination` (the movie file, or the folder of a folder format). A movie
// is written to a temporary file beside the destination and renamed over it only on success, so a
// failed or cancelled export leaves an earlier file of that name untouched. The build pins its own
// copy of the project: the preview's live project is never read or changed. Returns the error, or
// none on success; the progress ends with exactly 1.0 for a movie, whatever the outcome.
std::optional<MediaError> exportProject(const Project& project, const QString& destination, Format format,
    const Progress& progress, const Settings& settings = {});

// Main thread: sets the cancel request and stops the session writing now, if any.
void cancel();
// Main thread, as the program quits: cancels the running export, if any, and waits up to `limit`
// seconds for it to end, so that its partial and lock files are gone before the process is.
// Whether no export runs any more.
bool stopForQuit(double limit = 10);
bool wasCancelled();
// The export queue clears the request when a job ends.
void clearCancel();
// The process-wide cancel request, for builds that check it between tracks.
const std::atomic<bool>& cancelFlag();

std::shared_ptr<ExportSession> current();
void setCurrent(std::shared_ptr<ExportSession> session);

// Runs a configured session into a temporary file beside `destination` (a PartialFile) and renames
// it over the destination on success (removing the temporary file otherwise). Partial files that no
// running export holds (left by exports that were killed) are removed from that folder first. An
// error names the destination, never the temporary file. Refuses a destination that is a folder. Sets and
// clears `current` around the write; a cancel already requested stops the session before it writes. `poll`,
// when given, receives the session's progress every 0.25 s.
Written writeSession(const std::shared_ptr<ExportSession>& session, const QString& destination,
    ExportSession::FileType type, const Progress& poll);

// What a delivery run with these settings borrows from the exporter: the builds' options, the
// process-wide cancel request and writeSession() without progress polling.
DeliveryHost deliveryHost(const Settings& settings);

} // namespace tx::Exporter
