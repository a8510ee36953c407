/*
 * Keeps a header widget for every row except the new-track one and carries it from one setRows()
 * call to the next under the key of track id and fx flag. The add buttons are made once and just
 * moved to wherever the new-track row lies.
 */
#include "ui/timeline/track_header_column.h"

#include "editor/editor_model.h"
#include "ui/theme/tfonts.h"
#include "ui/timeline/timeline_metrics.h"
#include "ui/timeline/track_header.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <cmath>

namespace tx {

TrackHeaderColumn::TrackHeaderColumn(EditorModel& model, const Look& look, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , look_(look)
    , addVideo_(new QPushButton(QStringLiteral("+ Video"), this))
    , addAudio_(new QPushButton(QStringLiteral("+ Audio"), this))
{
    setFixedWidth(int(TimelineMetrics::header));
    for (QPushButton* b : {addVideo_, addAudio_}) {
        b->setFlat(true);
        b->setFont(TFonts::body(10.5, QFont::Bold));
    }
    connect(addVideo_, &QPushButton::clicked, this,
        [this] { model_.addTrack(TrackKind::video, std::nullopt, true); });
    connect(addAudio_, &QPushButton::clicked, this,
        [this] { model_.addTrack(TrackKind::audio, std::nullopt, true); });
    setLook(look);
}

void TrackHeaderColumn::setLook(const Look& look)
{
    look_ = look;
    for (QPushButton* b : {addVideo_, addAudio_}) {
        QPalette pal = b->palette();
        pal.setColor(QPalette::ButtonText, look_.soft);
        b->setPalette(pal);
    }
    for (TrackHeader* h : std::as_const(headers_))
        h->setLook(look);
    update();
}

TrackHeader* TrackHeaderColumn::header(const QUuid& trackID, bool fx) const
{
    return headers_.value({trackID, fx}, nullptr);
}

void TrackHeaderColumn::setRows(const QList<TimelineRow>& rows)
{
    // The rows must be laid out from the project as it is now, because their trackIndex picks from
    // this list.
    const QList<Track>& tracks = model_.project().tracks;
    QHash<QPair<QUuid, bool>, TrackHeader*> kept;
    for (const TimelineRow& row : rows) {
        if (row.kind == TimelineRow::Kind::newTrack) {
            newTrackY_ = row.y;
            // Margins and gap are 6 each: a column 150 wide gives w = 66, with the buttons at 6
            // and 78.
            const int w = (width() - 18) / 2;
            addVideo_->setGeometry(6, int(row.y + 8), w, 24);
            addAudio_->setGeometry(12 + w, int(row.y + 8), w, 24);
            continue;
        }
        const bool fx = row.kind == TimelineRow::Kind::fx;
        const QPair<QUuid, bool> key {row.trackID, fx};
        // Taking the header out of headers_ leaves behind just those no row asked for, which are
        // deleted after the loop.
        TrackHeader* h = headers_.take(key);
        if (!h) {
            h = new TrackHeader(model_, tracks[row.trackIndex], fx, look_, this);
            h->show();
        } else {
            h->setTrack(tracks[row.trackIndex]);
        }
        // Both edges are rounded, not the height, so adjoining rows meet without a gap: a row from
        // 30.4 to 50.8 covers 30 to 51, and one starting at 50.8 begins at 51.
        h->setGeometry(
            0, int(std::lround(row.y)), width(), int(std::lround(row.bottom()) - std::lround(row.y)));
        kept.insert(key, h);
    }
    qDeleteAll(headers_);
    headers_ = kept;
    setMinimumHeight(int(std::ceil(TimelineRows::totalHeight(rows))));
    update();
}

void TrackHeaderColumn::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.fillRect(event->rect(), look_.panelBottom);
    QColor zone = look_.well;
    zone.setAlphaF(0.4);
    p.fillRect(QRectF(0, newTrackY_, width(), 40), zone);
}

} // namespace tx
