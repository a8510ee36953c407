// The volume line on a clip block of an audio track: the clip's volume envelope as a yellow line
// with a dot per volume point, or one dot in the middle for a clip without points. A dot dragged
// up or down by at least dragThreshold points sets that point's level (or the base volume) when
// the drag ends; a point is removed from the dot's menu. Each change is one update of the clip.
// Block coordinates: x from the block's left edge, y down from its top, points. Main thread.
#pragma once

#include "model/clip.h"

#include <QList>
#include <QPointF>
#include <optional>

namespace tx {

class EditorDocument;

class VolumeLine {
public:
    static constexpr double dragThreshold = 10; // points
    static constexpr double diameter = 10; // points
    static constexpr double grab = 6; // points from a dot's centre that take the press
    static constexpr double sameTime = 0.0001; // seconds: a key at the dragged point's time

    static inline const QString help
        = QStringLiteral("Volume line: drag a dot up or down. Alt+click the clip to add a point.");
    static inline const QString removeTitle = QStringLiteral("Remove Volume Point");

    struct Dot {
        int index = -1; // in the time-sorted keys; −1 for the base dot of a clip without keys
        double t = 0; // clip-local seconds of the key
        QPointF centre;
    };

    // Gain 2 at the top edge, 1 in the middle, 0 at the bottom; a negative or non-number gain at
    // the bottom.
    static double y(double v, double height);
    static QList<Dot> dots(const Clip& clip, double pps, double height);
    static std::optional<Dot> at(const Clip& clip, double pps, double height, QPointF p);
    // The level after a vertical drag of dy points (down is positive): a full height moves it by 2.
    static double dragged(double old, double dy, double height);
    // Stores the dragged level: the base volume for the base dot, else the key at the dot's time
    // (none when that key has moved away meanwhile).
    static void dragEnded(
        EditorDocument& document, const Clip& clip, const Dot& dot, double dy, double height);
    // The clip with its keys at `t` removed; a single key left becomes the flat base level.
    static Keyframed removed(Keyframed volume, double t);
    static void remove(EditorDocument& document, const Clip& clip, double t);
    // The clip as the block shows it while a dot is dragged.
    static Clip preview(Clip clip, const Dot& dot, double dy, double height);
};

} // namespace tx
