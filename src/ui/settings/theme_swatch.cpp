/*
 * Paints a look as a small card with its name below and reports left clicks on it. The widget
 * holds its own copy of the look and a selected flag; the setters change these and ask for a
 * repaint, and paintEvent() draws everything from them. It does not select itself when clicked:
 * whoever receives clicked() has to call setSelected().
 */
#include "ui/settings/theme_swatch.h"

#include <QFontDatabase>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tx {

namespace {

constexpr int nameGap = 6;

void rounded(QPainter& p, const QRectF& r, double radius, const QBrush& fill)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, fill);
}

} // namespace

ThemeSwatch::ThemeSwatch(const Look& look, bool selected, QWidget* parent)
    : QWidget(parent)
    , look_(look)
    , selected_(selected)
{
    setAccessibleName(look.name);
    setCursor(Qt::PointingHandCursor);
}

void ThemeSwatch::setLook(const Look& look)
{
    look_ = look;
    setAccessibleName(look.name);
    update();
}

void ThemeSwatch::setSelected(bool selected)
{
    selected_ = selected;
    update();
}

QFont ThemeSwatch::nameFont() const
{
    QFont f = font();
    f.setPixelSize(12);
    f.setBold(selected_);
    return f;
}

QSize ThemeSwatch::sizeHint() const
{
    // Card, gap and one line of the name; paintEvent() lays out the same three parts from the top,
    // so the two must change together.
    return {150, cardHeight + nameGap + QFontMetrics(nameFont()).height()};
}

QSize ThemeSwatch::minimumSizeHint() const
{
    return {120, sizeHint().height()};
}

void ThemeSwatch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card(0, 0, width(), cardHeight);
    rounded(p, card, 8, look_.bg);

    const double inner = card.width() - 16;
    const QRectF bar(8, 8, inner, 22);
    QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
    gradient.setColorAt(0, look_.panelTop);
    gradient.setColorAt(1, look_.panelBottom);
    rounded(p, bar, 4, gradient);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(9);
    mono.setBold(true);
    p.setFont(mono);
    p.setPen(look_.lcd);
    p.drawText(bar.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("00:01:23"));

    // The bar ends at 8 + 22 = 30, so the first row spans 34 to 44 and the second 48 to 58, inside
    // the 72 of the card.
    const double row1 = bar.bottom() + 4;
    rounded(p, QRectF(8, row1, 46, 10), 2, look_.video);
    rounded(p, QRectF(8 + 46 + 3, row1, 26, 10), 2, look_.title);
    const double row2 = row1 + 10 + 4;
    rounded(p, QRectF(8, row2, 60, 10), 2, look_.audio);
    p.setBrush(look_.accent);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(8 + 60 + 3, row2, 10, 10));

    QPainterPath outline;
    if (selected_) {
        // The inset is half the pen width, which keeps the whole 3-wide stroke inside the card;
        // the 1-wide one below uses 0.5 likewise.
        outline.addRoundedRect(card.adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
        p.strokePath(outline, QPen(look_.accent, 3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    } else {
        outline.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        QColor gray(Qt::gray);
        gray.setAlphaF(0.3f);
        p.strokePath(outline, QPen(gray, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    }

    p.setFont(nameFont());
    // The name lies on the surrounding window and not on the card, so it takes the widget's
    // palette instead of the look's text colour.
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRectF(0, cardHeight + nameGap, width(), height() - cardHeight - nameGap),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, look_.name);
}

void ThemeSwatch::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must still be over the widget, so dragging off before letting go cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace tx
