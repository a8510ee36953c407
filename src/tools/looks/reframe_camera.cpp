/*
 * Turns the points to follow, sampled over a clip, into keyframed pan positions that keep the
 * subject in a frame of another shape. plan() converts samples to clip time and wanted offsets;
 * each axis then runs alone through a median filter, a simulated camera and a reduction to few
 * keys. Cuts go through the stages as sample indices, so that smoothing stops there and the camera
 * may jump. The samples must be in rising time order, since cuts and keys rely on it.
 */
#include "tools/looks/reframe_camera.h"

#include "platform/sys/same_instant.h"

#include <algorithm>
#include <cmath>

namespace tx::Reframe {

namespace {

// For an even count this is the higher of the middle two: 1, 4, 6, 9 gives 6. The list must not be
// empty.
double upperMedian(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Adds a key, or replaces the value and ease of the last one when it is at the same instant.
void add(Keyframed& k, double t, double v, bool smooth)
{
    // An earlier time also lands here, so key times keep rising. The last key keeps its own time.
    if (!k.keys.isEmpty() && t <= k.keys.last().t + kSameInstant) {
        k.keys.last().v = v;
        k.keys.last().smooth = smooth;
        return;
    }
    k.keys.append({t, v, smooth});
}

// Ramer-Douglas-Peucker thinning with the error measured in value only. It adds inner indices, so
// the caller puts a and b in itself. For 0, 0, 90, 90 at even times and tolerance 10, index 1 is
// kept first (off by 30), then index 2 (off by 45).
void rdp(const std::vector<double>& p, const std::vector<double>& tau, std::size_t a, std::size_t b,
    double tolerance, std::set<std::size_t>& kept)
{
    if (a + 1 >= b)
        return;
    const double span = std::max(tau[b] - tau[a], 0.0001);
    double worst = -1;
    std::size_t at = a + 1;
    for (std::size_t i = a + 1; i < b; ++i) {
        const double line = p[a] + (tau[i] - tau[a]) / span * (p[b] - p[a]);
        const double error = std::abs(p[i] - line);
        if (error > worst) {
            worst = error;
            at = i;
        }
    }
    if (worst > tolerance) {
        kept.insert(at);
        rdp(p, tau, a, at, tolerance, kept);
        rdp(p, tau, at, b, tolerance, kept);
    }
}

Keyframed axis(const std::vector<double>& wanted, const std::vector<std::size_t>& cuts,
    const std::map<std::size_t, double>& cutTimes, const std::vector<double>& tau, double side, double travel,
    double dt, const ReframeOptions::Follow::Tuning& tuning)
{
    // With less than one pixel of room the axis stays centred and has no keys.
    if (travel < 1)
        return Keyframed(0);
    const std::vector<double> m = medianBySegment(wanted, cuts, 2);
    // The tuning is relative to the frame side, so it scales with the output size; speed times dt
    // gives the longest step per sample.
    const Camera cam = camera(m, std::set<std::size_t>(cuts.begin(), cuts.end()), tuning.dead * side,
        tuning.gain, tuning.speed * side * dt, travel);
    return keys(cam, tau, cutTimes, 0.012 * side, tuning.dead * side * 0.5);
}

} // namespace

// Inner gaps are interpolated by index and the ends repeat the nearest value: none, 0.2, none,
// none, 0.8, none becomes 0.2, 0.2, 0.4, 0.6, 0.8, 0.8. With no values at all, each entry is the
// centre, 0.5.
std::vector<double> fillGaps(const std::vector<std::optional<double>>& values)
{
    std::vector<std::size_t> present;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i])
            present.push_back(i);
    if (present.empty())
        return std::vector<double>(values.size(), 0.5);
    std::vector<double> out(values.size());
    std::size_t next = 0; // index into present of the first present entry at or after i
    for (std::size_t i = 0; i < values.size(); ++i) {
        while (next < present.size() && present[next] < i)
            ++next;
        if (values[i])
            out[i] = *values[i];
        else if (next == 0)
            out[i] = *values[present.front()];
        else if (next == present.size())
            out[i] = *values[present.back()];
        else {
            const std::size_t i0 = present[next - 1], i1 = present[next];
            const double v0 = *values[i0], v1 = *values[i1];
            out[i] = v0 + double(i - i0) * (v1 - v0) / double(i1 - i0);
        }
    }
    return out;
}

