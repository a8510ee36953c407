/*
 * Paints the timeline's lanes for the rows given to setRows() and turns mouse, drag-and-drop,
 * tooltip and menu events into calls on the model and the edit helpers. An event is matched to a
 * row by its y and to a LaneHit by its position, and the hit's kind picks the branch. A press
 * stores the hit in gesture_, moves change a preview distance that painting reads, and the release
 * passes the whole distance, or a click, to the helper. Drop feedback lives apart, in dropX_,
 * dropCuts_ and the targeted fields. A time t is drawn at t * pps - scroll_.
 */
#include "ui/timeline/track_lanes_view.h"

#include "editor/editor_model.h"
#include "editor/interaction.h"
#include "editor/playhead_clock.h"
#include "editor/viewport.h"
#include "model/watchdog.h"
#include "ui/kit/payload.h"
#include "ui/kit/track_palette.h"
#include "ui/theme/tfonts.h"
#include "ui/timeline/clip_block.h"
#include "ui/timeline/clip_gestures.h"
#include "ui/timeline/clip_menu.h"
#include "ui/timeline/cut_marks.h"
#include "ui/timeline/fade_handles.h"
#include "ui/timeline/fx_block.h"
#include "ui/timeline/fx_lane.h"
#include "ui/timeline/lane_drop.h"
#include "ui/timeline/lane_layout.h"
#include "ui/timeline/lane_painter.h"
#include "ui/timeline/menu_builder.h"
#include "ui/timeline/new_track_drop.h"
#include "ui/timeline/track_controls.h"
#include "ui/timeline/transition_block.h"
#include "ui/timeline/volume_line.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>

namespace tx {

namespace {

constexpr double playheadGrab = 11; // points: the draggable strip around the playhead line

// A missing payload or one without text gives an empty list, not a list holding an empty string.
QStringList texts(const QMimeData* mime)
{
    return mime && mime->hasText() ? QStringList {mime->text()} : QStringList {};
}

// Links that are not local files are left out, so a drag of web addresses alone gives an empty
// list.
QList<QUrl> files(const QMimeData* mime)
{
    QList<QUrl> out;
    // A card of the media bin also offers its file for other programs; here its "media:" string
    // names the very item, so the file is not imported again.
    if (mime && mime->hasText()) {
        const auto parsed = Payload::parse(mime->text());
        if (parsed && parsed->first == Payload::media)
            return out;
    }
    if (mime && mime->hasUrls())
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile())
                out.append(url);
    return out;
}

// Any kind but fadeInHandle comes out as the out side, so callers must have narrowed the kind to
// the two fade handles first.
FadeHandles::Side fadeSide(LaneHit::Kind kind)
{
    return kind == LaneHit::Kind::fadeInHandle ? FadeHandles::Side::in : FadeHandles::Side::out;
}

// The clip of a gesture as ClipGestures takes it, with its block's height.
ClipGestures::Target targetOf(const EditorModel& model, const LaneHit& hit)
{
    // The scale of 1 does not matter here, since just the height is read from the rectangle.
    const double height = LaneLayout::clipRect(hit.clip, 1, model.viewport().laneHeight(hit.track)).height();
    return {hit.clip, hit.track, hit.trackIndex, height};
}

} // namespace

