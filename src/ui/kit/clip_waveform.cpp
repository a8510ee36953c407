/*
 * Paints a WaveShape over a translucent widget. The setters store the wave or the colour and
 * schedule a repaint; paintEvent() then has render() build an image of the current size. The range
 * function is kept between paints, so whatever it refers to must outlive its use here.
 */
#include "ui/kit/clip_waveform.h"

#include <QPainter>

namespace tx {

namespace {

QColor withOpacity(QColor c, double opacity)
{
    // Multiplies the colour's own alpha: alpha 0.5 at opacity 0.45 gives 0.225.
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

} // namespace

ClipWaveform::ClipWaveform(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ClipWaveform::setWave(int buckets, WaveShape::RangeFn range, double start, double length)
{
    shape_.buckets = buckets;
    shape_.range = std::move(range);
    shape_.start = start;
    shape_.length = length;
    update();
}

void ClipWaveform::setColor(const QColor& color)
{
    color_ = color;
    update();
}

QImage ClipWaveform::render(QSize size) const
{
    // QPainter cannot paint on an image without pixels, so an empty size returns a null image.
    if (size.isEmpty())
        return {};
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    // The copies differ in coreOnly alone, which leaves shape_ untouched in this const method.
    WaveShape peaks = shape_;
    peaks.coreOnly = false;
    p.fillPath(peaks.path(r), withOpacity(color_, 0.45));
    WaveShape core = shape_;
    core.coreOnly = true;
    p.fillPath(core.path(r), withOpacity(color_, 0.85));
    QPen centre(withOpacity(color_, 0.35), 0.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    centre.setMiterLimit(10);
    p.setPen(centre);
    p.drawLine(QPointF(0, r.height() / 2), QPointF(r.width(), r.height() / 2));
    return img;
}

void ClipWaveform::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, render(size()));
}

} // namespace tx
