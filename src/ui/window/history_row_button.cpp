/*
 * Draws one history step and reports the size it needs. The row's current and future flags decide
 * its look: font weight, marker, plate and opacity are derived from them on each call rather than
 * stored. sizeHint() and paintEvent() share the same padding constants, font and text, so a change
 * to one has to be made in the other.
 */
#include "ui/window/history_row_button.h"

#include "ui/kit/icon_painter.h"
#include "ui/theme/tfonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tx {

namespace {

constexpr double rowPadX = 6;
constexpr double rowPadY = 4;
constexpr double markerBox = 9;
constexpr double gap = 8;

} // namespace

HistoryRowButton::HistoryRowButton(const HistoryRow& row, const Look& look, QWidget* parent)
    : QAbstractButton(parent)
    , row_(row)
    , look_(look)
{
    setAccessibleName(historyRowText(row_));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void HistoryRowButton::setLook(const Look& look)
{
    look_ = look;
    update();
}

void HistoryRowButton::setRow(const HistoryRow& row)
{
    if (row == row_)
        return;
    row_ = row;
    setAccessibleName(historyRowText(row_));
    // Becoming current makes the font heavier and so the text wider, which is why the size is
    // announced again and not just the picture.
    updateGeometry();
    update();
}

QString HistoryRowButton::marker() const
{
    return row_.current ? QStringLiteral("arrowtriangle.right.fill") : QStringLiteral("circle.fill");
}

QFont HistoryRowButton::rowFont() const
{
    return TFonts::body(12, row_.current ? QFont::ExtraBold : QFont::Normal);
}

QSize HistoryRowButton::sizeHint() const
{
    const QFontMetricsF fm(rowFont());
    // The width is 12 + 9 + 8 = 29 plus the text. A font height of 14.2 gives 14.2 + 8 = 22.2,
    // rounded up to 23 so that nothing is clipped.
    return QSize(int(std::ceil(2 * rowPadX + markerBox + gap + fm.horizontalAdvance(historyRowText(row_)))),
        int(std::ceil(std::max(fm.height(), markerBox) + 2 * rowPadY)));
}

void HistoryRowButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity());
    if (row_.current) {
        QColor plate = look_.accent;
        plate.setAlphaF(0.25f);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(path, plate);
    }
    // The marker glyphs: 9 pt for the current row's triangle, 4 pt for the others' dot.
    const double side = row_.current ? 9 : 4;
    // Both glyphs are centred in the same 9-wide box: the triangle starts at 6, the dot at 6 + (9
    // - 4) / 2 = 8.5, and both have their middle at 10.5. The text therefore does not shift when
    // the current row changes.
    IconPainter::paint(
        p, QRectF(rowPadX + (markerBox - side) / 2, (height() - side) / 2, side, side), marker(), look_.text);
    p.setFont(rowFont());
    p.setPen(look_.text);
    const QFontMetricsF fm(p.font());
    // drawText() with a point expects the baseline, so the ascent is added to the top of the
    // centred line.
    p.drawText(
        QPointF(rowPadX + markerBox + gap, (height() - fm.height()) / 2 + fm.ascent()), historyRowText(row_));
}

} // namespace tx
