/*
 * Draws the small key that docks or undocks one module and shows which of the two a click will do.
 * The key stores no docked state: a click asks the workspace to toggle, and Workspace::changed
 * brings sync() round to refresh the tip, the accessible name and the picture, so a change made
 * elsewhere shows here as well.
 */
#include "ui/window/undock_key.h"

#include "ui/kit/icon_painter.h"
#include "ui/window/workspace.h"

#include <QPainter>
#include <QPainterPath>

namespace tx {

UndockKey::UndockKey(Module module, const Look& look, Workspace& workspace, QWidget* parent)
    : QAbstractButton(parent)
    , module_(module)
    , look_(look)
    , workspace_(workspace)
{
    setFixedSize(22, 18);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] { workspace_.toggle(module_); });
    connect(&workspace_, &Workspace::changed, this, &UndockKey::sync);
    // Sets the first tip and name, since no changed signal has come yet.
    sync();
}

QString UndockKey::symbol(bool docked)
{
    return docked ? QStringLiteral("rectangle.portrait.and.arrow.right")
                  : QStringLiteral("rectangle.portrait.and.arrow.forward");
}

QString UndockKey::tip(Module module, bool docked)
{
    if (docked)
        return QStringLiteral("Undock ") + Modules::title(module)
            + QStringLiteral(" into its own window (drag it to any screen)");
    return QStringLiteral("Dock ") + Modules::title(module) + QStringLiteral(" back into the main window");
}

QString UndockKey::symbol() const
{
    return symbol(workspace_.isDocked(module_));
}

void UndockKey::setLook(const Look& look)
{
    look_ = look;
    update();
}

void UndockKey::sync()
{
    const bool docked = workspace_.isDocked(module_);
    setToolTip(tip(module_, docked));
    setAccessibleName(symbol(docked));
    update();
}

void UndockKey::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()), 4, 4);
    p.fillPath(plate, QColor(0, 0, 0, 64));
    const QString name = symbol();
    const QRectF box = QRectF(rect()).adjusted(5, 3, -5, -3);
    // A known symbol ends the painting here; the drawing below is only the fallback.
    if (IconPainter::has(name)) {
        IconPainter::paint(p, box, name, look_.muted);
        return;
    }
    // A portrait frame with an arrow leaving it (docked) or pointing on (undocked).
    QPen pen(look_.muted, 1.4);
    p.setPen(pen);
    // The 22 × 18 key leaves a box of 12 × 12 from (5, 3). The frame takes its left 6 points, and
    // the arrow runs at mid-height from x 8.6, inside the frame, to 17.
    p.drawRoundedRect(QRectF(box.left(), box.top(), box.width() * 0.5, box.height()), 1.5, 1.5);
    const double y = box.center().y();
    const double x0 = box.left() + box.width() * 0.3;
    const double x1 = box.right();
    p.drawLine(QPointF(x0, y), QPointF(x1, y));
    // The longer head marks the docked state, the only difference between the two fallback
    // drawings.
    const double head = workspace_.isDocked(module_) ? 3 : 2.2;
    p.drawLine(QPointF(x1, y), QPointF(x1 - head, y - head));
    p.drawLine(QPointF(x1, y), QPointF(x1 - head, y + head));
}

} // namespace tx
