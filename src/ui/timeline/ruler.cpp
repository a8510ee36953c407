/*
 * Paints the ruler strip from model state and turns left-button drags into scrubbing. Painting and
 * mouse input share one mapping, x = t · pps − scroll_, and its inverse, t = (x + scroll_) / pps.
 * The handle is drawn from shownPlayhead_, which follows the clock's signal and is not read from
 * the clock while painting, so playheadMoved knows which old place to repaint.
 */
#include "ui/timeline/ruler.h"

#include "editor/editor_model.h"
#include "editor/playhead_clock.h"
#include "editor/timecode.h"
#include "editor/viewport.h"
#include "ui/timeline/menu_builder.h"
#include "ui/timeline/ruler_scale.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tx {

Ruler::Ruler(EditorModel& model, const Look& look, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , look_(look)
{
    setFixedHeight(int(RulerScale::height));
    // Qt does not erase the background of an opaque widget, so paintEvent has to fill the whole
    // exposed rectangle before it draws.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::SizeHorCursor);
    setToolTip(QStringLiteral("Drag the playhead"));
    setAccessibleName(QStringLiteral("Timeline ruler. Click or drag to move the playhead."));
    shownPlayhead_ = model_.clock().t();
    connect(&model_.viewport(), &Viewport::changed, this, qOverload<>(&QWidget::update));
    connect(&model_, &EditorModel::documentChanged, this, qOverload<>(&QWidget::update));
    connect(&model_.clock(), &PlayheadClock::tChanged, this, &Ruler::playheadMoved);
}

void Ruler::setLook(const Look& look)
{
    look_ = look;
    update();
}

void Ruler::setScroll(double shownScrollX)
{
    if (scroll_ == shownScrollX)
        return;
    scroll_ = shownScrollX;
    update();
}

// The handle's box grown by 4 on each side, which leaves room for the 3-wide glow stroke, and
// rounded outwards to whole pixels. With t = 2, pps = 100 and scroll_ = 50, x is 200 − 50 − 8 =
// 142 and the rectangle runs from 138 to 162.
QRect Ruler::handleRect(double t) const
{
    const double x = t * model_.viewport().pps() - scroll_ - handleWidth / 2;
    return QRectF(x - 4, 16 - 4, handleWidth + 8, handleHeight + 8).toAlignedRect();
}

void Ruler::playheadMoved(double t)
{
    // The old place has to be invalidated before shownPlayhead_ is overwritten, or the previous
    // handle would stay on screen.
    update(handleRect(shownPlayhead_));
    shownPlayhead_ = t;
    update(handleRect(t));
    setAccessibleDescription(Timecode::string(t, int(model_.safeFps())));
}

void Ruler::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const double w = width();
    p.fillRect(event->rect(), look_.well);
    const double pps = model_.viewport().pps();
    QColor minor = look_.muted;
    minor.setAlphaF(0.5);
    QColor major = look_.muted;
    major.setAlphaF(0.9);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSizeF(9);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    for (const RulerTick& tick : RulerScale::ticks(pps, scroll_, w)) {
        if (tick.major) {
            p.fillRect(QRectF(tick.x, 10, 1, 20), major);
            p.setPen(look_.soft);
            p.drawText(QRectF(tick.x + 3, 2, 60, 12), Qt::AlignLeft | Qt::AlignTop, tick.label);
        } else {
            p.fillRect(QRectF(tick.x, 19, 1, 11), minor);
        }
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    // Flags are painted before the handle, so the handle stays on top where a marker and the
    // playhead meet.
    for (double x : RulerScale::markerXs(model_.markers(), pps, scroll_, w)) {
        QPainterPath flag;
        flag.moveTo(x, 12);
        flag.lineTo(x + 8, 16);
        flag.lineTo(x, 20);
        flag.closeSubpath();
        p.fillPath(flag, look_.accent);
        p.fillRect(QRectF(x, 12, 1.5, height() - 12), look_.accent);
    }
    // The handle: a downward triangle centred on the playhead, its tip on the bottom edge.
    const double hx = shownPlayhead_ * pps - scroll_ - handleWidth / 2;
    QPainterPath triangle;
    triangle.moveTo(hx, 16);
    triangle.lineTo(hx + handleWidth, 16);
    triangle.lineTo(hx + handleWidth / 2, 16 + handleHeight);
    triangle.closeSubpath();
    QColor glow = look_.accent;
    glow.setAlphaF(0.35);
    p.strokePath(triangle, QPen(glow, 3));
    p.fillPath(triangle, look_.accent);
}

void Ruler::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    scrubbing_ = true;
    model_.scrub((event->position().x() + scroll_) / model_.viewport().pps());
}

void Ruler::mouseMoveEvent(QMouseEvent* event)
{
    if (scrubbing_)
        model_.scrub((event->position().x() + scroll_) / model_.viewport().pps());
}

void Ruler::mouseReleaseEvent(QMouseEvent*)
{
    // A release with no scrub in progress leaves the model alone, so endScrub always follows a
    // press that started one.
    if (scrubbing_) {
        scrubbing_ = false;
        model_.endScrub();
    }
}

void Ruler::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    fillMenu(menu, RulerScale::menu(model_));
    menu.exec(event->globalPos());
}

} // namespace tx
