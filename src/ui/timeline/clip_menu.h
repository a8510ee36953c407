// The context menu of a clip block as a menu model: the clip's panel, cutting, duplicating,
// stripping transitions and effects, sound separation and unlinking, speed and ramps, reversing
// and freezing, loudness, audio effects, relinking and deleting. Built from the block's clip and
// track copies and the model's project and playhead each time the menu opens. Main thread only.
#pragma once

#include "model/track.h"
#include "ui/timeline/menu_item.h"
#include "ui/timeline/timeline_drop_services.h"

namespace tx {

class EditorModel;

class ClipMenu {
public:
    static inline const QList<double> speeds {0.25, 0.5, 1, 2, 4, 8};

    static QList<MenuItem> build(EditorModel& model, const TimelineDropServices& services, const Clip& clip,
        const Track& track, bool offline);

private:
    static QList<MenuItem> speedMenu(
        EditorModel& model, const TimelineDropServices& services, const Clip& clip, const MediaItem& media);
    static QList<MenuItem> audioEffectMenu(
        EditorModel& model, const TimelineDropServices& services, const Clip& clip);
};

} // namespace tx
