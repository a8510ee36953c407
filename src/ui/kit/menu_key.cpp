/*
 * Paints a tool button as a plate with a legend, and opens a menu when pressed. The legend and its
 * font live in the QToolButton base, where both sizeHint() and paintEvent() read them. The base
 * paintEvent() is not called, so the style's own frame and menu arrow do not appear.
 */
#include "ui/kit/menu_key.h"

#include "ui/theme/tfonts.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace tx {

MenuKey::MenuKey(const QString& legend, const Look& look, QWidget* parent)
    : QToolButton(parent)
    , look_(look)
{
    setText(legend);
    setFont(TFonts::body(10.5, QFont::Black));
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The menu starts empty. setMenu() does not take ownership, so the button is made its parent
    // and deletes it.
    setMenu(new QMenu(this));
}

void MenuKey::setLook(const Look& look)
{
    look_ = look;
    update();
}

QSize MenuKey::sizeHint() const
{
    const QFontMetricsF fm(font());
    // The legend, padded 8 pt sideways and 4 pt up and down, and the plate's edge.
    return QSizeF(fm.horizontalAdvance(text()) + 2 * 8 + 4, fm.height() + 2 * 4).toSize();
}

void MenuKey::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath plate;
    plate.addRoundedRect(r, 6, 6);
    QLinearGradient face(r.topLeft(), r.bottomLeft());
    face.setColorAt(0, look_.keyTop);
    face.setColorAt(1, look_.keyBottom);
    p.fillPath(plate, face);
    p.setPen(QPen(QColor(0, 0, 0, 179), 1)); // black at 0.7
    // The painter has no brush set, so this draws the outline and leaves the gradient intact.
    p.drawPath(plate);
    p.setPen(look_.text);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace tx
