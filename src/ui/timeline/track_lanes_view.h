// The lanes column of the timeline: one widget that paints, for every row the header column shows,
// the track lane (shade, clip blocks, cut marks, drop preview, lock shade), the effect lane with its
// effect and transition blocks and the new-track drop zone, with the playhead line on top. It is as
// wide as the visible lanes and paints the content shifted by the shown scroll S, so scrolling only
// repaints. Only rows and clips inside the exposed rectangle are painted (LanePainter); a clip block
// that did not change since it was last drawn is copied from its kept picture (ClipBlockCache).
//
// Mouse: a press finds what lies under it (LaneHit) and starts one gesture; the gesture keeps a
// view-local offset while the pointer moves past its threshold and makes one model call when the
// button is released (ClipGestures, TransitionBlock), or counts as a click when it never moved.
// Drops go to the cut mark, clip block or effect lane under the pointer, else to LaneDrop or
// NewTrackDrop; a click on empty lane space deselects and scrubs there. Repaints: the document, the
// viewport, the caches and the ghost repaint all; a clock tick repaints the old and new playhead
// strips only. Main thread only.
#pragma once

#include "ui/kit/click_counter.h"
#include "ui/kit/themed.h"
#include "ui/timeline/clip_block_cache.h"
#include "ui/timeline/drop_cuts.h"
#include "ui/timeline/lane_hit.h"
#include "ui/timeline/timeline_drop_services.h"
#include "ui/timeline/timeline_rows.h"

#include <QWidget>
#include <optional>

namespace tx {

class EditorModel;
class LanePainter;

class TrackLanesView : public QWidget, public Themed {
    Q_OBJECT
public:
    TrackLanesView(
        EditorModel& model, const Look& look, TimelineDropServices services, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    // The rows the header column shows; the panel hands both the same list.
    void setRows(const QList<TimelineRow>& rows);
    // The shown scroll S and the content width C of the panel's geometry, points.
    void setScroll(double shownScrollX, double contentWidth);
    double scroll() const { return scroll_; }
    const std::optional<double>& dropX(int trackIndex) const;
    bool zoneTargeted() const { return zoneTargeted_; }

    // x in this widget to the content's x (= t·pps).
    double contentX(double x) const { return x + scroll_; }
    // What lies under a point of this widget; for a drag, what the drag carrying `dragText` is
    // dropped on there (LaneHit::forDrop).
    LaneHit hitAt(QPointF pos) const;
    LaneHit dropHitAt(QPointF pos, const QString& dragText) const;
    const TimelineDropServices& services() const { return services_; }
    // What the clip or media being dragged would cut if let go where it is now, partner sound
    // included (DropCuts); drawn shaded over those clips. Empty while nothing is dragged.
    const QList<DropCuts::Stretch>& dropCuts() const { return dropCuts_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    const TimelineRow* rowAt(double y) const { return TimelineRows::at(rows_, y); }
    // Where the playhead line stands on this widget, 11 pt wide.
    QRect playheadStrip(double t) const;
    void playheadMoved(double t);
    void leaveRow();
    void paintLane(QPainter& p, const LanePainter& painter, const TimelineRow& row, const QRectF& exposed);
    void paintTrack(QPainter& p, const LanePainter& painter, const TimelineRow& row, const Track& track,
        const QRectF& exposed);
    // The gesture's view-local offsets applied to a clip block's rectangle (widget coordinates).
    QRectF shownBlock(const Clip& clip, const QRectF& box) const;
    Clip shownClip(const Clip& clip, double height) const;
    void hover(QPointF pos);
    void endGesture(QPointF pos);
    void clearPreview();
    std::optional<QString> helpAt(QPointF pos) const;

    // One press of the left button on something in the lanes, until its release.
    struct Gesture {
        LaneHit hit;
        QPointF start;
        int clicks = 1;
        Qt::KeyboardModifiers modifiers; // of the press
        bool dragging = false;
        QPointF delta; // points, while dragging
    };
    // Whether y lies half a lane or more above or below the lane of the gesture's clip.
    bool leftLane(const Gesture& g, double y) const;
    // The volume drag of a press on a dot goes on as a move of its clip (where the clip may move).
    void volumeDragBecomesMove(Gesture& g);
    // What the move of the gesture's clip would cut, released at pos.
    QList<DropCuts::Stretch> moveCuts(const Gesture& g, QPointF pos) const;
    void setDropCuts(QList<DropCuts::Stretch> cuts);

    EditorModel& model_;
    Look look_;
    TimelineDropServices services_;
    QList<TimelineRow> rows_;
    double scroll_ = 0;
    double contentWidth_ = 0;
    QList<std::optional<double>> dropX_; // by track index
    std::optional<int> hoverTrack_; // the lane a drag is over
    bool zoneTargeted_ = false;
    double shownPlayhead_ = 0;
    bool scrubbing_ = false;
    std::optional<Gesture> gesture_;
    ClickCounter clicks_;
    std::optional<QUuid> targetedCut_; // the cut mark a drag hovers over
    std::optional<int> targetedFx_; // the effect lane (track index) a drag hovers over
    QList<DropCuts::Stretch> dropCuts_;
    // The cuts of each track, made again after each document change rather than on every paint.
    ClipBlockCache blocks_;
};

} // namespace tx
