// The whole edit as one value: name, output settings, media bin, the tracks and markers of the
// sequence being edited and the parked sequences. The editor model owns the one current value on
// the main thread and replaces it whole on every edit; the renderer, the audio path and the
// autosave work on copies. Lists are implicitly shared, so a copy costs a few reference counts.
#pragma once

#include "model/json_style.h"
#include "model/marker.h"
#include "model/media_item.h"
#include "model/project_settings.h"
#include "model/sequence_store.h"
#include "model/track.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <functional>
#include <optional>

namespace tx {

struct Project {
    QString name = QStringLiteral("Untitled");
    ProjectSettings settings;
    QList<MediaItem> media;
    QList<Track> tracks = defaultTracks(); // screen order, top first; earlier video tracks draw above
    std::optional<QList<Marker>> markers;
    std::optional<double> masterVolume; // absent = 1
    std::optional<QList<SequenceStore>> otherSequences;
    std::optional<QString> activeSequenceName;
    std::optional<QUuid> activeSequenceID;

    // "Video 3", "Video 2", "Video 1", "Audio 1", "Audio 2", each with a new id.
    static QList<Track> defaultTracks();

    // End of the last clip on any track (0 with no clips).
    double duration() const;
    // Index in tracks of the track with that id; -1 when none.
    int trackIndex(const QUuid& id) const;
    // First media item with that id.
    std::optional<MediaItem> mediaItem(const std::optional<QUuid>& id) const;
    // Video tracks, bottom layer first (hidden ones included).
    QList<Track> videoLayersBottomUp() const;
    // Name of the active sequence, "Main cut" when never named.
    QString sequenceTitle() const;

    // The document as JSON text. Fails (nullopt, reason in *error) when a number is not finite.
    static std::optional<QByteArray> encode(
        const Project& project, JsonStyle style = JsonStyle::sortedPretty, QString* error = nullptr);
    // A sorted style's text (sortedPretty for a project file, sortedCompact for the session
    // autosave) handed to `put` a piece at a time as it is written; false when a number is not
    // finite or `put` returned false.
    static bool encodeTo(const Project& project, const std::function<bool(QByteArrayView piece)>& put,
        JsonStyle style = JsonStyle::sortedPretty);
    // Strict reading: any missing, null or mistyped required value fails the whole document; the
    // reason names the path of the bad value ("tracks[2].clips[0].start: expected a number").
    // Every style of text reads back.
    static std::optional<Project> decode(const QByteArray& data, QString* error = nullptr);
    // The reason decode() and decodeFrom() give for a text that is empty or only white space.
    static inline const QString emptyTextProblem = QStringLiteral("not valid JSON (the text is empty)");
    // decode() of a text read a piece at a time (a file): `read` puts up to `size` bytes into
    // `buffer` and says how many, 0 at the end. The whole text of a long document is never held.
    static std::optional<Project> decodeFrom(
        const std::function<qsizetype(char* buffer, qsizetype size)>& read, QString* error = nullptr);
    // The largest document file read (a project file or the session autosave): a larger one is
    // refused before anything of it is read. Three quarters of a million captions fit in the
    // indented style of a project file.
    static constexpr std::int64_t fileLimit = std::int64_t(1536) << 20;

    friend bool operator==(const Project&, const Project&) = default;
};

} // namespace tx
