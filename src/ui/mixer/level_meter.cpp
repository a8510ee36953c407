#include "ui/mixer/level_meter.h"

#include "audio/decibels.h"
#include "ui/mixer/meter_ticker.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tx {

LevelMeter::LevelMeter(Read read, const Look& look, QWidget* parent)
    : QWidget(parent)
    , read_(std::move(read))
    , look_(look)
    , background_(look.well)
{
    setFixedWidth(meterWidth);
    setToolTip(QStringLiteral("Level meter. Red at the top means it's clipping: turn it down."));
    // The meter paints every pixel of its rectangle (its own ground behind the rounded frame), so
    // a new level repaints the meter alone, never the strip behind it.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
}

LevelMeter::~LevelMeter()
{
    MeterTicker::shared().remove(this);
}

void LevelMeter::setLook(const Look& look)
{
    look_ = look;
    update();
}

void LevelMeter::setBackground(const QColor& color)
{
    background_ = color;
    update();
}

double LevelMeter::fraction(float peak)
{
    const double dB = gainToDB(peak);
    const double f = (dB + 60) / 60;
    if (std::isnan(f))
        return 0;
    return std::clamp(f, 0.0, 1.0);
}

bool LevelMeter::clipping(float peak)
{
    return gainToDB(peak) > -0.5;
}

void LevelMeter::tick()
{
    if (!read_)
        return;
    const float p = read_();
    const double frac = fraction(p);
    const bool clip = clipping(p);
    if (std::abs(frac - lastFrac_) > 0.002 || clip != lastClip_) {
        lastFrac_ = frac;
        lastClip_ = clip;
        // A level that moved the bar by less than a pixel from what is on screen, with the flag as
        // it is drawn, would paint the same picture.
        const int after = barHeight(frac);
        if (after == drawnBar_ && clip == drawnClip_)
            return;
        ++redraws_;
        // Only the band between the drawn and the new top of the bar, and the flag's band.
        QRect dirty(0, height() - std::max(drawnBar_, after) - 1, width(), std::abs(after - drawnBar_) + 2);
        if (clip != drawnClip_)
            dirty |= QRect(0, 0, width(), flagHeight + 1);
        drawnBar_ = after; // what the screen shows once the pending paint is done
        drawnClip_ = clip;
        update(dirty);
    }
}

int LevelMeter::barHeight(double frac) const
{
    return frac <= 0 ? 0 : int(std::lround(height() * frac));
}

void LevelMeter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), background_);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath frame;
    frame.addRoundedRect(r, 3, 3);
    p.fillPath(frame, QColor(0, 0, 0, 178));
    p.setClipPath(frame);
    const double frac = std::max(0.0, lastFrac_);
    drawnBar_ = barHeight(frac);
    drawnClip_ = lastClip_;
    if (frac > 0) {
        // The gradient spans the whole height, so each height keeps its colour.
        QLinearGradient g(0, height(), 0, 0);
        g.setColorAt(0, Look::c(0x2FD36B));
        g.setColorAt(0.5, Look::c(0xE8D23A));
        g.setColorAt(1, Look::c(0xFF4A3A));
        const int h = barHeight(frac);
        p.fillRect(QRect(0, height() - h, width(), h), g);
    }
    if (lastClip_)
        p.fillRect(QRectF(0, 0, width(), flagHeight), QColor(Qt::red));
    p.setClipping(false);
    QColor border = look_.soft;
    border.setAlphaF(0.4f);
    p.setPen(QPen(border, 1));
    p.drawPath(frame);
}

void LevelMeter::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    MeterTicker::shared().add(this);
}

void LevelMeter::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    MeterTicker::shared().remove(this);
}

void LevelMeter::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resized meter is drawn at its new size at once, even at an unchanged level.
    lastFrac_ = -1;
    drawnBar_ = -1;
    if (isVisible())
        tick();
}

} // namespace tx
