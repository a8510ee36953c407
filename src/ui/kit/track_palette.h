// The eight named colours a track can be given, and the rule that picks a track's colour: its
// palette index when valid, else the look's colour for its kind.
#pragma once

#include "model/track.h"
#include "ui/theme/look.h"

#include <QColor>
#include <QList>
#include <QString>

namespace tx::TrackPalette {

const QList<QString>& names(); // "Blue", "Green", ..., index for index with colors()
const QList<QColor>& colors();

// colors()[colorIndex] when 0 <= colorIndex < 8; otherwise look.video or look.audio by kind.
QColor color(const Track& track, const Look& look);

} // namespace tx::TrackPalette
