/*
 * Draws a title with Qt into a frame-sized canvas, crops it to its drawn pixels and caches the
 * result under a key of settings and frame size. titleImage is the way in: it builds the key,
 * waits while another thread draws the same one, and otherwise calls draw outside the lock. layOut
 * breaks the text into lines for draw, layout and rangeBoxes alike, so the geometry reported
 * agrees with the picture. Qt's rows run down while Image and the reported boxes run up, hence the
 * conversions with H. lock_ guards cache_, drawing_ and bytes_.
 */
#include "render/title_images.h"

#include "model/title_settings.h"
#include "platform/image/image_renderer.h"
#include "platform/image/pixel_rect.h"
#include "render/rgba_color.h"
#include "render/title_fonts.h"
#include "render/title_text.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <vector>

namespace tx {

namespace {

QString number(double v)
{
    // Seventeen significant digits keep any two different finite doubles apart, so settings that
    // differ in the last bit still get different keys.
    return QString::number(v, 'g', 17);
}

QString colour(const RGBA& c)
{
    return number(c.r) + u',' + number(c.g) + u',' + number(c.b) + u',' + number(c.a);
}

Qt::Alignment alignment(std::int64_t align)
{
    switch (std::clamp<std::int64_t>(align, 0, 2)) {
    case 0:
        return Qt::AlignLeft;
    case 2:
        return Qt::AlignRight;
    default:
        return Qt::AlignHCenter;
    }
}

// The text laid out in lines of at most 0.9 W, each line's leading included, top at y = 0.
struct Lines {
    std::unique_ptr<QTextLayout> layout;
    double width = 0;
    double height = 0;
};

Lines layOut(const TitleSettings& title, QSize size, const QPaintDevice* device)
{
    Lines lines;
    QString text = title.text;
    // QTextLayout breaks lines at the separator character rather than at a newline. One UTF-16
    // unit replaces one, so positions in title.text still hold in the layout, which rangeBoxes
    // depends on.
    text.replace(u'\n', QChar::LineSeparator);
    lines.layout
        = std::make_unique<QTextLayout>(text, TitleFonts::font(title), const_cast<QPaintDevice*>(device));
    QTextOption option(alignment(title.align));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    lines.layout->setTextOption(option);
    const double lineWidth = 0.9 * size.width();
    lines.layout->beginLayout();
    for (QTextLine line = lines.layout->createLine(); line.isValid(); line = lines.layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, lines.height));
        lines.height += line.height();
        lines.width = std::max(lines.width, line.naturalTextWidth());
    }
    lines.layout->endLayout();
    return lines;
}

TitleImages::Layout placed(const TitleSettings& title, QSize size, double bw, double bh)
{
    const double W = size.width(), H = size.height();
    TitleImages::Layout l;
    l.textWidth = bw;
    l.textHeight = bh;
    l.text = QRectF(0.05 * W, (H - bh) / 2, 0.9 * W, bh);
    if (title.background) {
        // For size 50, W 1000 and bw 400, pad is 15 and the box 430 wide: it starts at 35 when
        // left aligned, 285 when centred and 535 when right aligned, passing the text by 15 on
        // either side. The 0.94 W limit would stop it at 940.
        const double pad = title.size * 0.3;
        const double boxWidth = std::min(2 * pad + bw, 0.94 * W);
        // The box follows the raw alignment: a clamped-away value centres it.
        const double x = title.align == 2 ? l.text.right() - boxWidth + pad
            : title.align == 0            ? l.text.left() - pad
                                          : (W - boxWidth) / 2;
        l.box = QRectF(x, l.text.top() - pad / 2, boxWidth, bh + pad);
    }
    return l;
}

