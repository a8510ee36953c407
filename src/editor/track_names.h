// Names the model gives new tracks: "Video N" / "Audio N", one past the highest number that ends
// a name of a track of that kind; and the names that make a video track one of the caption tracks.
#pragma once

#include "model/track.h"
#include "model/track_kind.h"

#include <QList>
#include <QString>

namespace tx {

// "Video " or "Audio " followed by one more than the largest signed 64-bit number found as the
// last blank-separated word of the names of the tracks of that kind (0 when none has one).
QString nextTrackName(const QList<Track>& tracks, TrackKind kind);

// The caption tracks are the video tracks the captions go on: "Captions", with the karaoke
// words' "Captions Highlight" right above it. Nothing but captions is put on them.
inline const QString captionsTrackName = QStringLiteral("Captions");
inline const QString captionsHighlightTrackName = QStringLiteral("Captions Highlight");
bool isCaptionTrack(const Track& track);

} // namespace tx
