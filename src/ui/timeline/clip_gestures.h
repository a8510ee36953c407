// What the mouse does on one clip block, as reducers that end in one model call: a click selects,
// blades or adds a volume point; a move drag ends in move(); a trim drag ends in trim(); a drop
// hands files to the importer or applies effect and transition strings to this clip. The lanes
// view tracks the gesture (offsets, thresholds) and calls these when it ends. x is in block
// coordinates (0 at the block's left edge), distances in points. Main thread only.
#pragma once

#include "model/track.h"
#include "ui/timeline/timeline_drop_services.h"
#include "ui/timeline/timeline_rows.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace tx {

class EditorModel;
struct Project;

class ClipGestures {
public:
    // The clip and its track as of the last paint, and the block's height (lane height − 6).
    struct Target {
        Clip clip;
        Track track;
        int trackIndex = 0;
        double height = 0;
    };
    enum class Edge { left, right };

    static inline const QString volumeHint
        = QStringLiteral("Volume point added. Drag the yellow dot up or down.");

    // alt: the Alt key (a volume point); clickCount: of the pressing event, 2 or more opens the panel.
    static void click(EditorModel& model, const TimelineDropServices& services, const Target& target,
        double x, bool alt, int clickCount);
    // A secondary click selects the clip before its menu opens, so the Adjustments, the inspector
    // and every item of the menu speak of the same clip (also on a locked track, as a click does).
    static void secondaryClick(EditorModel& model, const Clip& clip);
    // Whether a move drag acts at all: not on a locked track, not in blade mode.
    static bool movable(const EditorModel& model, const Target& target);
    // dy in whole lanes of this block's height, halves away from zero.
    static int rows(double dy, double height);
    // The track the clip lands on: the lane dy away when it has the same kind, else its own.
    static int moveTarget(const Project& project, const Target& target, double dy);
    static void moveEnded(EditorModel& model, const Target& target, double dx, double dy);
    // A move released with the pointer over `row` (null: over no row, then dy decides as above):
    // the track of that row (its lane or its effect lane) when it has the clip's kind, else the
    // clip's own; on the new-track row a new track of the clip's kind takes it (a video track
    // below every video track, an audio track at the bottom), never the track above the row.
    static void moveEndedOver(
        EditorModel& model, const Target& target, double dx, double dy, const TimelineRow* row);
    // The track such a move puts the clip on; none on the new-track row, where a new track takes it.
    static std::optional<int> landingTrack(
        const Project& project, const Target& target, double dy, const TimelineRow* row);
    // Whether a trim drag acts: a locked track promises its clips stay as they are.
    static bool trimmable(const Target& target) { return !target.track.locked; }
    static void trimEnded(EditorModel& model, const Target& target, Edge edge, double dx);
    // Files go to the importer at the drop time on this track; otherwise every string is applied
    // later, on the main thread's queue, to this clip. Always accepts.
    static bool drop(EditorModel& model, const TimelineDropServices& services, const Target& target, double x,
        const QList<QUrl>& files, const QStringList& texts);
};

} // namespace tx
