/*
 * Paints the level curve of one equaliser effect from its own copies of the effect and the look.
 * The setters only replace a copy and ask for a repaint; paintEvent() then computes the whole
 * polyline again through curve(). The filter stages are worked out once per curve and then sampled
 * at every point.
 */
#include "ui/inspector/audio_eq_curve.h"

#include "audio/eq_design.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tx {

namespace {

constexpr double drawRate = 48000; // Hz: the rate every audio lane runs at

} // namespace

EQCurve::EQCurve(const AudioFX& fx, const Look& look, QWidget* parent)
    : QWidget(parent)
    , fx_(fx)
    , look_(look)
{
    setFixedHeight(curveHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void EQCurve::setLook(const Look& look)
{
    look_ = look;
    update();
}

void EQCurve::setFX(const AudioFX& fx)
{
    if (fx == fx_)
        return;
    fx_ = fx;
    update();
}

double EQCurve::response(const AudioFX& fx, double f)
{
    return eqResponseDB(eqStages(eqValues(fx)), f, drawRate);
}

QPolygonF EQCurve::curve(const AudioFX& fx, double w, double h)
{
    const EQStages stages = eqStages(eqValues(fx));
    const double m = h / 2;
    QPolygonF line;
    line.reserve(points);
    for (int i = 0; i < points; ++i) {
        // Dividing by points - 1 puts the last sample exactly at t = 1, 20 kHz; the middle one, i
        // = 80, gives t = 0.5 and about 632 Hz.
        const double t = double(i) / (points - 1);
        const double r = eqResponseDB(stages, 20 * std::pow(1000.0, t), drawRate);
        // NaN is tested first because std::clamp would pass it through. At h = 90 a level of +6 dB
        // gives c = 1/3 and y = 45 - 15 = 30.
        const double c = std::isnan(r) ? 1 : std::clamp(r / 18, -1.0, 1.0);
        line << QPointF(t * w, m - m * c);
    }
    return line;
}

void EQCurve::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = height();
    QPainterPath ground;
    ground.addRoundedRect(QRectF(0, 0, w, h), 6, 6);
    p.fillPath(ground, QColor(0, 0, 0, 89));
    QColor grid = look_.muted;
    grid.setAlphaF(0.5f);
    // 12 of 18 dB is two thirds of the half height, which is h / 3.
    const double m = h / 2, third = h / 3;
    // −12, 0 and +12 dB, each by its top edge and thickness.
    p.fillRect(QRectF(0, m + third, w, 0.5), grid);
    p.fillRect(QRectF(0, m, w, 1), grid);
    p.fillRect(QRectF(0, m - third, w, 0.5), grid);
    p.setPen(QPen(look_.accent, 2));
    p.drawPolyline(curve(fx_, w, h));
}

} // namespace tx