TrackLanesView::TrackLanesView(
    EditorModel& model, const Look& look, TimelineDropServices services, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , look_(look)
    , services_(std::move(services))
{
    setAcceptDrops(true);
    // Qt does not clear the background of an opaque widget, so paintEvent() has to fill the whole
    // exposed rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true); // cursors over handles and, in blade mode, over clips
    // Holds the time at which the line was last drawn, which playheadMoved() needs to erase it.
    shownPlayhead_ = model_.clock().t();
    connect(&model_.interaction(), &Interaction::ghostChanged, this, [this] {
        // A drag of media from the browser; a move of a clip keeps its own preview.
        const Interaction& drag = model_.interaction();
        // During a gesture of this view mouseMoveEvent() computes the stretches, and a ghost
        // change must not replace them. Without a ghost or drag media the empty list clears the
        // shading.
        if (!gesture_)
            setDropCuts(drag.ghost() && drag.dragMedia()
                    ? DropCuts::ofGhost(model_.project(), *drag.ghost(), *drag.dragMedia())
                    : QList<DropCuts::Stretch> {});
        update();
    });
    connect(&model_, &EditorModel::selectionChanged, this, qOverload<>(&QWidget::update));
    connect(&model_, &EditorModel::documentChanged, this, qOverload<>(&QWidget::update));
    // Thumbnails and waveforms arrive by raising mediaVersion; offline media change the fill.
    connect(&model_, &EditorModel::mediaChanged, this, qOverload<>(&QWidget::update));
    // The old tool's cursor goes at once; the next hover chooses one for the mode then set.
    connect(&model_, &EditorModel::toolsChanged, this, [this] { unsetCursor(); });
    connect(&model_.clock(), &PlayheadClock::tChanged, this, &TrackLanesView::playheadMoved);
}

void TrackLanesView::setLook(const Look& look)
{
    look_ = look;
    blocks_.clear(); // the pictures hold the old look's colours
    update();
}

void TrackLanesView::setRows(const QList<TimelineRow>& rows)
{
    rows_ = rows;
    const qsizetype tracks = model_.project().tracks.size();
    // One entry per track, indexed by trackIndex. Added entries start empty, and entries of tracks
    // that remain in range keep their value.
    dropX_.resize(tracks);
    setMinimumHeight(int(std::ceil(TimelineRows::totalHeight(rows_))));
    update();
}

void TrackLanesView::setScroll(double shownScrollX, double contentWidth)
{
    if (scroll_ == shownScrollX && contentWidth_ == contentWidth)
        return;
    scroll_ = shownScrollX;
    contentWidth_ = contentWidth;
    update();
}

const std::optional<double>& TrackLanesView::dropX(int trackIndex) const
{
    // The function returns a reference, so the empty value for an index out of range has to
    // outlive the call.
    static const std::optional<double> none;
    return trackIndex >= 0 && trackIndex < dropX_.size() ? dropX_[trackIndex] : none;
}

QRect TrackLanesView::playheadStrip(double t) const
{
    // Wider than the line and its glow, so both are fully covered: for a line at x 100 the strip
    // runs from 91.5 to 108.5 and is widened to whole pixels, 91 to 109.
    const double x = t * model_.viewport().pps() - scroll_;
    return QRectF(x - playheadGrab / 2 - 3, 0, playheadGrab + 6, height()).toAlignedRect();
}

void TrackLanesView::playheadMoved(double t)
{
    // Only the two strips the line leaves and enters are repainted, never the clips elsewhere.
    update(playheadStrip(shownPlayhead_));
    // The strip of the old time has to be requested before this value is overwritten, or the old
    // line would stay on screen.
    shownPlayhead_ = t;
    update(playheadStrip(t));
}

void TrackLanesView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRectF exposed = event->rect();
    p.fillRect(exposed, look_.panelBottom);
    const MainActivity activity("painting the timeline");
    // The painter is made anew from the model's current values for each paint, while blocks_
    // belongs to the view and carries its pictures over from one paint to the next.
    const LanePainter painter(model_.project(), model_.selection(), model_.offline(), model_.viewport(),
        look_, services_, &blocks_);
    for (const TimelineRow& row : rows_) {
        // A row that merely touches the exposed rectangle is skipped: with the exposed area
        // starting at 40, a row from 0 to 40 is not painted.
        if (row.bottom() <= exposed.top() || row.y >= exposed.bottom())
            continue;
        paintLane(p, painter, row, exposed);
    }
    // The playhead line over everything, 1.5 pt wide.
    const double x = shownPlayhead_ * model_.viewport().pps() - scroll_;
    // The margin of 4 exceeds the glow's reach of 2 on either side, so a line just outside the
    // exposed area still paints the part that shows.
    if (x > exposed.left() - 4 && x < exposed.right() + 4) {
        QColor glow = look_.accent;
        glow.setAlphaF(0.35);
        p.fillRect(QRectF(x - 2, exposed.top(), 4, exposed.height()), glow);
        p.fillRect(QRectF(x - 0.75, exposed.top(), 1.5, exposed.height()), look_.accent);
    }
    blocks_.endPaint();
}

