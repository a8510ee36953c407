#include "ui/timeline/track_lanes_view.h"

#include "editor/editor_model.h"
#include "ui/kit/track_palette.h"
#include "ui/theme/tfonts.h"
#include "ui/timeline/lane_drop.h"
#include "ui/timeline/lane_layout.h"
#include "ui/timeline/menu_builder.h"
#include "ui/timeline/new_track_drop.h"
#include "ui/timeline/track_controls.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tx {

namespace {

constexpr double playheadGrab = 11; // points: the draggable strip around the playhead line

QStringList texts(const QMimeData* mime)
{
    return mime && mime->hasText() ? QStringList {mime->text()} : QStringList {};
}

QList<QUrl> files(const QMimeData* mime)
{
    QList<QUrl> out;
    if (mime && mime->hasUrls())
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile())
                out.append(url);
    return out;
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
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    shownPlayhead_ = model_.clock().t();
    connect(&model_, &EditorModel::ghostChanged, this, qOverload<>(&QWidget::update));
    connect(&model_, &EditorModel::selectionChanged, this, qOverload<>(&QWidget::update));
    connect(&model_.clock(), &PlayheadClock::tChanged, this, &TrackLanesView::playheadMoved);
}

void TrackLanesView::setLook(const Look& look)
{
    look_ = look;
    update();
}

void TrackLanesView::setRows(const QList<TimelineRow>& rows)
{
    rows_ = rows;
    const qsizetype tracks = model_.project().tracks.size();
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
    static const std::optional<double> none;
    return trackIndex >= 0 && trackIndex < dropX_.size() ? dropX_[trackIndex] : none;
}

QRect TrackLanesView::playheadStrip(double t) const
{
    const double x = t * model_.pps() - scroll_;
    return QRectF(x - playheadGrab / 2 - 3, 0, playheadGrab + 6, height()).toAlignedRect();
}

void TrackLanesView::playheadMoved(double t)
{
    // Only the two strips the line leaves and enters are repainted, never the clips elsewhere.
    update(playheadStrip(shownPlayhead_));
    shownPlayhead_ = t;
    update(playheadStrip(t));
}

void TrackLanesView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRectF exposed = event->rect();
    p.fillRect(exposed, look_.panelBottom);
    for (const TimelineRow& row : rows_) {
        if (row.bottom() <= exposed.top() || row.y >= exposed.bottom())
            continue;
        paintLane(p, row, exposed);
    }
    // The playhead line over everything, 1.5 pt wide.
    const double x = shownPlayhead_ * model_.pps() - scroll_;
    if (x > exposed.left() - 4 && x < exposed.right() + 4) {
        QColor glow = look_.accent;
        glow.setAlphaF(0.35);
        p.fillRect(QRectF(x - 2, exposed.top(), 4, exposed.height()), glow);
        p.fillRect(QRectF(x - 0.75, exposed.top(), 1.5, exposed.height()), look_.accent);
    }
}

