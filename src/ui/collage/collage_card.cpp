/*
 * Draws a gallery card and works out how tall it must be. heightForWidth, labelArea and paintEvent
 * share the same stack of measures: a 1-point inset, padding, a strip of fixed height for the
 * sketch, a 6-point gap, then the wrapped name. A change to one of these must be made in all
 * three. drawSketch is independent of the card and asks CollageEngine for the boxes and
 * CollageDraw for their shapes.
 */
#include "ui/collage/collage_card.h"

#include "tools/collage/collage_engine.h"
#include "ui/collage/collage_draw.h"
#include "ui/theme/tfonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tx {

CollageCard::CollageCard(const CollageLayout& layout, SizeD frame, const Look& look, QWidget* parent)
    : QAbstractButton(parent)
    , layout_(layout)
    , frame_(frame)
    , look_(look)
{
    setToolTip(layout.blurb);
    setAccessibleName(layout.name);
    setText(layout.name);
    setMinimumHeight(int(minHeight));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
}

void CollageCard::setChosen(bool chosen)
{
    chosen_ = chosen;
    update();
}

// A repaint is enough: the strip for the sketch has a fixed height, so the card's size does not
// depend on the frame.
void CollageCard::setFrame(SizeD frame)
{
    frame_ = frame;
    update();
}

void CollageCard::setLook(const Look& look)
{
    look_ = look;
    update();
}

QFont CollageCard::labelFont()
{
    return TFonts::body(11, QFont::Black);
}

// The name sits 6 points under the sketch; the card's face is inset by 1 point.
QRectF CollageCard::labelArea() const
{
    // The name starts at 1 + 8 + 64 + 6 = 79. On a card 112 high it may reach 111 - 8 = 103, which
    // leaves 24 for the text.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double top = r.top() + pad + sketchHeight + 6;
    return QRectF(r.left() + pad, top, r.width() - 2 * pad, r.bottom() - pad - top);
}

int CollageCard::heightForWidth(int width) const
{
    // A width of 120 leaves 120 - 2 - 16 = 102 for the name; the floor of 1 keeps the rectangle
    // valid on very narrow cards.
    const int room = std::max(width - 2 - 2 * int(pad), 1);
    // The 10000 merely leaves the height open. Font and flags must match those in paintEvent, or
    // the name would wrap differently from what was measured.
    const QRect text = QFontMetrics(labelFont())
                           .boundingRect(QRect(0, 0, room, 10000),
                               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, layout_.name);
    // The fixed parts add up to 2 + 16 + 64 + 6 = 88, so the minimum of 112 holds until the name
    // needs more than 24.
    return std::max(int(minHeight), int(std::ceil(2 + 2 * pad + sketchHeight + 6 + text.height())));
}

QSize CollageCard::sizeHint() const
{
    return QSize(120, heightForWidth(120));
}

void CollageCard::drawSketch(
    QPainter& p, const CollageLayout& layout, SizeD frame, QRectF area, const QColor& tint)
{
    p.save();
    p.translate(area.topLeft());
    p.fillRect(QRectF(QPointF(0, 0), area.size()), QColor(0, 0, 0, qRound(0.45 * 255)));
    CollageStyle style;
    // The gap is in frame units, not sketch points: for 1920 x 1080 it is 32.4, which shrinks with
    // the boxes to about 1.9 in a sketch 64 high.
    style.gap = 0.03 * std::min(frame.width, frame.height);
    const QList<CollageBox> boxes = CollageEngine::boxes(layout, style, frame);
    // Box i is paired with cell i, so the engine's boxes must come in the order of the layout's
    // cells.
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        QColor c = tint;
        c.setAlphaF(i == 0 ? 0.75f : 0.45f);
        p.fillPath(CollageDraw::boxPath(boxes[i], layout.cells[i], style, frame, area.size(), 0), c);
    }
    p.restore();
}

void CollageCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(r, 8, 8);
    QColor face = chosen_ ? look_.accent : QColor(Qt::black);
    face.setAlphaF(0.2f);
    p.fillPath(shape, face);

    // Sketch at the frame's aspect, fitted into the padded width and 64 points of height.
    const double aspect = frame_.width / std::max(frame_.height, 1.0);
    // For 16:9 the full height would need a width of 113.8. A card 120 wide has room for 102, so
    // the sketch becomes 102 x 57.4 and is centred in the 64-point strip, about 3.3 down.
    double w = sketchHeight * aspect;
    double h = sketchHeight;
    const double room = r.width() - 2 * pad;
    if (w > room) {
        w = room;
        h = room / std::max(aspect, 0.0001);
    }
    const QRectF sketch(r.center().x() - w / 2, r.top() + pad + (sketchHeight - h) / 2, w, h);
    drawSketch(p, layout_, frame_, sketch, chosen_ ? look_.accent : look_.soft);

    p.setPen(look_.text);
    p.setFont(labelFont());
    p.drawText(labelArea(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, layout_.name);

    QColor stroke = chosen_ ? look_.accent : QColor(128, 128, 128);
    if (!chosen_)
        stroke.setAlphaF(0.3f);
    p.setPen(QPen(stroke, chosen_ ? 2 : 1));
    // With no brush the outline is stroked without filling over the sketch and the name.
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

} // namespace tx
