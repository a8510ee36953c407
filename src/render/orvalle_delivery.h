// The master deliveries, the two folder formats of the exporter: audio stems (one M4A file per
// track that carries sound, each mixed with every other track muted) and a PNG image sequence (one
// picture per frame of the timeline). Both create the folder, build the project for export (each
// build pins its own copy, so neither the preview's live project nor its taps ever see a stem's
// muted copy), check the exporter's cancel request before every stem or frame and report progress
// in steps. Called by Exporter::exportProject on the export's worker thread, one at a time, with
// what the exporter lends it (a DeliveryHost), so the deliveries never call back into the exporter.
#pragma once

#include "platform/media/export_session.h"
#include "render/builder.h"
#include "render/export_outcome.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace tx {

struct Project;
struct Track;

// What the export running a delivery lends it (Exporter::deliveryHost() gives the real one).
struct DeliveryHost {
    Builder::Options build; // caches folder and compositor of the builds
    // The export's cancel request, checked before every stem and frame.
    const std::atomic<bool>* cancelled = nullptr;
    // Writes one configured session into `file` and places it there, as Exporter::writeSession.
    std::function<Exporter::Written(
        const std::shared_ptr<ExportSession>& session, const QString& file, ExportSession::FileType type)>
        write;

    bool wasCancelled() const { return cancelled && cancelled->load(); }
};

class OrvalleDelivery {
public:
    // The tracks that get a stem, in timeline order: not muted, with at least one unmuted media
    // clip whose media item has sound. The track's kind and solo flags do not matter.
    static QList<Track> soundTracks(const Project& project);

    // The file name (without ".m4a") of the stem at `index` (0 for the first): "NN name" with "/"
    // turned into "-", control characters dropped, at most 200 bytes of UTF-8, and " 2" appended
    // while the name is already in `used`. Adds the result to `used`.
    static QString stemName(int index, const QString& trackName, QSet<QString>& used);

    // Writes the stems into `folder`; returns the files written in track order. On failure the
    // files already written stay, *error is set and the result holds what was written.
    static QStringList exportStems(const Project& project, const QString& folder,
        const Exporter::Progress& progress, const DeliveryHost& host, std::optional<MediaError>* error);

    // Writes 000001.png, 000002.png, … into `folder`, one picture for each frame of the timeline
    // (Exporter::frameCount, the movie's count); returns the number of frames. A frame that cannot
    // be written fails the sequence (code 13).
    static int exportPNGSequence(const Project& project, const QString& folder,
        const Exporter::Progress& progress, const DeliveryHost& host, std::optional<MediaError>* error);

    // The longest stem name, in bytes of UTF-8, before a " 2" is appended.
    static constexpr int maxNameBytes = 200;
};

} // namespace tx