// Cuts must rise and not exceed the number of values. Windows shrink at segment ends and never
// reach across a cut. With r = 2 the lone spike in 0, 0, 90, 0, 0 vanishes.
std::vector<double> medianBySegment(
    const std::vector<double>& values, const std::vector<std::size_t>& cuts, int r)
{
    std::vector<double> out = values;
    std::vector<std::size_t> bounds {0};
    bounds.insert(bounds.end(), cuts.begin(), cuts.end());
    bounds.push_back(values.size());
    for (std::size_t b = 0; b + 1 < bounds.size(); ++b) {
        const std::size_t s = bounds[b], e = bounds[b + 1];
        // A cut at 0 makes an empty segment, and one or two samples are too few to tell a spike,
        // so their values stay.
        if (e <= s || e - s <= 2)
            continue;
        for (std::size_t i = s; i < e; ++i) {
            // Signed arithmetic, because i - r would wrap around for the first samples.
            const std::size_t from = std::max<std::ptrdiff_t>(std::ptrdiff_t(s), std::ptrdiff_t(i) - r);
            const std::size_t to = std::min(e - 1, i + std::size_t(r));
            out[i] = upperMedian(std::vector<double>(
                values.begin() + std::ptrdiff_t(from), values.begin() + std::ptrdiff_t(to) + 1));
        }
    }
    return out;
}

Camera camera(const std::vector<double>& m, const std::set<std::size_t>& cuts, double dead, double gain,
    double maxStep, double limit)
{
    Camera cam;
    if (m.empty())
        return cam;
    // The start position of a shot is the median of up to four samples, so one stray sample does
    // not set it. upper_bound looks past i itself, so a shot that starts at i still has at least
    // one sample.
    const auto settle = [&](std::size_t i) {
        std::size_t end = std::min(m.size(), i + 4);
        const auto nextCut = cuts.upper_bound(i);
        if (nextCut != cuts.end())
            end = std::min(end, *nextCut);
        return upperMedian(
            std::vector<double>(m.begin() + std::ptrdiff_t(i), m.begin() + std::ptrdiff_t(end)));
    };
    double c = settle(0);
    bool moving = false;
    for (std::size_t i = 0; i < m.size(); ++i) {
        if (cuts.count(i)) {
            c = settle(i);
            moving = false;
        }
        // Moving starts beyond the dead zone but ends only within a quarter of it, which prevents
        // stop and go at the edge. With dead 40, gain 0.5, step 30 and a target of 100, the camera
        // goes 0, 30, 60, 80, 90, 95 and then rests.
        if (moving || std::abs(m[i] - c) > dead) {
            c += std::clamp((m[i] - c) * gain, -maxStep, maxStep);
            moving = std::abs(m[i] - c) >= 0.25 * dead;
        } else
            moving = false;
        c = std::clamp(c, -limit, limit);
        // Only the output is rounded; c keeps its fraction, so slow moves still add up.
        cam.pos.push_back(std::round(c));
        cam.moving.push_back(moving);
    }
    return cam;
}

