/*
 * Keeps a cached timecode and the visibility of the marker buttons up to date and paints from that
 * state. A document change goes through sync, which refreshes both; a clock tick goes straight to
 * setTime, which repaints only when the text differs.
 */
#include "ui/timeline/ruler_corner.h"

#include "editor/editor_model.h"
#include "editor/playhead_clock.h"
#include "editor/timecode.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_painter.h"
#include "ui/theme/tfonts.h"
#include "ui/timeline/timeline_metrics.h"

#include <QPainter>

namespace tx {

RulerCorner::RulerCorner(EditorModel& model, const Look& look, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , look_(look)
    , previous_(new IconButton(QStringLiteral("chevron.left"), 10, look.soft, this))
    , next_(new IconButton(QStringLiteral("chevron.right"), 10, look.soft, this))
{
    setFixedSize(int(TimelineMetrics::header), int(TimelineMetrics::ruler));
    previous_->setToolTip(QStringLiteral("Previous marker"));
    next_->setToolTip(QStringLiteral("Next marker"));
    connect(previous_, &IconButton::clicked, this, [this] { model_.previousMarker(); });
    connect(next_, &IconButton::clicked, this, [this] { model_.nextMarker(); });
    connect(&model_, &EditorModel::documentChanged, this, &RulerCorner::sync);
    connect(&model_.clock(), &PlayheadClock::tChanged, this, &RulerCorner::setTime);
    sync();
}

void RulerCorner::setLook(const Look& look)
{
    look_ = look;
    previous_->setColor(look.soft);
    next_->setColor(look.soft);
    update();
}

bool RulerCorner::markerButtonsShown() const
{
    // isHidden reflects the setVisible call in sync, while isVisible would also be false whenever
    // a parent is not shown.
    return !previous_->isHidden();
}

void RulerCorner::sync()
{
    const bool markers = !model_.markers().isEmpty();
    previous_->setVisible(markers);
    next_->setVisible(markers);
    // The text depends on the model's frame rate as well as the clock, so a document change
    // formats it again.
    setTime(model_.clock().t());
    update();
}

void RulerCorner::setTime(double t)
{
    const QString text = Timecode::string(t, int(model_.safeFps()));
    if (text == timecode_)
        return;
    timecode_ = text;
    // The repainted area stops at width − 50, where the previous button begins.
    update(QRect(0, 0, width() - 50, height()));
}

void RulerCorner::resizeEvent(QResizeEvent*)
{
    // From the right: a margin of 8, the next button, a gap of 14 in which paintEvent draws the
    // bookmark, then the previous button.
    next_->setGeometry(width() - 8 - 14, 8, 14, 14);
    previous_->setGeometry(width() - 8 - 14 - 14 - 14, 8, 14, 14);
}

void RulerCorner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), look_.well);
    p.setFont(TFonts::lcd(11));
    p.setPen(look_.lcd);
    p.drawText(QRectF(8, 0, width() - 60, height()), Qt::AlignLeft | Qt::AlignVCenter, timecode_);
    if (markerButtonsShown())
        IconPainter::paint(
            p, QRectF(width() - 8 - 28 + 1, 10.5, 9, 9), QStringLiteral("bookmark.fill"), look_.accent);
}

} // namespace tx
