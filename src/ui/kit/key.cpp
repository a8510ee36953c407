/*
 * Paints a push-button by hand and works out the size it needs. sizeHint() and paintEvent() both
 * measure through contentWidth(), iconSide() and titleFont(), so what is drawn fits the size that
 * was asked for; change spacing or font in those helpers, not in one of the two callers. The
 * setters store their value and schedule a repaint, and a new title also renews the accessible
 * name and the layout.
 */
#include "ui/kit/key.h"

#include "ui/kit/icon_painter.h"
#include "ui/theme/tfonts.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tx {

namespace {

constexpr double cornerRadius = 6;
constexpr double iconSpacing = 5;
// Icons are drawn at the size of an 11 pt bold system symbol, not scaled with the interface.
constexpr double iconPointSize = 11;

} // namespace

Key::Key(
    const QString& title, const Look& look, std::optional<QString> icon, bool lit, bool wide, QWidget* parent)
    : QAbstractButton(parent)
    , title_(title)
    , look_(look)
    , icon_(std::move(icon))
    , lit_(lit)
    , wide_(wide)
{
    // Reads the members, because the icon parameter has already been moved from.
    setAccessibleName(accessibleNameFor(title_, icon_));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString Key::accessibleNameFor(const QString& title, const std::optional<QString>& icon)
{
    if (!title.isEmpty())
        return title;
    if (icon)
        return *icon;
    return QStringLiteral("button");
}

void Key::setLook(const Look& look)
{
    // No new layout is requested: sizeHint() reads nothing from the look.
    look_ = look;
    update();
}

void Key::setTitle(const QString& title)
{
    if (title == title_)
        return;
    title_ = title;
    setAccessibleName(accessibleNameFor(title_, icon_));
    updateGeometry();
    update();
}

void Key::setLit(bool lit)
{
    if (lit == lit_)
        return;
    lit_ = lit;
    update();
}

QFont Key::titleFont() const
{
    QFont f = TFonts::body(10.5, QFont::ExtraBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    return f;
}

double Key::iconSide() const
{
    // 11 × 1.1 is 12.1, rounded up to a 13-point square. Without an icon the side is 0 and drops
    // out of the sums that use it.
    return icon_ ? std::ceil(iconPointSize * 1.1) : 0;
}

double Key::contentWidth() const
{
    double w = iconSide();
    if (!title_.isEmpty()) {
        if (icon_)
            w += iconSpacing;
        w += QFontMetricsF(titleFont()).horizontalAdvance(title_.toUpper());
    }
    return w;
}

QSize Key::sizeHint() const
{
    // An icon alone gives 13 + 2 × 8 = 29, which minIconOnlyWidth then raises to 30.
    const double inset = title_.isEmpty() ? 8 : 10;
    double w = contentWidth() + 2 * inset;
    if (title_.isEmpty())
        w = std::max(w, minIconOnlyWidth);
    const double textHeight = title_.isEmpty() ? 0 : QFontMetricsF(titleFont()).height();
    const double h = std::max({minHeight, textHeight + 8, iconSide() + 8});
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

void Key::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so that the 1-wide outline lies wholly inside the widget instead of being
    // cut at its edge.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath face;
    face.addRoundedRect(bounds, cornerRadius, cornerRadius);
    if (lit_) {
        p.fillPath(face, look_.accent);
    } else {
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, look_.keyTop);
        g.setColorAt(1, look_.keyBottom);
        p.fillPath(face, g);
    }
    if (isDown()) // the plain press feedback: the face dims while held
        p.fillPath(face, QColor::fromRgbF(0, 0, 0, 0.15f));
    p.strokePath(face, QPen(QColor::fromRgbF(0, 0, 0, look_.dark ? 0.7f : 0.25f), 1));
    QPainterPath bevel;
    bevel.addRoundedRect(bounds.adjusted(1, 1, -1, -1), cornerRadius - 1, cornerRadius - 1);
    p.strokePath(bevel, QPen(QColor::fromRgbF(1, 1, 1, 0.12f), 1));

    const QColor ink = lit_ ? look_.lcdGlass : look_.text;
    double x = (width() - contentWidth()) / 2;
    if (icon_) {
        IconPainter::paint(p, QRectF(x, (height() - iconSide()) / 2, iconSide(), iconSide()), *icon_, ink);
        // The gap is added even when there is no title, though contentWidth() leaves it out then;
        // nothing is drawn after the icon in that case, so the centring holds.
        x += iconSide() + iconSpacing;
    }
    if (!title_.isEmpty()) {
        p.setFont(titleFont());
        p.setPen(ink);
        const QFontMetricsF fm(p.font());
        // The point given is the baseline: the top of the vertically centred line plus the ascent.
        p.drawText(QPointF(x, (height() - fm.height()) / 2 + fm.ascent()), title_.toUpper());
    }
}

} // namespace tx