Keyframed keys(const Camera& camera, const std::vector<double>& tau,
    const std::map<std::size_t, double>& cutTimes, double tolerance, double glideTolerance)
{
    const std::vector<double>& p = camera.pos;
    const std::size_t n = p.size();
    if (n == 0)
        return Keyframed(0);
    const auto [lo, hi] = std::minmax_element(p.begin(), p.end());
    Keyframed out(p[0]);
    // A path that hardly varies becomes a constant without keys.
    if (*hi - *lo < 0.5 * tolerance)
        return out;
    const auto isCut = [&cutTimes](std::size_t i) { return cutTimes.count(i) > 0; };
    add(out, tau[0], p[0], true);
    std::size_t g = 1;
    while (g < n) {
        if (isCut(g)) {
            if (std::abs(p[g] - p[g - 1]) >= 1) {
                const double c = cutTimes.at(g);
                // The old position is held until 1/60 before the cut, so the jump does not spread
                // over the sample gap: samples at 2.0 and 2.5 with a cut at 2.3 give keys at about
                // 2.283 and 2.3.
                add(out, std::max(tau[g - 1], c - 1.0 / 60), p[g - 1], false);
                add(out, c, p[g], true);
            }
            ++g;
            continue;
        }
        if (std::abs(p[g] - p[g - 1]) < 1) {
            ++g;
            continue;
        }
        // The move runs from the last resting sample h to e, the last sample in an unbroken row of
        // steps of at least 1, ending early at a cut.
        const std::size_t h = g - 1;
        std::size_t e = g;
        while (e + 1 < n && !isCut(e + 1) && std::abs(p[e + 1] - p[e]) >= 1)
            ++e;
        const double span = std::max(tau[e] - tau[h], 0.0001);
        double worst = 0;
        for (std::size_t i = h; i <= e; ++i) {
            const double r = (tau[i] - tau[h]) / span;
            // Smoothstep from h to e: for 0 to 100 in four equal steps it passes 15.6, 50 and
            // 84.4. A path of 0, 20, 50, 80, 100 is off by at most 4.4, so two eased keys can
            // replace it.
            const double glide = p[h] + (p[e] - p[h]) * r * r * (3 - 2 * r);
            worst = std::max(worst, std::abs(p[i] - glide));
        }
        if (worst <= std::max(tolerance, glideTolerance)) {
            add(out, tau[h], p[h], true);
            add(out, tau[e], p[e], true);
        } else {
            std::set<std::size_t> kept {h, e};
            rdp(p, tau, h, e, tolerance, kept);
            // Thinning measured straight lines, so the keys inside the move are not smooth; only
            // the last one is.
            for (const std::size_t i : kept)
                add(out, tau[i], p[i], i == e);
        }
        g = e + 1;
    }
    return out;
}

Plan plan(const std::vector<Sample>& samples, double inPoint, double speed, bool flipped, SizeD natural,
    SizeD frame, const ReframeOptions& options)
{
    const Fit fit = fitting(natural, frame, options.zoom);
    const double W = frame.width, H = frame.height;
    // Half of what the scaled picture overhangs the frame: 3413 wide over 1080 leaves 1166.5 to
    // either side. Panning further would uncover the edge.
    const double travelX = std::max((fit.scale * fit.fw - W) / 2, 0.0);
    const double travelY = std::max((fit.scale * fit.fh - H) / 2, 0.0);
    Plan out;
    out.scale = fit.scale;
    out.x = Keyframed(0);
    out.y = Keyframed(0);
    out.looked = int(samples.size());
    const std::size_t n = samples.size();
    for (const Sample& s : samples)
        if (s.point)
            ++out.found;
    // With nothing to follow, the result keeps the scale and stays centred.
    if (out.found == 0)
        return out;

    const double v = std::max(speed, 0.01);
    std::vector<double> tau(n);
    std::vector<std::size_t> cuts;
    std::map<std::size_t, double> cutTimes;
    std::vector<std::optional<double>> xs(n), ys(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Sample& s = samples[i];
        // Source time becomes clip time: a sample at 14 with in point 10 and speed 2 lands at 2.
        tau[i] = std::max(0.0, (s.t - inPoint) / v);
        if (s.cut) {
            cuts.push_back(i);
            cutTimes[i] = std::max(0.0, (*s.cut - inPoint) / v);
        }
        if (s.point) {
            xs[i] = flipped ? 1 - s.point->x : s.point->x;
            ys[i] = s.point->y;
        }
    }
    const std::vector<double> x = fillGaps(xs), y = fillGaps(ys);
    std::vector<double> a(n), b(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The pan is opposite to the point's offset: x = 0.7 on a 3413 wide picture gives -682.6,
        // which brings the point to the centre. For a head, y aims 8 % of the frame height off
        // centre.
        a[i] = std::clamp(-(x[i] - 0.5) * fit.scale * fit.fw, -travelX, travelX);
        const double h = samples[i].head ? 0.08 * H : 0;
        b[i] = std::clamp(h - (y[i] - 0.5) * fit.scale * fit.fh, -travelY, travelY);
    }
    // Mean sample spacing, floored at 0.05 so that the step limit in axis() does not shrink to
    // nothing; a single sample counts as 1.
    const double dt = n < 2 ? 1 : std::max((tau[n - 1] - tau[0]) / double(n - 1), 0.05);
    const ReframeOptions::Follow::Tuning tuning = options.follow.tuning();
    out.x = axis(a, cuts, cutTimes, tau, W, travelX, dt, tuning);
    out.y = axis(b, cuts, cutTimes, tau, H, travelY, dt, tuning);
    out.cuts = int(cuts.size());
    return out;
}

} // namespace tx::Reframe