// The new-track row is dealt with before the index check because it is drawn without a track.
// Effect lanes are painted here, and ordinary rows go on to paintTrack().
void TrackLanesView::paintLane(
    QPainter& p, const LanePainter& painter, const TimelineRow& row, const QRectF& exposed)
{
    const double w = width();
    const QList<Track>& tracks = model_.project().tracks;

    if (row.kind == TimelineRow::Kind::newTrack) {
        // The dashed drop zone spans the content; its text stays 12 pt inside the visible edge.
        const QRectF box(
            -scroll_ + 0.75, row.y + 3 + 0.75, std::max(contentWidth_, w) - 1.5, NewTrackDrop::height - 1.5);
        QPen pen(
            zoneTargeted_ ? look_.accent : look_.line, 1.5, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        // Qt counts dashes in pen widths, so dividing by the width of 1.5 gives dashes of 6 and
        // gaps of 5 pixels.
        pen.setDashPattern({6 / 1.5, 5 / 1.5});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.drawRoundedRect(box, 6, 6);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(zoneTargeted_ ? look_.accent : look_.muted);
        p.setFont(TFonts::body(11, QFont::DemiBold));
        p.drawText(QRectF(NewTrackDrop::textInset, row.y + 3, w, NewTrackDrop::height),
            Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Drop a clip here to put it on a new track"));
        return;
    }
    // rows_ is set separately from the project, so a row may name an index that has no track at
    // this moment; it stays unpainted until fitting rows arrive.
    if (row.trackIndex < 0 || row.trackIndex >= tracks.size())
        return;
    const Track& track = tracks[row.trackIndex];

    if (row.kind == TimelineRow::Kind::fx) {
        const double pps = model_.viewport().pps();
        const QRectF lane(-scroll_, row.y, std::max(contentWidth_, w + scroll_), row.height);
        // True just for the lane whose transition edge is being dragged. Other lanes get a null id
        // and a shift of 0, which leaves their blocks where the document has them.
        const bool edgeDrag = gesture_ && gesture_->dragging
            && gesture_->hit.kind == LaneHit::Kind::transitionEdge
            && gesture_->hit.trackIndex == row.trackIndex;
        p.save();
        p.setClipRect(QRectF(0, row.y, w, row.height).intersected(exposed), Qt::IntersectClip);
        p.setRenderHint(QPainter::Antialiasing, true);
        // The lane is told the time range in view, with 0.5 more on the left. At pps 50 and a
        // scroll of 200, an exposed area from 0 to 400 gives 3.5 to 12.
        painter.fxLane(p, track, lane, (exposed.left() + scroll_) / pps - 0.5,
            (exposed.right() + scroll_) / pps, targetedFx_ == row.trackIndex,
            edgeDrag ? gesture_->hit.clip.id : QUuid(), edgeDrag ? gesture_->delta.x() : 0);
        p.restore();
        return;
    }
    paintTrack(p, painter, row, track, exposed);
}

// Needs a running gesture, which paintTrack() ensures by calling it for the dragged clip alone. It
// returns a changed copy for fades and volume; moves and trims return the clip as it is, because
// shownBlock() shows those through the rectangle.
Clip TrackLanesView::shownClip(const Clip& clip, double height) const
{
    // While a fade handle or a volume dot is dragged only the block's drawing follows the pointer.
    const LaneHit& hit = gesture_->hit;
    switch (hit.kind) {
    case LaneHit::Kind::fadeInHandle:
    case LaneHit::Kind::fadeOutHandle:
        return FadeHandles::preview(clip, fadeSide(hit.kind), gesture_->delta.x(), model_.viewport().pps(),
            model_.project().settings.fps);
    case LaneHit::Kind::volumeDot:
        return VolumeLine::preview(clip, {hit.dot, hit.dotTime, {}}, gesture_->delta.y(), height);
    default:
        return clip;
    }
}

// The counterpart of shownClip(): a move shifts the box in both directions, and a trim moves one
// edge while the other stays. For the left handle the box therefore starts d.x() further right and
// its width is recomputed. Fades, volume dots and transition edges leave the box alone.
QRectF TrackLanesView::shownBlock(const Clip& clip, const QRectF& box) const
{
    if (!gesture_ || !gesture_->dragging || gesture_->hit.clip.id != clip.id)
        return box;
    const QPointF d = gesture_->delta;
    switch (gesture_->hit.kind) {
    case LaneHit::Kind::clip:
        return box.translated(d);
    case LaneHit::Kind::leftHandle:
        return QRectF(box.left() + d.x(), box.top(),
            ClipBlock::width(clip, model_.viewport().pps(), d.x(), 0), box.height());
    case LaneHit::Kind::rightHandle:
        return QRectF(
            box.topLeft(), QSizeF(ClipBlock::width(clip, model_.viewport().pps(), 0, d.x()), box.height()));
    default:
        return box;
    }
}

// Paints from back to front: lane shade, clips, cut marks, drop feedback, lock shade, bottom line
// and last the dragged clip. What comes later covers what came before, so the order of the steps
// is part of the look.
void TrackLanesView::paintTrack(QPainter& p, const LanePainter& painter, const TimelineRow& row,
    const Track& track, const QRectF& exposed)
{
    const double pps = model_.viewport().pps();
    const double w = width();
    const QRectF rect(0, row.y, w, row.height);
    // The shade is a share of full black turned into an alpha value: 0.2 would give 51 of 255.
    p.fillRect(rect, QColor(0, 0, 0, int(std::lround(255 * LaneLayout::shade(row.trackIndex)))));
    // Visible time range of the exposed rectangle; clips outside it are skipped.
    const double t0 = (exposed.left() + scroll_) / pps;
    const double t1 = (exposed.right() + scroll_) / pps;
    p.setRenderHint(QPainter::Antialiasing, true);
    const Clip* dragged = nullptr;
    for (const Clip& clip : track.clips) {
        // The left test allows for ClipBlock::minWidth, because the block of a very short clip can
        // reach further right than its duration does and may still be in view after the clip has
        // ended.
        if (clip.start > t1 || clip.start + clip.duration < t0 - ClipBlock::minWidth / pps)
            continue;
        if (gesture_ && gesture_->dragging && gesture_->hit.clip.id == clip.id) {
            dragged = &clip; // drawn last, over its neighbours and the other lanes
            continue;
        }
        // LaneLayout works in content coordinates from the lane's top; the translation brings them
        // to the widget. The drawn width then comes from ClipBlock, as it does for the dragged
        // clip below.
        QRectF box = LaneLayout::clipRect(clip, pps, row.height).translated(-scroll_, row.y);
        box.setWidth(ClipBlock::width(clip, pps));
        painter.clip(p, clip, track, box);
    }
    // The range is 1 wider at both ends, so a mark whose cut lies just outside the view still
    // paints the part that reaches in.
    for (const Cut& cut : LanePainter::cutsInView(
             track, row.trackIndex, double(model_.project().settings.fps), t0 - 1, t1 + 1)) {
        const QRectF mark = LaneLayout::cutMarkRect(cut, pps, row.height).translated(-scroll_, row.y);
        // A cut is known by the id in its after field; with no cut targeted the optional is empty
        // and the comparison is false.
        const bool targeted = targetedCut_ == cut.after;
        painter.cutMark(p, cut, mark, CutMarks::lit(model_, cut, targeted), targeted);
    }
    // What the drop would cut: shaded, and hatched in the accent colour.
    for (const DropCuts::Stretch& cut : dropCuts_) {
        if (cut.trackIndex != row.trackIndex)
            continue;
        const QRectF taken
            = LaneLayout::takenRect(cut.from, cut.to, pps, row.height).translated(-scroll_, row.y);
        p.fillRect(taken, QColor(0, 0, 0, 150));
        p.fillRect(taken, QBrush(look_.accent, Qt::BDiagPattern));
    }
    // The ghost takes precedence: the drop line appears in a lane that has a dropX_ value and no
    // ghost of its own.
    if (model_.interaction().ghost() && model_.interaction().ghost()->trackIndex == row.trackIndex) {
        const QRectF ghost = LaneLayout::ghostRect(*model_.interaction().ghost(), pps, row.height)
                                 .translated(-scroll_, row.y);
        QColor fill = look_.accent;
        fill.setAlphaF(0.15);
        QPen pen(look_.accent, 2, Qt::CustomDashLine);
        pen.setDashPattern({5 / 2.0, 4 / 2.0});
        p.setPen(pen);
        p.setBrush(fill);
        p.drawRoundedRect(ghost.adjusted(1, 1, -1, -1), 5, 5);
    } else if (const auto& x = dropX(row.trackIndex)) {
        p.fillRect(LaneLayout::dropLineRect(*x - scroll_, row.height).translated(0, row.y), look_.accent);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    // Laid over the clips and marks to darken them all, and so it has to follow them.
    if (track.locked)
        p.fillRect(rect, QColor(0, 0, 0, int(std::lround(255 * LaneLayout::lockShade))));
    p.fillRect(QRectF(0, row.bottom() - 1, w, 1), look_.line);
    if (dragged) {
        // Starts from the clip's place in the document. shownClip() then alters what is drawn and
        // shownBlock() where it is drawn, so the document itself stays untouched during the drag.
        QRectF box = LaneLayout::clipRect(*dragged, pps, row.height).translated(-scroll_, row.y);
        box.setWidth(ClipBlock::width(*dragged, pps));
        p.save();
        p.setClipping(false);
        p.setRenderHint(QPainter::Antialiasing, true);
        painter.clip(p, shownClip(*dragged, box.height()), track, shownBlock(*dragged, box));
        p.restore();
    }
}

// A position outside the rows gives a default hit. The hit test takes x in content coordinates and
// y from the row's top.
LaneHit TrackLanesView::hitAt(QPointF pos) const
{
    const TimelineRow* row = rowAt(pos.y());
    if (!row)
        return {};
    return LaneHit::at(model_.project(), model_.viewport(), *row, contentX(pos.x()), pos.y() - row->y);
}

// Like hitAt(), but the dragged text goes in as well, so the target can depend on what is being
// dragged.
LaneHit TrackLanesView::dropHitAt(QPointF pos, const QString& dragText) const
{
    const TimelineRow* row = rowAt(pos.y());
    if (!row)
        return {};
    return LaneHit::forDrop(
        model_.project(), model_.viewport(), *row, contentX(pos.x()), pos.y() - row->y, dragText);
}

// The playhead strip is tested first and wins over a clip beneath it. A hit on something in a lane
// is merely stored, since whether it is a click or a drag shows later. Empty space in a track row
// acts at once.
void TrackLanesView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF pos = event->position();
    // Counted before the early returns below, so a press that grabs the playhead counts too.
    const int clicks = clicks_.press(*event);
    const double lineX = model_.clock().t() * model_.viewport().pps() - scroll_;
    // Half the strip lies on either side: with the line at x 200, presses from 194.5 to 205.5
    // start scrubbing.
    if (std::abs(pos.x() - lineX) <= playheadGrab / 2) {
        scrubbing_ = true;
        model_.scrub(contentX(pos.x()) / model_.viewport().pps());
        return;
    }
    const TimelineRow* row = rowAt(pos.y());
    if (!row)
        return;
    const LaneHit hit = hitAt(pos);
    if (hit.kind != LaneHit::Kind::none) {
        // The click count and modifier keys are kept as they were at the press; the release uses
        // these and not its own.
        gesture_ = Gesture {hit, pos, clicks, event->modifiers(), false, {}};
        return;
    }
    if (row->kind == TimelineRow::Kind::track)
        LaneLayout::emptySpaceClick(model_, contentX(pos.x()));
}

void TrackLanesView::mouseMoveEvent(QMouseEvent* event)
{
    // Times left of 0 go to the model as they are; scrubbing treats them as 0.
    if (scrubbing_) {
        model_.scrub(contentX(event->position().x()) / model_.viewport().pps());
        return;
    }
    // Mouse tracking delivers moves without a pressed button as well, and these just choose the
    // cursor.
    if (!gesture_) {
        hover(event->position());
        return;
    }
    Gesture& g = *gesture_;
    const QPointF d = event->position() - g.start;
    // Until the pointer has gone the threshold's distance from the press, nothing changes. Once
    // dragging is set the distance is not tested again, so a drag brought back to its start still
    // ends as a drag.
    if (!g.dragging) {
        const ClipGestures::Target target {g.hit.clip, g.hit.track, g.hit.trackIndex, 0};
        double threshold = -1; // < 0: this press never drags
        switch (g.hit.kind) {
        case LaneHit::Kind::clip:
            if (ClipGestures::movable(model_, target))
                threshold = ClipBlock::moveThreshold;
            break;
        case LaneHit::Kind::leftHandle:
        case LaneHit::Kind::rightHandle:
            // A locked track promises its clips stay as they are: no trim starts there.
            if (ClipGestures::trimmable(target))
                threshold = ClipBlock::trimThreshold;
            break;
        case LaneHit::Kind::transitionEdge:
            threshold = TransitionBlock::dragThreshold;
            break;
        case LaneHit::Kind::fadeInHandle:
        case LaneHit::Kind::fadeOutHandle:
            threshold = FadeHandles::dragThreshold;
            break;
        case LaneHit::Kind::volumeDot:
            threshold = VolumeLine::dragThreshold;
            break;
        // Cut marks, effects and transition bodies keep the threshold of -1, so their press ends
        // as a click however far the pointer went.
        default:
            break;
        }
        // The distance is the straight line from the press: 3 across and 4 down counts as 5.
        if (threshold < 0 || std::hypot(d.x(), d.y()) < threshold)
            return;
        g.dragging = true;
        // A volume dot moves up and down only: a press on it that sets off sideways moves the clip.
        if (g.hit.kind == LaneHit::Kind::volumeDot && std::abs(d.x()) > std::abs(d.y()))
            volumeDragBecomesMove(g);
        // The clip is selected when its move begins; a press that stays below the threshold leaves
        // the selection to the click handling at release.
        if (g.hit.kind == LaneHit::Kind::clip)
            model_.setSelection(Selection::clip(g.hit.clip.id));
    }
    // A volume dot dragged on past its clip's lane, half a lane or more (into another track's), takes
    // the clip along: the level stops at 0 or 2 at the block's edges anyway.
    if (g.hit.kind == LaneHit::Kind::volumeDot && leftLane(g, event->position().y()))
        volumeDragBecomesMove(g);
    if (g.hit.kind == LaneHit::Kind::clip) {
        // The delta is the whole way from the press, not the step since the last event. It has to
        // be set before moveCuts(), which reads it.
        g.delta = d;
        setDropCuts(moveCuts(g, event->position()));
    } else if (g.hit.kind == LaneHit::Kind::volumeDot)
        g.delta = QPointF(0, d.y()); // a point's time never changes
    else
        g.delta = QPointF(d.x(), 0);
    update();
}

// Computes what would be cut if the clip were dropped at this moment. The new start is the old one
// plus the distance in time: at pps 50, a clip starting at 4 and dragged 100 to the right would
// start at 6.
QList<DropCuts::Stretch> TrackLanesView::moveCuts(const Gesture& g, QPointF pos) const
{
    const ClipGestures::Target target = targetOf(model_, g.hit);
    // None: a new track, where the clip cuts nothing but its partners may.
    const std::optional<int> to
        = ClipGestures::landingTrack(model_.project(), target, g.delta.y(), rowAt(pos.y()));
    return DropCuts::ofMove(
        model_, g.hit.clip.id, g.hit.clip.start + g.delta.x() / model_.viewport().pps(), to);
}

void TrackLanesView::setDropCuts(QList<DropCuts::Stretch> cuts)
{
    // Many moves give the same stretches; comparing first avoids repainting for them.
    if (cuts == dropCuts_)
        return;
    dropCuts_ = std::move(cuts);
    update();
}

// Measured against the lane where the press happened: for a row from 100 to 140 the pointer has
// left at 80 or above and at 160 or below. If that row no longer exists, the answer is false.
bool TrackLanesView::leftLane(const Gesture& g, double y) const
{
    for (const TimelineRow& row : rows_)
        if (row.kind == TimelineRow::Kind::track && row.trackIndex == g.hit.trackIndex)
            return y <= row.y - row.height / 2 || y >= row.bottom() + row.height / 2;
    return false;
}

// Changing the kind of the stored hit is all it takes, because preview and release both branch on
// it. The gesture does not turn back into a volume drag afterwards. A clip that may not be moved
// keeps its volume drag.
void TrackLanesView::volumeDragBecomesMove(Gesture& g)
{
    const ClipGestures::Target target {g.hit.clip, g.hit.track, g.hit.trackIndex, 0};
    if (!ClipGestures::movable(model_, target))
        return;
    g.hit.kind = LaneHit::Kind::clip;
    model_.setSelection(Selection::clip(g.hit.clip.id));
}

void TrackLanesView::mouseReleaseEvent(QMouseEvent* event)
{
    // Scrubbing and gestures exclude each other, as a press on the playhead strip returns before a
    // gesture is stored.
    if (scrubbing_) {
        scrubbing_ = false;
        model_.endScrub();
        return;
    }
    if (gesture_)
        endGesture(event->position());
}

void TrackLanesView::endGesture(QPointF pos)
{
    // The gesture ends before the model call, so the redraw after it shows the model's result only.
    const Gesture g = *gesture_;
    // Resetting destroys the stored hit, so everything below reads from the copy g.
    gesture_.reset();
    dropCuts_.clear();
    const LaneHit& hit = g.hit;
    const ClipGestures::Target target = targetOf(model_, hit);
    // Taken from the release position and not from the last preview, so the final stretch counts
    // even if no move event reported it.
    const QPointF d = pos - g.start;
    if (g.dragging) {
        switch (hit.kind) {
        case LaneHit::Kind::clip:
            ClipGestures::moveEndedOver(model_, target, d.x(), d.y(), rowAt(pos.y()));
            break;
        case LaneHit::Kind::leftHandle:
            ClipGestures::trimEnded(model_, target, ClipGestures::Edge::left, d.x());
            break;
        case LaneHit::Kind::rightHandle:
            ClipGestures::trimEnded(model_, target, ClipGestures::Edge::right, d.x());
            break;
        // Kinds that concern a transition need a clip whose transitionIn is set; the optional is
        // read here without a test.
        case LaneHit::Kind::transitionEdge:
            TransitionBlock::edgeEnded(model_, hit.clip, *hit.clip.transitionIn, d.x());
            break;
        case LaneHit::Kind::fadeInHandle:
        case LaneHit::Kind::fadeOutHandle:
            FadeHandles::dragEnded(model_, hit.clip, fadeSide(hit.kind), d.x(), model_.viewport().pps());
            break;
        case LaneHit::Kind::volumeDot:
            VolumeLine::dragEnded(model_, hit.clip, {hit.dot, hit.dotTime, {}}, d.y(), hit.rect.height());
            break;
        default:
            break;
        }
        update();
        return;
    }
    // A press that never became a drag. Handles and volume dots count as part of the clip's body
    // here, so clicking them does what clicking the clip does.
    switch (hit.kind) {
    case LaneHit::Kind::clip:
    case LaneHit::Kind::leftHandle:
    case LaneHit::Kind::rightHandle:
    case LaneHit::Kind::fadeInHandle:
    case LaneHit::Kind::fadeOutHandle:
    case LaneHit::Kind::volumeDot:
        ClipGestures::click(
            model_, services_, target, hit.localX, g.modifiers.testFlag(Qt::AltModifier), g.clicks);
        break;
    case LaneHit::Kind::cutMark:
        CutMarks::click(model_, hit.cut, g.clicks);
        break;
    // The box toggles its effect on each click and ignores the click count, unlike the effect's
    // own block.
    case LaneHit::Kind::effectBox:
        FxBlock::toggle(model_, hit.clip, hit.clip.effects[hit.effectIndex]);
        break;
    case LaneHit::Kind::effect:
        FxBlock::click(model_, hit.clip, hit.clip.effects[hit.effectIndex], g.clicks);
        break;
    case LaneHit::Kind::transition:
    case LaneHit::Kind::transitionEdge:
        TransitionBlock::click(model_, hit.clip, g.clicks);
        break;
    case LaneHit::Kind::none:
        break;
    }
    update();
}

// Handles are tested before the tool, so they keep the resize cursor in blade mode and the cross
// appears over the rest of the clip. Whatever sets no cursor falls through to the reset at the
// end.
void TrackLanesView::hover(QPointF pos)
{
    const LaneHit hit = hitAt(pos);
    switch (hit.kind) {
    case LaneHit::Kind::leftHandle:
    case LaneHit::Kind::rightHandle:
    case LaneHit::Kind::transitionEdge:
    case LaneHit::Kind::fadeInHandle:
    case LaneHit::Kind::fadeOutHandle:
        setCursor(Qt::SizeHorCursor);
        return;
    case LaneHit::Kind::clip:
        if (model_.interaction().bladeMode()) {
            setCursor(Qt::CrossCursor);
            return;
        }
        break;
    default:
        break;
    }
    unsetCursor();
}

// Returns no text over empty space, which event() takes as the order to hide a tooltip still
// showing.
std::optional<QString> TrackLanesView::helpAt(QPointF pos) const
{
    const LaneHit hit = hitAt(pos);
    switch (hit.kind) {
    case LaneHit::Kind::leftHandle:
    case LaneHit::Kind::rightHandle:
        return QStringLiteral("Drag to trim");
    case LaneHit::Kind::fadeInHandle:
        return FadeHandles::inHelp;
    case LaneHit::Kind::fadeOutHandle:
        return FadeHandles::outHelp;
    case LaneHit::Kind::volumeDot:
        return VolumeLine::help;
    case LaneHit::Kind::clip:
        return ClipBlock::accessibilityLabel(
            hit.clip, ClipBlock::isOffline(model_.offline(), hit.clip), int(model_.project().settings.fps));
    case LaneHit::Kind::cutMark:
        return CutMarks::help(hit.cut);
    case LaneHit::Kind::effectBox:
        return FxBlock::boxHelp(hit.clip.effects[hit.effectIndex]);
    case LaneHit::Kind::effect:
        return FxBlock::help(services_, hit.clip, hit.clip.effects[hit.effectIndex]);
    case LaneHit::Kind::transition:
    case LaneHit::Kind::transitionEdge:
        return TransitionBlock::help(services_, *hit.clip.transitionIn);
    case LaneHit::Kind::none:
        break;
    }
    return std::nullopt;
}

bool TrackLanesView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<QString> text = helpAt(help->pos()))
            QToolTip::showText(help->globalPos(), *text, this);
        else
            QToolTip::hideText();
        // Reports the tooltip event as handled, so the base class adds nothing; a leave event goes
        // on to the base class after the cursor is reset.
        return true;
    }
    if (event->type() == QEvent::Leave)
        unsetCursor();
    return QWidget::event(event);
}

