// The video composition used where a caller gives none (export, pictures of a composition).
#pragma once

#include "platform/media/composition.h"
#include "platform/media/video_composition.h"

#include <QSize>
#include <optional>

namespace tx {

// One instruction over the whole composition requiring every video track (the default compositor
// shows the first that has a frame), at the natural size and nominal rate of the first asset found
// on a video track; `fallbackSize` and 30 fps when no video track holds media.
VideoComposition defaultVideoComposition(const Composition& composition, QSize fallbackSize);

// The first media on a video track, in track order then time order; its size and rate are the
// default composition's.
std::optional<AssetTrack> firstVideoSource(const Composition& composition);

} // namespace tx
