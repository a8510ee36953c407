/*
 * Maps between clip-local time and source time for clips with a constant speed or a speed ramp,
 * and cuts, measures and labels clips. rateKnots() turns both cases into one piecewise linear rate
 * curve; rate() reads it, sourceTime() integrates it and localTime() inverts that integral.
 * slice() and durationFor() build on these, so all of them must agree on the knots and on how
 * rates continue beyond both ends.
 */
#include "model/clip.h"

#include "model/speed_ramps.h"

#include <algorithm>
#include <cmath>

namespace tx {

namespace {
// Effective speed: at least the minimum rate; a speed that is not a number counts as the minimum.
double effectiveSpeed(double speed)
{
    // std::max would return NaN when it is the first argument, so that case is caught separately.
    return std::isnan(speed) ? Clip::minRate : std::max(speed, Clip::minRate);
}
} // namespace

QString rawValue(Clip::ClipKind kind)
{
    switch (kind) {
    case Clip::ClipKind::media:
        return QStringLiteral("media");
    case Clip::ClipKind::title:
        return QStringLiteral("title");
    case Clip::ClipKind::color:
        return QStringLiteral("color");
    }
    return {};
}

std::optional<Clip::ClipKind> clipKindFromRaw(const QString& raw)
{
    if (raw == u"media")
        return Clip::ClipKind::media;
    if (raw == u"title")
        return Clip::ClipKind::title;
    if (raw == u"color")
        return Clip::ClipKind::color;
    return std::nullopt;
}

void Clip::shiftKeys(double d)
{
    // Untouched values keep sharing their key lists with other copies of the clip.
    auto shift = [d](Keyframed& k) {
        if (!k.keys.isEmpty())
            k = k.shifted(d);
    };
    shift(transform.x);
    shift(transform.y);
    shift(transform.scale);
    shift(transform.rotation);
    shift(transform.opacity);
    shift(mask.cx);
    shift(mask.cy);
    shift(mask.w);
    shift(mask.h);
    shift(volume);
    for (EffectInstance& fx : effects) {
        shift(fx.mix);
        for (Keyframed& p : fx.params)
            shift(p);
    }
}

bool Clip::hasSpeedChange() const
{
    return std::abs(speed - 1) > 1e-9 || hasRamp();
}

QList<Clip::RateKnot> Clip::rateKnots() const
{
    const double v = effectiveSpeed(speed);
    // Keeps the two end knots at distinct times even for a clip of zero duration.
    const double len = std::max(duration, 1e-9);
    if (!hasRamp())
        return {RateKnot {0, v}, RateKnot {len, v}};
    QList<RateKnot> knots;
    const QList<SpeedPoint> points = SpeedRamps::normalized(*speedCurve);
    knots.reserve(points.size());
    for (const SpeedPoint& p : points) {
        // With speed 2 and duration 10, a normalized point (1, 3) becomes the knot at 10 s with
        // rate 6. The floor applies to the product, which can fall below minRate even when v does
        // not.
        const double r = p.s * v;
        knots.append(RateKnot {p.x * len, std::isnan(r) ? minRate : std::max(r, minRate)});
    }
    return knots;
}

double Clip::rate(double x, bool leftSide) const
{
    const QList<RateKnot> k = rateKnots();
    const RateKnot& first = k.front();
    const RateKnot& last = k.back();
    if (x < first.t || (x == first.t && leftSide))
        return first.r;
    if (x > last.t || (x == last.t && !leftSide))
        return last.r;
    for (qsizetype i = 0; i + 1 < k.size(); ++i) {
        const RateKnot& a = k[i];
        const RateKnot& b = k[i + 1];
        // A zero-width segment satisfies neither test. If rates 2 and 6 both sit at 5 s, leftSide
        // finds the segment ending there (2), otherwise the one starting there (6).
        const bool holds = leftSide ? (a.t < x && x <= b.t) : (a.t <= x && x < b.t);
        if (!holds)
            continue;
        if (b.t - a.t < 1e-12)
            return leftSide ? a.r : b.r;
        return a.r + (x - a.t) * (b.r - a.r) / (b.t - a.t);
    }
    return last.r; // x is not a number
}

double Clip::sourceTime(double x) const
{
    const QList<RateKnot> k = rateKnots();
    if (x <= 0)
        return x * k.front().r;
    double sum = 0;
    for (qsizetype i = 0; i + 1 < k.size(); ++i) {
        const RateKnot& a = k[i];
        const RateKnot& b = k[i + 1];
        const double len = b.t - a.t;
        if (!(len > 0))
            continue;
        if (x <= b.t) {
            // Area under a straight rate line: with rates 2 to 6 over 10 s, x = 5 gives 10 + 5 =
            // 15 source seconds.
            const double dx = x - a.t;
            return sum + a.r * dx + 0.5 * (b.r - a.r) / len * dx * dx;
        }
        sum += len * (a.r + b.r) / 2;
    }
    return sum + (x - k.back().t) * k.back().r;
}

double Clip::localTime(double y) const
{
    const QList<RateKnot> k = rateKnots();
    if (y <= 0)
        return y / k.front().r;
    double area = 0;
    for (qsizetype i = 0; i + 1 < k.size(); ++i) {
        const RateKnot& a = k[i];
        const RateKnot& b = k[i + 1];
        const double len = b.t - a.t;
        if (!(len > 0))
            continue;
        const double segment = len * (a.r + b.r) / 2;
        if (y <= area + segment) {
            const double d = y - area;
            const double slope = (b.r - a.r) / len;
            // The root below divides by the slope, so a flat segment needs the plain division.
            if (std::abs(slope) < 1e-12)
                return a.t + d / a.r;
            // Root of a.r·u + slope·u²/2 = d.
            double u = (std::sqrt(2 * slope * d + a.r * a.r) - a.r) / slope;
            // For rates 2 to 6 over 10 s and d = 15, the root is (4 - 2) / 0.4 = 5, which undoes
            // the example in sourceTime().
            u = std::isnan(u) ? 0 : std::clamp(u, 0.0, len);
            return a.t + u;
        }
        area += segment;
    }
    return k.back().t + (y - area) / k.back().r;
}

Clip Clip::slice(double a, double b) const
{
    Clip out = *this;
    out.inPoint = inPoint + sourceTime(a);
    out.start = start + a;
    out.duration = std::max(b - a, 1e-6);
    if (hasRamp()) {
        const double h = std::max(b - a, 1e-9);
        const double v = effectiveSpeed(speed);
        QList<SpeedPoint> curve;
        // Rates are divided by v because the copy keeps its speed and rateKnots() multiplies by it
        // again. Reading just after a and just before b leaves out the far side of a jump at
        // either cut.
        curve.append(SpeedPoint {0, rate(a, false) / v});
        for (const RateKnot& knot : rateKnots())
            if (a + 1e-9 < knot.t && knot.t < b - 1e-9)
                curve.append(SpeedPoint {(knot.t - a) / h, knot.r / v});
        curve.append(SpeedPoint {1, rate(b, true) / v});
        out.speedCurve = curve;
    }
    // Keys count from the clip's start, which has moved by a: a key at 7 s lands at 2 s after a
    // cut at 5 s.
    if (a != 0)
        out.shiftKeys(-a);
    return out;
}

std::optional<QString> Clip::speedBadge() const
{
    // U+25C0 with the text-presentation selector, so it never turns into a coloured emoji.
    const QString reversedMark = QStringLiteral("\u25C0\uFE0E");
    const QString times = QStringLiteral("\u00D7");
    // Smoothing comes first and shows the speed held in smoothFrom, not the clip's own.
    if (smoothFrom)
        return fmt(smoothFrom->speed) + times + QStringLiteral(" smooth");
    if (hasRamp())
        return reversedFrom ? QStringLiteral("ramp ") + reversedMark : QStringLiteral("ramp");
    if (std::abs(speed - 1) <= 1e-9) {
        if (reversedFrom)
            return reversedMark + QStringLiteral(" reversed");
        return std::nullopt;
    }
    return fmt(speed) + times + (reversedFrom ? QStringLiteral(" ") + reversedMark : QString());
}

QString Clip::fmt(double x)
{
    if (x >= 10)
        return QString::asprintf("%.0f", x);
    const double tenths = std::round(10 * x); // halves away from zero
    // The tolerance absorbs binary rounding. 1.25 gives 12.5 against 13, so it falls through to
    // two decimals.
    if (std::abs(10 * x - tenths) < 1e-6)
        return QString::asprintf("%g", tenths / 10);
    return QString::asprintf("%.2f", x);
}

double Clip::durationFor(double footage) const
{
    Clip unit = *this;
    // Over a duration of 1 the source time equals the mean rate, since ramp points scale with the
    // duration. A mean of 4 makes 40 s of footage last 10 s.
    unit.duration = 1;
    const double mean = unit.sourceTime(1);
    return footage / std::max(mean, 1e-9);
}

} // namespace tx