// The row must have a track, even where the menu belongs to something in the lane. Each case fills
// items, and the menu is opened at one place below.
void TrackLanesView::contextMenuEvent(QContextMenuEvent* event)
{
    const TimelineRow* row = rowAt(event->pos().y());
    const QList<Track>& tracks = model_.project().tracks;
    if (!row || row->trackIndex < 0 || row->trackIndex >= tracks.size())
        return;
    const LaneHit hit = hitAt(event->pos());
    QList<MenuItem> items;
    switch (hit.kind) {
    case LaneHit::Kind::volumeDot:
        // A dot index of 0 or more names an existing volume point, which gets its own menu with a
        // remove entry. A negative index falls through to the clip's menu. The entry captures
        // copies of clip and time, so it does not depend on the hit.
        if (hit.dot >= 0) {
            items << MenuItem::entry(VolumeLine::removeTitle,
                [this, clip = hit.clip, t = hit.dotTime] { VolumeLine::remove(model_, clip, t); });
            break;
        }
        [[fallthrough]];
    case LaneHit::Kind::clip:
    case LaneHit::Kind::leftHandle:
    case LaneHit::Kind::rightHandle:
    case LaneHit::Kind::fadeInHandle:
    case LaneHit::Kind::fadeOutHandle:
        // Runs before the menu is built, so the menu sees the model as this call leaves it.
        ClipGestures::secondaryClick(model_, hit.clip);
        items = ClipMenu::build(
            model_, services_, hit.clip, hit.track, ClipBlock::isOffline(model_.offline(), hit.clip));
        break;
    case LaneHit::Kind::cutMark:
        items = CutMarks::menu(model_, services_, hit.cut);
        break;
    case LaneHit::Kind::effect:
    case LaneHit::Kind::effectBox:
        items = FxBlock::menu(model_, services_, hit.clip, hit.clip.effects[hit.effectIndex]);
        break;
    case LaneHit::Kind::transition:
    case LaneHit::Kind::transitionEdge:
        items = TransitionBlock::menu(model_, services_, hit.clip, *hit.clip.transitionIn);
        break;
    case LaneHit::Kind::none:
        // Empty space in an effect lane opens no menu; in a track row it opens the same menu as
        // the track's header.
        if (row->kind != TimelineRow::Kind::track)
            return;
        items = TrackControls::menu(model_, tracks[row->trackIndex]);
    }
    QMenu menu(this);
    fillMenu(menu, items);
    menu.exec(event->globalPos());
}

