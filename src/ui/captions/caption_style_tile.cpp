/*
 * Paints a caption style as a small clickable preview. sample() reduces the style to the few
 * values the preview needs, and paintEvent calls it on each paint, then draws from the back
 * forward: frame, gradient, optional box, shadow, words, name. Selection is a plain flag set from
 * outside; a click does not change it here, so the owner must call setSelected on the tiles
 * itself.
 */
#include "ui/captions/caption_style_tile.h"

#include "ui/theme/tfonts.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tx {

namespace {

constexpr double sampleHeight = 58;
constexpr double nameHeight = 20;

QColor colour(const RGBA& c)
{
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
}

} // namespace

CaptionStyleTile::CaptionStyleTile(const Captions::Style& style, const Look& look, QWidget* parent)
    : QAbstractButton(parent)
    , style_(style)
    , look_(look)
{
    setToolTip(style.name);
    setAccessibleName(style.name);
    setCursor(Qt::PointingHandCursor);
}

void CaptionStyleTile::setSelected(bool selected)
{
    selected_ = selected;
    update();
}

QSize CaptionStyleTile::sizeHint() const
{
    // 58 + 20 + 12 = 90 high. Painting uses 5 above the sample, 58 for it, 2 between and 20 for
    // the name, which leaves 5 below.
    return QSize(125, int(sampleHeight + nameHeight + 12));
}

// Depends on the style alone and touches no widget state, so it can be called without a tile.
CaptionStyleTile::Sample CaptionStyleTile::sample(const Captions::Style& style)
{
    Sample s;
    s.first = style.uppercase ? QStringLiteral("THE") : QStringLiteral("The");
    s.second = style.uppercase ? QStringLiteral("WORD") : QStringLiteral("word");
    s.firstColor = colour(style.color);
    s.secondColor = style.suggested == Captions::Mode::lines ? s.firstColor : colour(style.highlight);
    s.bold = style.weight > 0.65;
    // Either an outline or a shadow gives the dark ring. When a style has both, the outline
    // decides the radius, 0.8.
    s.shadow = style.outline > 0 || style.shadow > 0 ? QColor::fromRgbF(0, 0, 0, 0.9f) : QColor(0, 0, 0, 0);
    s.shadowRadius = style.outline > 0 ? 0.8 : 2;
    s.atBottom = style.y < -0.1;
    if (style.background)
        s.box = colour(*style.background);
    return s;
}

void CaptionStyleTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The selected border is 2 wide and centred on this edge, so an inset of 1 keeps its outer
    // half inside the widget.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = selected_ ? look_.accent : QColor(0, 0, 0);
    fill.setAlphaF(selected_ ? 0.22f : 0.2f);
    QColor border = selected_ ? look_.accent : QColor(128, 128, 128);
    if (!selected_)
        border.setAlphaF(0.3f);
    p.setPen(QPen(border, selected_ ? 2 : 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 8, 8);

    const QRectF area(r.left() + 4, r.top() + 4, r.width() - 8, sampleHeight);
    QPainterPath clip;
    clip.addRoundedRect(area, 6, 6);
    // The clip must be undone before the name is drawn, since the name lies below the sample area.
    p.save();
    p.setClipPath(clip);
    QLinearGradient ground(area.topLeft(), area.bottomLeft());
    ground.setColorAt(0, QColor(0x3A, 0x4A, 0x5E));
    ground.setColorAt(1, QColor(0x14, 0x1A, 0x24));
    p.fillRect(area, ground);

    const Sample s = sample(style_);
    QFont font(style_.font);
    font.setPixelSize(14);
    font.setBold(s.bold);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    const double gap = 4;
    const double w1 = metrics.horizontalAdvance(s.first);
    const double w2 = metrics.horizontalAdvance(s.second);
    // The 12 is 6 on either side of the words and the 4 is 2 above and below; the baseline further
    // down uses the same 6 and 2, so change them together.
    const QSizeF box(w1 + gap + w2 + 12, metrics.height() + 4);
    // In a 90-high tile the area runs from 5 to 63. A box 21 high then starts at 63 - 8 - 21 = 34
    // when low, or at 34 - 10.5 = 23.5 when centred.
    const double top = s.atBottom ? area.bottom() - 8 - box.height() : area.center().y() - box.height() / 2;
    const QRectF placed(area.center().x() - box.width() / 2, top, box.width(), box.height());
    if (s.box) {
        p.setPen(Qt::NoPen);
        p.setBrush(*s.box);
        p.drawRoundedRect(placed, 3, 3);
    }
    // Text drawn at a point sits with its baseline there, hence the ascent.
    const QPointF base(placed.left() + 6, placed.top() + 2 + metrics.ascent());
    const QPointF second(base.x() + w1 + gap, base.y());
    if (s.shadow.alpha() > 0) {
        // A soft or tight shadow without offset: the words stamped around a ring of the radius.
        QColor ring = s.shadow;
        // The eight stamps overlap and add up, so each gets a quarter of the alpha: 0.9 becomes
        // 0.225, and where all eight cover a spot the result is about 0.87.
        ring.setAlphaF(s.shadow.alphaF() / 4);
        p.setPen(ring);
        for (int k = 0; k < 8; ++k) {
            const QPointF d(s.shadowRadius * std::cos(k * M_PI / 4), s.shadowRadius * std::sin(k * M_PI / 4));
            p.drawText(base + d, s.first);
            p.drawText(second + d, s.second);
        }
    }
    p.setPen(s.firstColor);
    p.drawText(base, s.first);
    p.setPen(s.secondColor);
    p.drawText(second, s.second);
    p.restore();

    p.setPen(look_.text);
    p.setFont(TFonts::body(11, QFont::Black));
    p.drawText(QRectF(r.left(), area.bottom() + 2, r.width(), nameHeight), Qt::AlignCenter, style_.name);
}

} // namespace tx
