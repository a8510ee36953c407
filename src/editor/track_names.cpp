/*
 * Picks the number for a new track's name from the names already there, and recognises caption
 * tracks by their kind and exact name.
 */
#include "editor/track_names.h"

#include <QStringList>
#include <cstdint>
#include <limits>
#include <optional>

namespace tx {

QString nextTrackName(const QList<Track>& tracks, TrackKind kind)
{
    std::optional<std::int64_t> highest;
    for (const Track& track : tracks) {
        if (track.kind != kind)
            continue;
        const QStringList words = track.name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        bool ok = false;
        // The whole word must be a number, or the track is passed over. With video tracks named
        // Video 2, Intro and Video 7 the next is Video 8; the gap below 7 is not filled.
        const qlonglong n = words.last().toLongLong(&ok, 10);
        if (ok && (!highest || n > *highest))
            highest = n;
    }
    const std::int64_t n = highest.value_or(0);
    const QString prefix = kind == TrackKind::video ? QStringLiteral("Video ") : QStringLiteral("Audio ");
    // The successor of the largest 64-bit number is still written out rather than wrapping round.
    if (n == std::numeric_limits<std::int64_t>::max())
        return prefix + QString::number(quint64(n) + 1);
    return prefix + QString::number(n + 1);
}

bool isCaptionTrack(const Track& track)
{
    return track.kind == TrackKind::video
        && (track.name == captionsTrackName || track.name == captionsHighlightTrackName);
}

} // namespace tx