void TrackLanesView::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends move and drop events only after the enter event was accepted. This is a coarse test
    // of the payload; the place under the pointer is judged later.
    if (event->mimeData()->hasText() || event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// Takes back the feedback of the place the drag was over. The track index is needed for
// dropExited() and is therefore reset after it. With nothing hovered or targeted, nothing happens
// and no repaint is asked for.
void TrackLanesView::leaveRow()
{
    if (hoverTrack_) {
        std::optional<double>& x = dropX_[*hoverTrack_];
        LaneDrop(model_, services_, *hoverTrack_, x).dropExited();
        hoverTrack_.reset();
        update();
    }
    if (zoneTargeted_ || targetedCut_ || targetedFx_) {
        zoneTargeted_ = false;
        targetedCut_.reset();
        targetedFx_.reset();
        update();
    }
}

void TrackLanesView::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
    const QPointF pos = event->position();
    const TimelineRow* row = rowAt(pos.y());
    const LaneHit hit = dropHitAt(pos, event->mimeData()->text());
    // Rows that are not tracks give -1, which differs from any hovered track and so makes the test
    // below leave that track.
    const int track = row && row->kind == TimelineRow::Kind::track ? row->trackIndex : -1;
    const std::optional<QUuid> cut
        = hit.kind == LaneHit::Kind::cutMark ? std::optional<QUuid>(hit.cut.after) : std::nullopt;
    const std::optional<int> fx
        = row && row->kind == TimelineRow::Kind::fx ? std::optional<int>(row->trackIndex) : std::nullopt;
    if (!hoverTrack_ || *hoverTrack_ != track || targetedCut_ != cut || targetedFx_ != fx)
        leaveRow();
    // Stored after leaveRow(), which would clear the new targets along with the old ones.
    targetedCut_ = cut;
    targetedFx_ = fx;
    if (cut && event->mimeData()->hasUrls())
        event->ignore(); // a cut mark takes no files
    if (row && row->kind == TimelineRow::Kind::newTrack) {
        zoneTargeted_ = true;
        update();
        return;
    }
    // Effect lanes and places outside the rows end here: their target is already noted, and there
    // is no lane to preview a drop in.
    if (track < 0 || track >= dropX_.size()) {
        update();
        return;
    }
    hoverTrack_ = track;
    // The lane's drop line lives in dropX_, to which LaneDrop gets access; paintTrack() reads it
    // from there.
    LaneDrop(model_, services_, track, dropX_[track]).dropUpdated(contentX(pos.x()));
    update();
}

