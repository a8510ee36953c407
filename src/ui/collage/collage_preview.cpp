/*
 * Turns a collage layout, a style and clip ids into a picture scaled down from frame pixels.
 * setContent() keeps them, fixes the widget's size and asks for a repaint; paintEvent() then has
 * draw() paint the ground and hand each box, with its outline and picture, to drawBox(). Boxes,
 * cells and pictures are matched by index, so their order has to stay the same throughout.
 */
#include "ui/collage/collage_preview.h"

#include "editor/editor_document.h"
#include "ui/collage/collage_draw.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace tx {

CollagePreview::CollagePreview(EditorDocument& model, Thumbs thumbs, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , thumbs_(std::move(thumbs))
{
}

void CollagePreview::setContent(const CollageLayout& layout, const CollageStyle& style,
    const QList<QUuid>& clipIDs, SizeD frame, double width)
{
    layout_ = layout;
    style_ = style;
    clipIDs_ = clipIDs;
    frame_ = frame;
    // Fits the width first and falls back to the height limit: at width 438 a 1920 by 1080 frame
    // gives 438 by 246, while 1080 by 1920 would be 779 high and so becomes 146 by 260. The lower
    // bounds keep a zero frame size from causing a division by zero.
    const double aspect = frame.width / std::max(frame.height, 1.0);
    double w = width;
    double h = width / std::max(aspect, 0.0001);
    if (h > maxHeight) {
        h = maxHeight;
        w = h * aspect;
    }
    setFixedSize(QSizeF(w, h).toSize());
    update();
}

QList<std::optional<QImage>> CollagePreview::pictures() const
{
    QList<std::optional<QImage>> out;
    for (const QUuid& id : clipIDs_) {
        std::optional<QImage> pic;
        const std::optional<Clip> clip = model_.clip(id);
        const std::optional<MediaItem> item = clip ? model_.project().mediaItem(clip->mediaID) : std::nullopt;
        if (item && thumbs_) {
            const QList<QImage> list = thumbs_(*item);
            if (!list.isEmpty())
                pic = list[list.size() / 2];
        }
        // Appended even when empty, so that picture n still belongs to clip n.
        out.append(pic);
    }
    return out;
}

void CollagePreview::draw(QPainter& p, QSizeF size) const
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const bool ground = style_.background && !layout_.isPiP;
    const RGBA& bg = style_.backgroundColor;
    p.fillRect(QRectF(QPointF(0, 0), size),
        ground ? QColor::fromRgbF(float(bg.r), float(bg.g), float(bg.b), float(bg.a)) : QColor(Qt::black));
    const QList<CollageBox> boxes = CollageEngine::boxes(layout_, style_, frame_);
    // View points per frame pixel. Corner and border are scaled by it: at 438 points for 1920
    // pixels a corner of 40 is drawn as about 9.
    const double s = size.width() / std::max(frame_.width, 1.0);
    // Gathered once per redraw, not per box.
    const QList<std::optional<QImage>> pics = pictures();
    for (qsizetype n = 0; n < boxes.size() && n < layout_.cells.size(); ++n) {
        const QPainterPath path
            = CollageDraw::boxPath(boxes[n], layout_.cells[n], style_, frame_, size, style_.corner * s);
        const QRectF rect = CollageDraw::toView(boxes[n], frame_, size);
        drawBox(p, path, rect, int(n), n < pics.size() ? pics[n] : std::nullopt, s);
    }
}

void CollagePreview::drawBox(QPainter& p, const QPainterPath& path, const QRectF& box, int index,
    const std::optional<QImage>& pic, double k) const
{
    if (path.isEmpty())
        return;
    p.save();
    p.setClipPath(path);
    if (pic && pic->width() > 0 && pic->height() > 0) {
        // The larger factor fills the box and leaves the overhang to the clip: a 160 by 90 picture
        // in a 100 by 100 box is scaled by 1.11 to 178 by 100, centred.
        const double f = std::max(box.width() / pic->width(), box.height() / pic->height());
        const QSizeF drawn(pic->width() * f, pic->height() * f);
        p.drawImage(QRectF(box.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), *pic);
    } else {
        p.fillPath(path, QColor(128, 128, 128, qRound(0.35 * 255)));
    }
    if (style_.border > 0.5) {
        const RGBA& c = style_.borderColor;
        // The stroke is centred on the outline and the clip removes its outer half, so a pen of
        // twice the border leaves the border's width inside the box.
        p.setPen(QPen(QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a)),
            std::max(2 * style_.border * k, 1.0)));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    QFont font;
    font.setPointSizeF(18);
    font.setWeight(QFont::Black);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, QString::number(index + 1));
    p.restore();
}

void CollagePreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    draw(p, size());
    QPainterPath outline;
    // Half a point inwards keeps the one-point line wholly inside the widget.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setClipping(false);
    p.setPen(QPen(QColor(128, 128, 128, qRound(0.4 * 255)), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
}

} // namespace tx
