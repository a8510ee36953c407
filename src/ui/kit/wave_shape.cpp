/*
 * Samples a waveform across a rectangle and turns the answers into points. outline() asks the
 * range function once per column and places a point above and below the middle line; path() joins
 * the two rows into one closed shape. The shownLevel functions stand apart: a range function
 * applies them to its own result to get a decibel scale.
 */
#include "ui/kit/wave_shape.h"

#include <algorithm>
#include <cmath>

namespace tx {

int WaveShape::columns(double width)
{
    // The upper bound also limits the calls of the range function in one outline.
    return std::clamp(int(width), 2, maxColumns);
}

WaveShape::Outline WaveShape::outline(const QRectF& rect) const
{
    Outline out;
    if (buckets <= 0 || !range || !(length > 0) || rect.width() <= 1 || rect.height() <= 2)
        return out;
    const int n = columns(rect.width());
    const double step = length / n;
    const double midY = rect.center().y();
    const double half = rect.height() * 0.5 - 1; // a point of room at top and bottom
    out.top.reserve(n);
    out.bottom.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double t = start + i * step;
        const WaveRange r = range(t, t + step);
        // Each point sits at its column's left edge: 100 columns over a width of 100 give offsets
        // 0 to 99.
        const double x = rect.left() + rect.width() / n * i;
        if (coreOnly) {
            out.top.append({x, midY - r.rms * half});
            out.bottom.append({x, midY + r.rms * half});
        } else {
            // At least half a point each way, so silence still shows a one-point band.
            out.top.append({x, midY - std::max(r.max * half, 0.5)});
            // A negative minimum becomes a distance downwards. If the column's samples are all
            // positive, the half point applies.
            out.bottom.append({x, midY + std::max(-r.min * half, 0.5)});
        }
    }
    return out;
}

float WaveShape::shownLevel(float sample)
{
    constexpr double floorDB = 60;
    const double a = std::abs(double(sample));
    if (!(a > 0))
        return 0; // also a sample that is not a number
    // For example 0.1 is −20 dB, so 1 − 20/60 gives about 0.67; 0.001 gives 0, and anything beyond
    // full scale stays at 1.
    const double level = std::clamp(1 + 20 * std::log10(a) / floorDB, 0.0, 1.0);
    return float(sample < 0 ? -level : level);
}

WaveRange WaveShape::shownLevels(const WaveRange& r)
{
    return {shownLevel(r.min), shownLevel(r.max), shownLevel(r.rms)};
}

QPainterPath WaveShape::path(const QRectF& rect) const
{
    const Outline o = outline(rect);
    QPainterPath p;
    if (o.top.isEmpty())
        return p;
    p.moveTo(o.top.front());
    for (qsizetype i = 1; i < o.top.size(); ++i)
        p.lineTo(o.top[i]);
    // Walking the bottom row backwards keeps the outline from crossing itself.
    for (qsizetype i = o.bottom.size() - 1; i >= 0; --i)
        p.lineTo(o.bottom[i]);
    p.closeSubpath();
    return p;
}

} // namespace tx
