// The effect lane under a video track: where its effect and transition blocks stand, and what a
// drop on it does. Lane coordinates: origin at the lane's top left, x = t·pps, points. Blocks come
// in drawing order (a clip's effects top row first, then its transition over them; later clips
// over earlier ones), so a hit test walks them backwards. Main thread only.
#pragma once

#include "ui/timeline/timeline_drop_services.h"

#include <QList>
#include <QRectF>
#include <QStringList>
#include <QUrl>
#include <QUuid>

namespace tx {

class EditorModel;
struct Track;

class FxLane {
public:
    static constexpr double row = 15; // one effect row, points
    static constexpr int maxRows = 4;
    static inline const QString noClipHint = QStringLiteral("Drop it under a clip.");

    struct Block {
        enum class Kind { effect, transition };
        Kind kind = Kind::effect;
        QRectF rect;
        QUuid clipID;
        int effectIndex = 0; // effect blocks: index in the clip's effects
        int extra = 0; // the fourth block of a clip with five or more effects: effects from the fourth on
    };

    // Blocks of clips overlapping [t0, t1] seconds.
    static QList<Block> layout(const Track& track, double pps, double laneHeight, double t0, double t1);
    // A block at a point, the topmost first; none over the background.
    static const Block* hit(const QList<Block>& blocks, QPointF p);
    // Files go to the importer at the drop time; otherwise each string is applied later, on the
    // main thread's queue, to the clip under t on the lane's track (found again by id).
    static bool drop(EditorModel& model, const TimelineDropServices& services, int trackIndex, double x,
        const QList<QUrl>& files, const QStringList& texts);
    // One parsed string on the clip under t; "Drop it under a clip." when there is none.
    static void applyAt(EditorModel& model, const TimelineDropServices& services, const QString& kind,
        const QString& value, int trackIndex, double t);
};

} // namespace tx