void TrackLanesView::dragLeaveEvent(QDragLeaveEvent*)
{
    leaveRow();
}

// Goes further than leaveRow(): it empties the drop line of every track and also drops the ghost
// and the drag media from the shared interaction state, which other views of the model may read.
void TrackLanesView::clearPreview()
{
    for (std::optional<double>& x : dropX_)
        x.reset();
    hoverTrack_.reset();
    zoneTargeted_ = false;
    targetedCut_.reset();
    targetedFx_.reset();
    if (model_.interaction().ghost())
        model_.interaction().setGhost(std::nullopt);
    model_.interaction().setDragMedia(std::nullopt);
}

// The most specific target wins: first a cut mark, then a clip, and after these the kind of row.
// In all branches but the free lane the preview is cleared before the drop is carried out, so the
// redraw that follows shows no leftover feedback.
void TrackLanesView::dropEvent(QDropEvent* event)
{
    const QPointF pos = event->position();
    const TimelineRow* row = rowAt(pos.y());
    const double x = contentX(pos.x());
    const QMimeData* mime = event->mimeData();
    const LaneHit hit = dropHitAt(pos, mime ? mime->text() : QString());
    bool accepted = true;
    if (hit.kind == LaneHit::Kind::cutMark) {
        clearPreview();
        // This is the one target whose answer decides whether the drop is accepted; the other
        // branches accept it in any case.
        accepted = CutMarks::drop(model_, services_, hit.cut, files(mime), texts(mime));
    } else if (hit.onClip()) {
        clearPreview();
        const ClipGestures::Target target {hit.clip, hit.track, hit.trackIndex, hit.rect.height()};
        ClipGestures::drop(model_, services_, target, hit.localX, files(mime), texts(mime));
    } else if (row && row->kind == TimelineRow::Kind::fx) {
        clearPreview();
        FxLane::drop(model_, services_, row->trackIndex, x, files(mime), texts(mime));
    } else if (row && row->kind == TimelineRow::Kind::newTrack) {
        clearPreview();
        NewTrackDrop::perform(model_, services_, x, files(mime), texts(mime));
    } else if (row && row->kind == TimelineRow::Kind::track && row->trackIndex < dropX_.size()) {
        // The free lane does not call clearPreview(): LaneDrop gets the row's dropX_ entry as the
        // drag left it, and just the hovered index is forgotten here.
        hoverTrack_.reset();
        LaneDrop(model_, services_, row->trackIndex, dropX_[row->trackIndex])
            .performDrop(x, files(mime), texts(mime));
    } else {
        clearPreview();
    }
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
    update();
}

} // namespace tx
