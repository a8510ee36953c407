// Names the model gives new tracks: "Video N" / "Audio N", one past the highest number that ends
// a name of a track of that kind.
#pragma once

#include "model/track.h"
#include "model/track_kind.h"

#include <QList>
#include <QString>

namespace tx {

// "Video " or "Audio " followed by one more than the largest signed 64-bit number found as the
// last blank-separated word of the names of the tracks of that kind (0 when none has one).
QString nextTrackName(const QList<Track>& tracks, TrackKind kind);

} // namespace tx
