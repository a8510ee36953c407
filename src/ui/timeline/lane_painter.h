// Draws the contents of the lanes: clip blocks (fill, thumbnails or waveform or title text, badge
// row, transition shading, fades, volume line, link mark, trim handles, outline), cut marks and
// effect lanes with their effect and transition blocks. Widget coordinates, points; every rect
// handed in is already shifted by the scroll and by any gesture in progress. Thumbnails and
// waveforms come from the caches only and are never made here. Main thread only.
#pragma once

#include "editor/editor_types.h"
#include "ui/theme/look.h"
#include "ui/timeline/fx_block.h"
#include "ui/timeline/timeline_drop_services.h"

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QUuid>

class QPainter;

namespace tx {

class ClipBlockCache;
struct Clip;
struct Project;
class Selection;
struct Track;
class Viewport;

class LanePainter {
public:
    // Reads the document, the selection and the offline media as they stand while it paints (made
    // for one paint), and the viewport's zoom once. With a cache, clip blocks are copied from it
    // when nothing about them changed.
    LanePainter(const Project& project, const Selection& selection, const QSet<QUuid>& offline,
        const Viewport& viewport, const Look& look, const TimelineDropServices& services,
        ClipBlockCache* cache = nullptr);

    // The cuts of the track (as EditorModel::cuts finds them: a clip starting within half a frame
    // of where the clip before it ends) between t0 and t1 seconds, in time order. Reads only the
    // clips near that span, copying none: a paint costs what is in view, not the track's length.
    static QList<Cut> cutsInView(const Track& track, int trackIndex, double fps, double t0, double t1);

    static QColor fillColor(const Look& look, const Track& track, const Clip& clip, bool offline);
    static QColor tintColor(FxBlock::Tint tint);

    void clip(QPainter& p, const Clip& clip, const Track& track, const QRectF& box) const;
    void cutMark(QPainter& p, const Cut& cut, const QRectF& mark, bool lit, bool targeted) const;
    // The blocks of one effect lane; `row` is the lane's rectangle, its left edge at time 0. A
    // transition whose edge is dragged (clip id) grows by dw points.
    void fxLane(QPainter& p, const Track& track, const QRectF& row, double t0, double t1, bool targeted,
        const QUuid& draggedTransition, double dw) const;

private:
    struct BlockState;
    void block(
        QPainter& p, const Clip& clip, const Track& track, const QRectF& box, const BlockState& s) const;
    void content(
        QPainter& p, const Clip& clip, const Track& track, const QRectF& box, const BlockState& s) const;
    void badges(QPainter& p, const Clip& clip, bool offline, const QRectF& box) const;
    void fadesAndVolume(
        QPainter& p, const Clip& clip, const Track& track, const QRectF& box, bool selected) const;
    void fades(QPainter& p, const Clip& clip, const QRectF& box, double opacity) const;
    void volumeLine(QPainter& p, const Clip& clip, const QRectF& box, double h) const;

    const Project& project_;
    const Selection& selection_;
    const QSet<QUuid>& offline_;
    const Look& look_;
    const TimelineDropServices& services_;
    ClipBlockCache* cache_;
    double pps_;
    QFont name_;
    QFont badge_;
    QFont small_;
    QFont title_;
    QFontMetricsF nameMetrics_;
    QFontMetricsF badgeMetrics_;
    QFontMetricsF smallMetrics_;
};

} // namespace tx
