// The outline of a clip's waveform fitted to a rectangle: one column per point of width (2 to
// 4,000 columns), each the peak (or, for the core, the loudness) of the waveform over that
// column's span of media time. Screen y grows downwards: positive samples go up. Pure; the
// waveform is reached through a range function, so any waveform store can be drawn, on any scale
// the function gives (the timeline gives shownLevels()).
#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <functional>

namespace tx {

// Minimum, maximum and root mean square of the samples between two media times, in −1...1.
struct WaveRange {
    float min = 0;
    float max = 0;
    float rms = 0;
};

struct WaveShape {
    using RangeFn = std::function<WaveRange(double from, double to)>;

    static constexpr int maxColumns = 4000;

    int buckets = 0; // buckets in the waveform; none: nothing to draw
    RangeFn range;
    double start = 0; // media seconds at the rectangle's left edge
    double length = 0; // media seconds across the rectangle's width
    bool coreOnly = false; // false: peak envelope; true: loudness core

    struct Outline {
        QList<QPointF> top; // left to right
        QList<QPointF> bottom; // left to right
    };

    // Columns for a width: its integer part, at least 2, at most 4,000.
    static int columns(double width);
    // Empty unless there are buckets, length > 0, width > 1 and height > 2.
    Outline outline(const QRectF& rect) const;
    // The top points left to right, then the bottom points right to left, closed.
    QPainterPath path(const QRectF& rect) const;

    // A sample as the timeline shows it: its level in decibels across the 60 dB below full scale,
    // sign kept (full scale is ±1, −60 dBFS and quieter is 0). A recording at −18 dBFS, a tone of
    // a generator or a quiet room, then fills most of a lane instead of a band hidden under the
    // volume line; silence stays the one-point band.
    static float shownLevel(float sample);
    static WaveRange shownLevels(const WaveRange& r);
};

} // namespace tx
