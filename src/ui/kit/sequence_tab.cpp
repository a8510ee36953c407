/*
 * Draws a sequence's name on a plate and turns mouse input into signals. The name and the active
 * state determine the size through nameFont(), which sizeHint() and paintEvent() share, so their
 * setters ask the layout for new geometry as well as a repaint. Left presses pass through the
 * click counter before they are reported.
 */
#include "ui/kit/sequence_tab.h"

#include "ui/theme/tfonts.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tx {

namespace {

constexpr double padX = 10;
constexpr double padY = 4;

} // namespace

SequenceTab::SequenceTab(const QString& name, bool active, const Look& look, QWidget* parent)
    : QWidget(parent)
    , name_(name)
    , active_(active)
    , look_(look)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
}

void SequenceTab::setLook(const Look& look)
{
    look_ = look;
    updateGeometry();
    update();
}

void SequenceTab::setName(const QString& name)
{
    if (name == name_)
        return;
    name_ = name;
    setAccessibleName(name);
    updateGeometry();
    update();
}

void SequenceTab::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    // The active name is set in a heavier weight, so the tab's width can change with its state.
    updateGeometry();
    update();
}

QFont SequenceTab::nameFont() const
{
    return TFonts::body(10.5, active_ ? QFont::ExtraBold : QFont::DemiBold);
}

QSize SequenceTab::sizeHint() const
{
    const QFontMetricsF fm(nameFont());
    // Rounded up, so that a fractional text width is not cut off at the plate's edge.
    return QSize(
        int(std::ceil(fm.horizontalAdvance(name_) + 2 * padX)), int(std::ceil(fm.height() + 2 * padY)));
}

void SequenceTab::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()), 5, 5);
    QColor fill = active_ ? look_.accent : look_.well;
    if (!active_)
        fill.setAlphaF(0.8f);
    p.fillPath(plate, fill);
    p.setFont(nameFont());
    p.setPen(active_ ? look_.lcdGlass : look_.soft);
    const QFontMetricsF fm(p.font());
    // drawText() at a point takes the baseline, so the ascent is added to the centred top: height
    // 24 with a font height of 16 and ascent of 13 puts it at y = 17.
    p.drawText(QPointF(padX, (height() - fm.height()) / 2 + fm.ascent()), name_);
}

void SequenceTab::mousePressEvent(QMouseEvent* event)
{
    // Other buttons go to QWidget, which ignores the press so that the parent can have it; they
    // never reach the counter.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    event->accept();
    emit pressed(clicks_.press(*event));
}

// Qt delivers a second press in quick succession as a double-click event; the counter already
// decides the click number, so it is handled as a press.
void SequenceTab::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void SequenceTab::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    emit menuRequested(event->globalPos());
}

} // namespace tx
