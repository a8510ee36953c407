// The cuts of a track: where two of its clips touch (within half a frame of the project's rate),
// in start order; locked tracks too. A function of the project alone, so a helper that finds or
// draws cut marks needs the document, not the model; EditorModel::cuts and allCuts read it for the
// current document.
#pragma once

#include "editor/editor_types.h"

#include <QList>

namespace tx {

struct Project;

// None for an index out of range or a track of fewer than two clips.
QList<Cut> trackCuts(const Project& project, int trackIndex);
// Every track's, track by track.
QList<Cut> allTrackCuts(const Project& project);

} // namespace tx
