// A clip's incoming transition in the effect lane: its label, help text, the edge drag that sets
// its length, what a click does and its context menu. Main thread only.
#pragma once

#include "ui/timeline/menu_item.h"
#include "ui/timeline/timeline_drop_services.h"

#include <cstdint>

namespace tx {

class EditorModel;
struct Clip;
struct TransitionInstance;

class TransitionBlock {
public:
    static constexpr double edgeWidth = 5; // the draggable right edge, points
    static constexpr double dragThreshold = 10; // points before an edge drag starts
    static constexpr double minLength = 0.1; // seconds

    static QString name(const TimelineDropServices& services, const TransitionInstance& tr);
    static QString help(const TimelineDropServices& services, const TransitionInstance& tr);
    // The length an edge drag of dx points ends with: 0.1 s up to the clip's duration.
    static double draggedLength(const Clip& clip, const TransitionInstance& tr, double dx, double pps);
    // That length in whole frames of a project of `fps` frames a second: the nearest number of
    // frames, within the same bounds.
    static double onFrames(const Clip& clip, double length, std::int64_t fps);
    // Sets that length, in whole frames, on the clip's transition as one edit; nothing when the
    // clip or its transition is gone meanwhile.
    static void edgeEnded(EditorModel& model, const Clip& clip, const TransitionInstance& tr, double dx);
    static void click(EditorModel& model, const Clip& clip, int clickCount);
    static QList<MenuItem> menu(EditorModel& model, const TimelineDropServices& services, const Clip& clip,
        const TransitionInstance& tr);
};

} // namespace tx
