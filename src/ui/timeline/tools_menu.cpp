#include "ui/timeline/tools_menu.h"

#include "ui/theme/tfonts.h"
#include "ui/timeline/menu_builder.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace tx {

ToolsMenu::ToolsMenu(const Look& look, std::function<QList<QList<MenuItem>>()> groups, QWidget* parent)
    : QToolButton(parent)
    , look_(look)
    , groups_(std::move(groups))
{
    setText(QStringLiteral("TOOLS"));
    setToolTip(help);
    setFont(TFonts::body(10.5, QFont::Black));
    setPopupMode(QToolButton::InstantPopup);
    setMenu(new QMenu(this));
    connect(menu(), &QMenu::aboutToShow, this, [this] {
        menu()->clear();
        fillMenu(*menu(), items());
    });
}

void ToolsMenu::setLook(const Look& look)
{
    look_ = look;
    update();
}

QList<MenuItem> ToolsMenu::items() const
{
    QList<MenuItem> out;
    if (groups_)
        for (const QList<MenuItem>& group : groups_()) {
            out << group;
            out << MenuItem::divider();
        }
    return out;
}

QSize ToolsMenu::sizeHint() const
{
    const QFontMetricsF fm(font());
    // The label, padded 8 pt sideways and 4 pt up and down.
    return QSizeF(fm.horizontalAdvance(text()) + 2 * 8 + 4, fm.height() + 2 * 4).toSize();
}

void ToolsMenu::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(r, 6, 6);
    QLinearGradient face(r.topLeft(), r.bottomLeft());
    face.setColorAt(0, look_.keyTop);
    face.setColorAt(1, look_.keyBottom);
    p.fillPath(shape, face);
    p.setPen(QPen(QColor(0, 0, 0, 179), 1));
    p.drawPath(shape);
    p.setPen(look_.text);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace tx