void TrackLanesView::paintLane(QPainter& p, const TimelineRow& row, const QRectF& exposed)
{
    const double pps = model_.pps();
    const double w = width();
    const QRectF rect(0, row.y, w, row.height);
    const QList<Track>& tracks = model_.project().tracks;

    if (row.kind == TimelineRow::Kind::newTrack) {
        // The dashed drop zone spans the content; its text stays 12 pt inside the visible edge.
        const QRectF box(
            -scroll_ + 0.75, row.y + 3 + 0.75, std::max(contentWidth_, w) - 1.5, NewTrackDrop::height - 1.5);
        QPen pen(
            zoneTargeted_ ? look_.accent : look_.line, 1.5, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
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
    if (row.trackIndex < 0 || row.trackIndex >= tracks.size())
        return;
    const Track& track = tracks[row.trackIndex];

    if (row.kind == TimelineRow::Kind::fx) {
        QColor band = look_.well;
        band.setAlphaF(0.55);
        p.fillRect(rect, band);
        p.fillRect(QRectF(0, row.bottom() - 1, w, 1), look_.line);
        return;
    }

    p.fillRect(rect, QColor(0, 0, 0, int(std::lround(255 * LaneLayout::shade(row.trackIndex)))));
    // Visible time range of the exposed rectangle; clips outside it are skipped.
    const double t0 = (exposed.left() + scroll_) / pps;
    const double t1 = (exposed.right() + scroll_) / pps;
    const QColor colour = TrackPalette::color(track, look_);
    const std::optional<QUuid> selected = model_.selection().clipID();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setFont(TFonts::body(10, QFont::Bold));
    for (const Clip& clip : track.clips) {
        if (clip.start > t1 || clip.start + clip.duration < t0)
            continue;
        const QRectF box = LaneLayout::clipRect(clip, pps, row.height).translated(-scroll_, row.y);
        QColor fill = colour;
        fill.setAlphaF(track.hidden ? 0.45 : 0.9);
        p.setPen(selected == clip.id ? QPen(look_.accent, 2) : QPen(QColor(0, 0, 0, 180), 1));
        p.setBrush(fill);
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        if (box.width() > 24) {
            p.setPen(look_.text);
            p.drawText(box.adjusted(6, 4, -4, -4), Qt::AlignLeft | Qt::AlignTop, clip.name);
        }
    }
    for (const Cut& cut : model_.cuts(row.trackIndex)) {
        if (cut.t < t0 - 1 || cut.t > t1 + 1)
            continue;
        const QRectF mark = LaneLayout::cutMarkRect(cut, pps, row.height).translated(-scroll_, row.y);
        QPainterPath diamond;
        diamond.moveTo(mark.center().x(), mark.top());
        diamond.lineTo(mark.right() - 3, mark.center().y());
        diamond.lineTo(mark.center().x(), mark.bottom());
        diamond.lineTo(mark.left() + 3, mark.center().y());
        diamond.closeSubpath();
        p.fillPath(diamond, model_.selectedCuts().contains(cut.id()) ? look_.accent : look_.soft);
    }
    if (model_.ghost() && model_.ghost()->trackIndex == row.trackIndex) {
        const QRectF ghost
            = LaneLayout::ghostRect(*model_.ghost(), pps, row.height).translated(-scroll_, row.y);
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
    if (track.locked)
        p.fillRect(rect, QColor(0, 0, 0, int(std::lround(255 * LaneLayout::lockShade))));
    p.fillRect(QRectF(0, row.bottom() - 1, w, 1), look_.line);
}

bool TrackLanesView::overClip(const TimelineRow& row, double contentX) const
{
    const QList<Track>& tracks = model_.project().tracks;
    if (row.trackIndex < 0 || row.trackIndex >= tracks.size())
        return false;
    const double t = contentX / model_.pps();
    for (const Clip& clip : tracks[row.trackIndex].clips)
        if (clip.contains(t))
            return true;
    return false;
}

void TrackLanesView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF pos = event->position();
    const double lineX = model_.clock().t() * model_.pps() - scroll_;
    if (std::abs(pos.x() - lineX) <= playheadGrab / 2) {
        scrubbing_ = true;
        model_.scrub(contentX(pos.x()) / model_.pps());
        return;
    }
    const TimelineRow* row = rowAt(pos.y());
    if (!row || row->kind != TimelineRow::Kind::track)
        return;
    const double inset = LaneLayout::inset;
    const bool inBand = pos.y() < row->y + inset || pos.y() >= row->bottom() - inset;
    if (!inBand && overClip(*row, contentX(pos.x())))
        return; // the clip blocks take their own clicks
    LaneLayout::emptySpaceClick(model_, contentX(pos.x()));
}

void TrackLanesView::mouseMoveEvent(QMouseEvent* event)
{
    // Times left of 0 go to the model as they are; scrubbing treats them as 0.
    if (scrubbing_)
        model_.scrub(contentX(event->position().x()) / model_.pps());
}

void TrackLanesView::mouseReleaseEvent(QMouseEvent*)
{
    if (scrubbing_) {
        scrubbing_ = false;
        model_.endScrub();
    }
}

void TrackLanesView::contextMenuEvent(QContextMenuEvent* event)
{
    const TimelineRow* row = rowAt(event->pos().y());
    const QList<Track>& tracks = model_.project().tracks;
    if (!row || row->kind != TimelineRow::Kind::track || row->trackIndex >= tracks.size())
        return;
    QMenu menu(this);
    fillMenu(menu, TrackControls::menu(model_, tracks[row->trackIndex]));
    menu.exec(event->globalPos());
}

void TrackLanesView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasText() || event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TrackLanesView::leaveRow()
{
    if (hoverTrack_) {
        std::optional<double>& x = dropX_[*hoverTrack_];
        LaneDrop(model_, services_, *hoverTrack_, x).dropExited();
        hoverTrack_.reset();
        update();
    }
    if (zoneTargeted_) {
        zoneTargeted_ = false;
        update();
    }
}

void TrackLanesView::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
    const TimelineRow* row = rowAt(event->position().y());
    const int track = row && row->kind == TimelineRow::Kind::track ? row->trackIndex : -1;
    if (!hoverTrack_ || *hoverTrack_ != track)
        leaveRow();
    if (row && row->kind == TimelineRow::Kind::newTrack) {
        zoneTargeted_ = true;
        update();
        return;
    }
    if (track < 0 || track >= dropX_.size())
        return;
    hoverTrack_ = track;
    LaneDrop(model_, services_, track, dropX_[track]).dropUpdated(contentX(event->position().x()));
    update();
}

void TrackLanesView::dragLeaveEvent(QDragLeaveEvent*)
{
    leaveRow();
}

void TrackLanesView::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();
    const TimelineRow* row = rowAt(event->position().y());
    const double x = contentX(event->position().x());
    const QMimeData* mime = event->mimeData();
    hoverTrack_.reset();
    zoneTargeted_ = false;
    if (row && row->kind == TimelineRow::Kind::newTrack) {
        NewTrackDrop::perform(model_, services_, x, files(mime), texts(mime));
    } else if (row && row->kind == TimelineRow::Kind::track && row->trackIndex < dropX_.size()) {
        LaneDrop(model_, services_, row->trackIndex, dropX_[row->trackIndex])
            .performDrop(x, files(mime), texts(mime));
    }
    update();
}

} // namespace tx