// The smallest rectangle holding every pixel with some alpha (rows top first); empty when none.
QRect drawnBounds(const QImage& picture)
{
    int left = picture.width(), right = -1, top = picture.height(), bottom = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(row[x]) != 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (first < 0)
            continue;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

QString TitleImages::key(const TitleSettings& t, QSize size)
{
    // The alignment goes in unclamped: 2 and 3 align the text alike but place the background box
    // differently.
    const QStringList parts {t.text, t.font, number(t.size), number(t.weight), colour(t.color),
        number(t.outline), number(t.shadow), QString::number(t.align),
        t.background ? colour(*t.background) : QStringLiteral("none"),
        QString::number(size.width()) + u'x' + QString::number(size.height())};
    return parts.join(u'|');
}

TitleImages::Layout TitleImages::layout(const TitleSettings& title, QSize size)
{
    const Lines lines = layOut(title, size, &TitleText::measuringDevice());
    // Qt's frame is y down; the text block and the box are centred vertically, so flipping
    // them to y up only swaps their top and bottom edges.
    Layout l = placed(title, size, lines.width, lines.height);
    const double H = size.height();
    l.text.moveTop(H - l.text.bottom());
    if (!l.box.isEmpty())
        l.box.moveTop(H - l.box.bottom());
    return l;
}

QList<TitleImages::RangeBox> TitleImages::rangeBoxes(
    const TitleSettings& title, QSize size, const QList<std::pair<int, int>>& ranges)
{
    const Lines lines = layOut(title, size, &TitleText::measuringDevice());
    const double W = size.width(), H = size.height();
    const double top = (H - lines.height) * 0.5 + lines.height; // the text block's top, y up
    const double left = 0.05 * W;
    QList<RangeBox> boxes;
    for (const auto& [start, length] : ranges) {
        const QTextLine line = lines.layout->lineForTextPosition(start);
        if (!line.isValid()) {
            // An empty box stands in for a position on no line, so that results keep the index of
            // their range.
            boxes.append(RangeBox {});
            continue;
        }
        // A range running past its first line is cut there: start 8 and length 10 on a line
        // holding positions 0 to 11 end at 12.
        const int end = std::min(start + length, line.textStart() + line.textLength());
        boxes.append(RangeBox {left + line.cursorToX(start), left + line.cursorToX(end),
            top - (line.y() + line.height()), top - line.y()});
    }
    return boxes;
}

TitleImages::Entry TitleImages::draw(const TitleSettings& title, QSize size)
{
    const int W = size.width(), H = size.height();
    QImage canvas(W, H, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return {};
    canvas.fill(Qt::transparent);
    // The resolution must be set before layOut, which measures on this canvas; at another one the
    // lines would differ from those layout and rangeBoxes report.
    canvas.setDotsPerMeterX(TitleText::dotsPerMeter);
    canvas.setDotsPerMeterY(TitleText::dotsPerMeter);

    const Lines lines = layOut(title, size, &canvas);
    const Layout l = placed(title, size, lines.width, lines.height);
    {
        // Painted back to front: box, shadow, letters. The inner scope ends the painter before the
        // canvas is scanned and copied.
        QPainter painter(&canvas);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        if (title.background) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(lbColor(*title.background));
            painter.drawRoundedRect(l.box, 10, 10);
        }
        const bool outlined = title.outline > 0;
        const QPainterPath glyphs = (outlined || title.shadow > 0)
            ? TitleText::outlines(*lines.layout).translated(l.text.topLeft())
            : QPainterPath();
        // Stroke width in percent of the font size, centred on the glyph outline; fill kept.
        const QPen stroke(
            Qt::black, title.outline / 100 * title.size, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        if (title.shadow > 0) {
            // Blur radius 14 s (sigma half of it), 6 s downwards, black at 0.75.
            QImage shape(W, H, QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds uninitialised pixels, which drawnBounds would take for drawn
            // ones.
            shape.fill(Qt::transparent);
            {
                QPainter p(&shape);
                p.setRenderHint(QPainter::Antialiasing);
                const QColor shade(0, 0, 0, 191);
                p.fillPath(glyphs, shade);
                if (outlined)
                    p.strokePath(glyphs, QPen(shade, stroke.widthF()));
            }
            // Blurred over the glyphs' pixels and the blur's reach around them alone: the rest of
            // the frame holds nothing to blur.
            const QRect shaped = drawnBounds(shape);
            if (!shaped.isEmpty()) {
                const QImage glyphs = shape.copy(shaped);
                const Image blurred = Image::fromQImage(glyphs)
                                          .transformed(AffineTransform::translation(
                                              shaped.left(), H - shaped.top() - glyphs.height()))
                                          .applyingGaussianBlur(7 * title.shadow);
                const PixelRect reach = PixelRect::enclosing(blurred.extent()).intersected({0, 0, W, H});
                const QImage shadow = ImageRenderer().renderToQImage(blurred, reach);
                // Back to rows running down: with H 1080, reach.maxY() 600 and shadow 0.5, the
                // picture's top lands at 480 + 3 = 483.
                painter.drawImage(QPointF(reach.x, H - reach.maxY() + 6 * title.shadow), shadow);
            }
        }
        if (outlined) {
            painter.fillPath(glyphs, lbColor(title.color));
            // Stroked after the fill, so the inner half of the line covers the letter's edge:
            // outline 5 at size 60 is a 3 pixel line, 1.5 on each side.
            painter.strokePath(glyphs, stroke);
        } else {
            painter.setPen(lbColor(title.color));
            lines.layout->draw(&painter, l.text.topLeft());
        }
    }

    const QRect bounds = drawnBounds(canvas);
    if (bounds.isEmpty())
        return {Image::empty(), 0};
    // The copy holds the cropped pixels alone, so the full canvas can go. The shared pointer
    // handed to fromBgra owns that copy, and bits stays valid for as long as this owner is held.
    auto held = std::make_shared<QImage>(canvas.copy(bounds));
    const std::uint8_t* bits = held->constBits();
    const int height = held->height();
    const Image cropped = Image::fromBgra(
        std::shared_ptr<const void>(held, bits), bits, held->width(), height, int(held->bytesPerLine()));
    // Rows are top first; in the y-up frame the cropped block's bottom lies at H - bounds.bottom() - 1.
    const Image placedImage
        = cropped.transformed(AffineTransform::translation(bounds.left(), H - bounds.top() - height));
    return {placedImage, std::size_t(held->sizeInBytes())};
}

Image TitleImages::titleImage(const TitleSettings& title, QSize size, double at)
{
    if (size.width() <= 0 || size.height() <= 0
        || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return Image::color(ImageColor::clear());
    const QString k = key(title, size);
    {
        std::unique_lock guard(lock_);
        // Looked at anew after each wake-up, since one condition variable serves every key. If the
        // drawing left no cached entry, the first waiter to get here finds the key gone from
        // drawing_ and draws it itself.
        for (;;) {
            if (const auto it = cache_.find(k); it != cache_.end()) {
                // Frames may arrive out of order: after 5.0, a request for 4.9 leaves 5.0.
                it->drawnAt = std::max(it->drawnAt, at);
                return it->image;
            }
            if (!drawing_.contains(k))
                break;
            drawnOne_.wait(guard);
        }
        // Marked under the same lock that found the key missing, so two frames cannot both start
        // on it.
        drawing_.insert(k);
    }
    // Whatever ends the drawing, the frames waiting for it look again (and one draws it).
    struct Done {
        TitleImages& titles;
        const QString& k;
        ~Done()
        {
            {
                const std::lock_guard guard(titles.lock_);
                titles.drawing_.remove(k);
            }
            titles.drawnOne_.notify_all();
        }
    } done {*this, k};
    Entry drawn = draw(title, size);
    if (drawn.image.isNull())
        return Image::color(ImageColor::clear());
    const Image image = drawn.image;
    drawn.drawnAt = at;
    // Declared after done, so this lock is released before done's destructor takes the same mutex;
    // the reverse order would deadlock. The entry is also in the cache before the waiters wake.
    const std::lock_guard guard(lock_);
    if (const auto old = cache_.constFind(k); old != cache_.cend())
        bytes_ -= old->bytes;
    bytes_ += drawn.bytes;
    cache_.insert(k, std::move(drawn));
    // The 61st entry empties everything, the new one included; the caller still gets its picture
    // through image.
    if (std::size_t(cache_.size()) > kCapacity) {
        cache_.clear();
        bytes_ = 0;
    }
    return image;
}

void TitleImages::forgetDrawnBefore(double t)
{
    // Must stay declared before the guard: locals are destroyed in reverse order, which is what
    // puts the freeing after the unlock.
    std::vector<Image> passed; // freed outside the lock
    const std::lock_guard guard(lock_);
    for (auto it = cache_.begin(); it != cache_.end();) {
        // A picture drawn exactly for t stays: with t 10, one last drawn for 9.9 goes and one for
        // 10 is kept.
        if (it->drawnAt < t) {
            bytes_ -= it->bytes;
            passed.push_back(std::move(it->image));
            it = cache_.erase(it);
        } else
            ++it;
    }
}

std::size_t TitleImages::cachedCount() const
{
    const std::lock_guard guard(lock_);
    return std::size_t(cache_.size());
}

std::size_t TitleImages::cachedBytes() const
{
    const std::lock_guard guard(lock_);
    return bytes_;
}

} // namespace tx
