/*
 * Builds the parts of a slider row and joins them. caption() and readout() return labels without a
 * parent; lineUp() puts them, the slider and an optional trailing control into a layout on the
 * owner, which thereby becomes their parent. Colours are fixed when a part is made, so a change of
 * look needs setInk() again.
 */
#include "ui/kit/row_parts.h"

#include "ui/kit/icon_painter.h"
#include "ui/kit/value_control.h"
#include "ui/theme/look.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>

namespace tx::RowParts {

QLabel* caption(const QString& text, const Look& look, int width)
{
    auto* label = new QLabel(text);
    label->setFont(TFonts::body(11));
    label->setFixedWidth(width);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Plain text keeps Qt from reading a caption that looks like markup as rich text.
    label->setTextFormat(Qt::PlainText);
    setInk(label, look.soft);
    return label;
}

int captionWidthFor(const QStringList& texts)
{
    // Must be the font caption() sets, or the measured widths would not match the labels. A
    // longest text of 90 points gives 92; one of 60 leaves the column at 84.
    const QFontMetrics metrics(TFonts::body(11));
    int widest = captionWidth;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text) + 2); // +2: the last glyph's overhang
    return widest;
}

QLabel* readout(int width, const Look& look)
{
    auto* label = new QLabel;
    label->setFont(TFonts::lcd(10));
    label->setFixedWidth(width);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setTextFormat(Qt::PlainText);
    setInk(label, look.lcd);
    return label;
}

void lineUp(QWidget* owner, QLabel* caption, QWidget* slider, QLabel* readout, QWidget* trailing)
{
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(Margins::none);
    row->setSpacing(spacing);
    row->addWidget(caption, 0, Qt::AlignVCenter);
    row->addWidget(slider, 1, Qt::AlignVCenter);
    row->addWidget(readout, 0, Qt::AlignVCenter);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    // The read-out shows the control's own value: it takes a typed one too.
    if (auto* control = qobject_cast<ValueControl*>(slider))
        control->typeFrom(readout);
}

void setInk(QWidget* widget, const QColor& color)
{
    QPalette pal = widget->palette();
    // Labels draw with WindowText, buttons with ButtonText and entry fields with Text, so setting
    // all three lets one call serve each kind.
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::ButtonText, color);
    pal.setColor(QPalette::Text, color);
    widget->setPalette(pal);
}

QString printf(const QString& format, double value)
{
    // asprintf reads its format as UTF-8 ("%.0f°") and formats numbers in the C locale.
    return QString::asprintf(format.toUtf8().constData(), value);
}

void setText(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

QPushButton* borderless(const QString& text)
{
    auto* b = new QPushButton(text);
    b->setFlat(true);
    b->setFont(TFonts::body(10.5));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QIcon symbol(const QString& name, const QColor& color, double side)
{
    if (!IconPainter::has(name))
        return {};
    const qreal dpr = 2; // sharp on high-density screens, scaled down on others
    // A side of 12 makes a 24 × 24 pixel map. The ratio is set before the painter starts, so
    // drawing below stays in points, from 0 to side.
    QPixmap pixmap(int(side * dpr), int(side * dpr));
    pixmap.setDevicePixelRatio(dpr);
    // A new pixmap's content is undefined, so it is cleared first.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    IconPainter::paint(p, QRectF(0, 0, side, side), name, color);
    return QIcon(pixmap);
}

} // namespace tx::RowParts
