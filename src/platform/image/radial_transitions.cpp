// The transitions that spread from a centre: a ripple's ring running outward and a swirl of arms
// turning about it. Both decide each pixel by where it lies in their pattern, worked out a run of a
// row at a time, and read only the picture that pixel shows.
#include "platform/image/cpu_pick.h"
#include "platform/image/fast_math.h"
#include "platform/image/general_kernel.h"
#include "platform/image/transition_support.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace tx::transition {

namespace {
struct RippleRing {
    double cx, cy, radius, width;
};

// The ring's phase of n pixels from (x, y) on, their distance from the centre and the sine and
// cosine of π × phase. Built for AVX2 too.
[[gnu::always_inline]] inline void rippleRow(
    const RippleRing& r, int x, int y, int n, double* ph, double* dist, double* sn, double* cs)
{
    const double dy = y + 0.5 - r.cy;
    for (int i = 0; i < n; ++i) {
        const double dx = x + i + 0.5 - r.cx;
        dist[i] = std::sqrt(dx * dx + dy * dy);
        ph[i] = (r.radius - dist[i]) / r.width;
        fastmath::sincos(kPi * ph[i], sn[i], cs[i]);
    }
}

// The distance from the centre and the ring's phase of n pixels from (x, y) on; then the sine and
// cosine of π × phase, for the ring's pixels only. Both built for AVX2 too.
[[gnu::always_inline]] inline void ripplePhases(
    const RippleRing& r, int x, int y, int n, double* ph, double* dist)
{
    const double dy = y + 0.5 - r.cy;
    for (int i = 0; i < n; ++i) {
        const double dx = x + i + 0.5 - r.cx;
        dist[i] = std::sqrt(dx * dx + dy * dy);
        ph[i] = (r.radius - dist[i]) / r.width;
    }
}
[[gnu::always_inline]] inline void rippleTurns(const double* ph, int n, double* sn, double* cs)
{
    for (int i = 0; i < n; ++i)
        fastmath::sincos(kPi * ph[i], sn[i], cs[i]);
}

// Which side of the ring a phase lies on: 0 outside it (0 or below), 2 inside it (1 or above), 1 on it.
inline int rippleSide(double ph)
{
    return ph >= 1 ? 2 : ph <= 0 ? 0 : 1;
}

// A row's runs of one side each: [at[j], at[j + 1]) on side sides[j], j < count.
struct RippleRuns {
    int at[7], side[6], count = 0;

    void add(int from, int to, int s)
    {
        if (to <= from)
            return;
        if (count > 0 && side[count - 1] == s) {
            at[count] = to;
            return;
        }
        at[count] = from;
        side[count] = s;
        at[++count] = to;
    }
};

// The runs of the k phases ph of pixels whose centres lie left of the ring's centre before `mid`
// and right of it from there on. Along a row the distance from the centre falls up to the pixel
// nearest the centre and then rises, so the side rises and then falls: found by bisection rather
// than pixel by pixel. Not numbers break that order: then pixel by pixel.
RippleRuns rippleRuns(const double* ph, int k, int mid, bool ordered)
{
    RippleRuns runs;
    if (!ordered) {
        for (int i = 0; i < k; ++i)
            runs.add(i, i + 1, rippleSide(ph[i]));
        return runs;
    }
    const auto firstLeft = [&](int s) {
        return int(std::partition_point(ph, ph + mid, [s](double v) { return rippleSide(v) < s; }) - ph);
    };
    const auto firstRight = [&](int s) {
        return int(std::partition_point(ph + mid, ph + k, [s](double v) { return rippleSide(v) >= s; }) - ph);
    };
    const int l1 = firstLeft(1), l2 = firstLeft(2), r2 = firstRight(2), r1 = firstRight(1);
    runs.add(0, l1, 0);
    runs.add(l1, l2, 1);
    runs.add(l2, mid, 2);
    runs.add(mid, r2, 2);
    runs.add(r2, r1, 1);
    runs.add(r1, k, 0);
    return runs;
}

// A ring `width` wide runs out from the centre: inside it the target, outside the outgoing
// picture; across the ring the outgoing picture is displaced radially by up to `scale` pixels,
// mixed into the target and lit by the shading image (read along its middle row by the ring's
// slope; a mid-grey shading leaves the light unchanged).
Image rippleTransition(const FilterParams& p)
{
    const std::optional<Inputs> in = inputsOf(p);
    if (!in)
        return {};
    if (const auto e = endpoint(*in))
        return *e;
    const ImageRect r = layoutRect(p, *in, true);
    const ImageVector c = p.vector("inputCenter");
    const double cx = c.x(), cy = c.y();
    const double width = std::max(p.number("inputWidth"), 1.0);
    const double scale = p.number("inputScale");
    double far = 0;
    for (const auto& [x, y] : {std::pair {r.minX(), r.minY()}, std::pair {r.maxX(), r.minY()},
             std::pair {r.minX(), r.maxY()}, std::pair {r.maxX(), r.maxY()}})
        far = std::max(far, std::hypot(x - cx, y - cy));
    const double radius = in->t * (far + width);
    Image shade = p.image("inputShadingImage");
    const ImageRect se = shade.isNull() ? ImageRect::null() : shade.extent();
    const bool shaded = !se.isEmpty() && !se.isInfinite();
    std::vector<Image> inputs {in->a, in->b};
    if (shaded)
        inputs.push_back(shade);
    // One pass: the ring's phase (0 at its outer edge, 1 at its inner one; outside it below 0 or
    // above 1) decides each pixel; only ring pixels read the displaced outgoing picture and the
    // shading, which is read wherever the ring lies, not only over the shading image's own extent.
    const ImageRect aExtent = in->a.extent();
    // The ring's light from the shading's middle row, at the cosine of π × phase.
    const auto lightAt = [=](const KernelSampler& shading, double cs) {
        return 2 * shading.sample(se.minX() + se.width * (0.5 + 0.49 * cs), se.midY()).g;
    };
    // The outgoing picture's moved pixel faded into the target's (four values) by the phase, lit.
    const auto ringMix = [](const Pixel& moved, const float* target, double ph, float light) {
        const float w = float(ph), v = float(1 - ph);
        return Pixel {(moved.r * v + target[0] * w) * light, (moved.g * v + target[1] * w) * light,
            (moved.b * v + target[2] * w) * light, moved.a * v + target[3] * w};
    };
    // A pixel on the ring, from its phase and the sine and cosine of π × phase.
    const auto ring = [=](std::span<const KernelSampler> px, int ix, int iy, double dist, double ph,
                          double sn, double cs) {
        const double x = ix + 0.5, y = iy + 0.5;
        Pixel moved {};
        if (aExtent.contains(x, y)) {
            const double k = dist > 0 ? (dist - scale * sn) / dist : 1;
            moved = px[0].sample(cx + (x - cx) * k, cy + (y - cy) * k);
        }
        Pixel target;
        copyPixel(px[1], ix, iy, &target.r);
        return ringMix(moved, &target.r, ph, shaded ? lightAt(px[2], cs) : 1);
    };
    const auto pixel = [=](std::span<const KernelSampler> px, ImagePoint d, std::span<const ImageVector>) {
        const double dist = std::hypot(d.x - cx, d.y - cy);
        const double ph = (radius - dist) / width;
        if (ph >= 1)
            return px[1].sample(d.x, d.y);
        if (ph <= 0)
            return px[0].sample(d.x, d.y);
        return ring(
            px, int(std::floor(d.x)), int(std::floor(d.y)), dist, ph, std::sin(kPi * ph), std::cos(kPi * ph));
    };
    // A row: the phases first, in a loop that vectorises, then each pixel chosen.
    const RippleRing rr {cx, cy, radius, width};
    const auto rows = [=](std::span<const KernelSampler> px, float* o, int n, int x, int y,
                          std::span<const ImageVector>) {
        double ph[kRowRun], dist[kRowRun], sn[kRowRun], cs[kRowRun];
        for (int i0 = 0; i0 < n; i0 += kRowRun) {
            const int k = std::min(kRowRun, n - i0);
            picked<rippleRow>(rr, x + i0, y, k, ph, dist, sn, cs);
            // Runs inside the ring's inner edge show the target, runs outside its outer edge the
            // outgoing picture, both unmoved: copied whole.
            for (int i = 0; i < k;) {
                const int px0 = x + i0 + i;
                const int side = ph[i] >= 1 ? 1 : ph[i] <= 0 ? 0 : -1;
                if (side < 0) {
                    GeneralKernel::store(ring(px, px0, y, dist[i], ph[i], sn[i], cs[i]), o);
                    o += 4;
                    ++i;
                    continue;
                }
                int j = i + 1;
                while (j < k && (side == 1 ? ph[j] >= 1 : ph[j] <= 0))
                    ++j;
                px[std::size_t(side)].sampleShiftedRow(px0, y, 0, 0, j - i, o);
                o += std::ptrdiff_t(j - i) * 4;
                i = j;
            }
        }
    };
#if defined(__x86_64__)
    const auto ab = transitionBytes(in->a), bb = transitionBytes(in->b);
    if (ab && bb) {
        // The same rows straight from the bytes of both pictures; the shading (read along its
        // middle row only) through a sampler.
        const ImageRect shadeRow = shaded ? ImageRect {se.minX(), se.midY() - 1, se.width, 2} : ImageRect {};
        std::vector<std::pair<Image, ImageRect>> others;
        if (shaded)
            others.emplace_back(shade, shadeRow);
        const bool ordered
            = std::isfinite(cx) && std::isfinite(cy) && std::isfinite(radius) && std::isfinite(width);
        const auto fromBytes
            = [=, a = *ab, b = *bb](std::span<const KernelSampler> sh, float* o, int n, int x, int y) {
                  double ph[kRowRun], dist[kRowRun], sn[kRowRun], cs[kRowRun], sx[kRowRun], sy[kRowRun];
                  float target[4 * kRowRun];
                  for (int i0 = 0; i0 < n; i0 += kRowRun) {
                      const int k = std::min(kRowRun, n - i0);
                      picked<ripplePhases>(rr, x + i0, y, k, ph, dist);
                      // Pixels from `mid` on have their centres right of the ring's centre.
                      const double left = cx - (x + i0) - 0.5;
                      const int mid = !(left > 0) ? 0 : left >= k ? k : int(std::ceil(left));
                      const RippleRuns runs = rippleRuns(ph, k, mid, ordered);
                      for (int r = 0; r < runs.count; ++r) {
                          const int i = runs.at[r], j = runs.at[r + 1];
                          const int x0 = x + i0 + i, m = j - i;
                          if (runs.side[r] != 1) {
                              (runs.side[r] == 2 ? b : a).read(x0, y, m, o);
                              o += std::ptrdiff_t(m) * 4;
                              continue;
                          }
                          picked<rippleTurns>(ph + i, m, sn + i, cs + i);
                          // The ring: the outgoing picture displaced radially, mixed into the target, lit.
                          const double py = y + 0.5;
                          for (int q = 0; q < m; ++q) {
                              const double d = dist[i + q], kq = d > 0 ? (d - scale * sn[i + q]) / d : 1;
                              sx[q] = cx + (x0 + q + 0.5 - cx) * kq;
                              sy[q] = cy + (py - cy) * kq;
                          }
                          a.sample(sx, sy, m, o);
                          b.read(x0, y, m, target);
                          for (int q = 0; q < m; ++q, o += 4) {
                              Pixel moved {o[0], o[1], o[2], o[3]};
                              if (!aExtent.contains(x0 + q + 0.5, py))
                                  moved = Pixel {};
                              const Pixel mixed = ringMix(moved, target + std::ptrdiff_t(q) * 4, ph[i + q],
                                  shaded ? lightAt(sh[0], cs[i + q]) : 1);
                              GeneralKernel::store(mixed, o);
                          }
                      }
                  }
              };
        return Image(std::make_shared<TransitionBytesNode>(
            in->extent, std::vector<Image> {in->a, in->b}, others, fromBytes));
    }
#endif
    const double grow = std::min(std::abs(scale), 1e5) + 2;
    return GeneralKernel(pixel, rows)
        .apply(
            in->extent,
            [grow, se](int i, const ImageRect& r) {
                return i == 0 ? r.insetBy(-grow, -grow) : i == 1 ? r : se;
            },
            inputs);
}

struct ModSwirl {
    double cx, cy, radius, angle;
};

// The swirl's value v (0…1) and the distance from the centre of n pixels from (x, y) on. Built for
// AVX2 too.
[[gnu::always_inline]] inline void modRow(const ModSwirl& m, int x, int y, int n, double* v, double* dist)
{
    constexpr double kTurn = 2 * kPi;
    const double dy = y + 0.5 - m.cy;
    for (int i = 0; i < n; ++i) {
        const double dx = x + i + 0.5 - m.cx;
        const double d = std::sqrt(dx * dx + dy * dy);
        const double w = d / m.radius + 2 * ((fastmath::atan2(dy, dx) + m.angle) / kTurn);
        v[i] = w - std::floor(w);
        dist[i] = d;
    }
}

// atan2(y, x) in floats, within some 1e-7 of the angle: the reductions of fastmath::atan2 and a
// shorter series. Divisions by values that cannot be 0, so that a loop of it vectorises.
[[gnu::always_inline]] inline float atan2Float(float y, float x)
{
    constexpr float kTanEighth = 0.41421356f, kTanSixteenth = 0.19891237f;
    const float ax = std::abs(x), ay = std::abs(y);
    const float hi = std::max(ax, ay), lo = std::min(ax, ay);
    const float a = lo / (hi > 0 ? hi : 1.0f); // in [0, 1]
    const bool upper = a > kTanEighth;
    const float b = upper ? (a - 1) / (a + 1) : a;
    const float ab = std::abs(b);
    const bool middle = ab > kTanSixteenth;
    const float z = middle ? (ab - kTanEighth) / (1 + ab * kTanEighth) : ab;
    const float w = z * z;
    const float tz = z * (1 + w * (-1.0f / 3 + w * (1.0f / 5 + w * (-1.0f / 7 + w * (1.0f / 9)))));
    const float tb = (middle ? float(kPi / 8) + tz : tz) * (b < 0 ? -1.0f : 1.0f);
    float r = upper ? float(kPi / 4) + tb : tb;
    r = ay > ax ? float(kPi / 2) - r : r;
    r = x < 0 ? float(kPi) - r : r;
    return y < 0 ? -r : r;
}

// Which of n pixels from (x, y) on show the target (0) and which the outgoing picture unmoved (1),
// told in floats where they lie clear of the pattern's edges by far more than the floats' error;
// 3 for the others (near an edge, or pushed), whose exact values modRow works out. Built for AVX2
// too.
[[gnu::always_inline]] inline void modKinds(
    const ModSwirl& m, double t, double band, int x, int y, int n, int* kind)
{
    const float dy = float(y + 0.5 - m.cy);
    const float perRadius = float(1 / m.radius), perHalfTurn = float(1 / kPi), angle = float(m.angle);
    const float from = float(t), to = float(t + band);
    for (int i = 0; i < n; ++i) {
        const float dx = float(x + i + 0.5 - m.cx);
        const float d = std::sqrt(dx * dx + dy * dy);
        const float w = d * perRadius + (atan2Float(dy, dx) + angle) * perHalfTurn;
        const float v = w - std::floor(w);
        const float margin = 1e-4f + 1e-5f * std::abs(w);
        const bool clear = v > margin && v < 1 - margin;
        const bool target = v<from - margin, unmoved = v> to + margin;
        kind[i] = clear && target ? 0 : clear && unmoved ? 1 : 3;
    }
}

// A swirl of arms about the centre: a point belongs to the target once the time passes its value
// in the pattern (a spiral whose arms are `radius` apart, turned by the angle). Just ahead of the
// edge the outgoing picture is pushed outward, by up to compression / 30 pixels mid-way.
Image modTransition(const FilterParams& p)
{
    const std::optional<Inputs> in = inputsOf(p);
    if (!in)
        return {};
    if (const auto e = endpoint(*in))
        return *e;
    const ImageVector c = p.vector("inputCenter");
    const double cx = c.x(), cy = c.y(), t = in->t;
    const double radius = std::max(std::abs(p.number("inputRadius")), 1.0);
    const double angle = p.number("inputAngle");
    const double push = p.number("inputCompression") / 30 * std::sin(kPi * t);
    constexpr double band = 0.08;
    // One pass: the pattern's value decides each pixel once; only pixels still showing the outgoing
    // picture read it, those just ahead of the edge displaced toward the centre.
    const ImageRect aExtent = in->a.extent();
    const auto pixel = [=](std::span<const KernelSampler> px, ImagePoint d, std::span<const ImageVector>) {
        const double dx = d.x - cx, dy = d.y - cy;
        const double dist = std::hypot(dx, dy);
        double v = dist / radius + 2 * ((std::atan2(dy, dx) + angle) / (2 * kPi));
        v -= std::floor(v);
        if (v < t)
            return px[1].sample(d.x, d.y);
        if (!aExtent.contains(d.x, d.y))
            return Pixel {};
        const double ahead = v - t;
        if (ahead >= band || dist <= 0)
            return px[0].sample(d.x, d.y);
        const double k = (dist - push * (1 - ahead / band)) / dist;
        return px[0].sample(cx + dx * k, cy + dy * k);
    };
    // A row: the pattern's values first, in a loop that vectorises, then each pixel chosen.
    const ModSwirl m {cx, cy, radius, angle};
    const auto rows = [=](std::span<const KernelSampler> px, float* o, int n, int x, int y,
                          std::span<const ImageVector>) {
        double v[kRowRun], dist[kRowRun];
        for (int i0 = 0; i0 < n; i0 += kRowRun) {
            const int k = std::min(kRowRun, n - i0);
            picked<modRow>(m, x + i0, y, k, v, dist);
            for (int i = 0; i < k; ++i, o += 4) {
                const int px0 = x + i0 + i;
                if (v[i] < t) {
                    // A run of the target, unmoved: copied whole.
                    int j = i + 1;
                    while (j < k && v[j] < t)
                        ++j;
                    px[1].sampleShiftedRow(px0, y, 0, 0, j - i, o);
                    o += std::ptrdiff_t(j - i - 1) * 4;
                    i = j - 1;
                    continue;
                }
                const double ahead = v[i] - t, dx = px0 + 0.5 - cx, dy = y + 0.5 - cy;
                if (!aExtent.contains(px0 + 0.5, y + 0.5))
                    std::fill(o, o + 4, 0.0f);
                else if (ahead >= band || dist[i] <= 0)
                    copyPixel(px[0], px0, y, o);
                else {
                    const double s = (dist[i] - push * (1 - ahead / band)) / dist[i];
                    GeneralKernel::store(px[0].sample(cx + dx * s, cy + dy * s), o);
                }
            }
        }
    };
#if defined(__x86_64__)
    const auto ab = transitionBytes(in->a), bb = transitionBytes(in->b);
    if (ab && bb) {
        // The same rows straight from the bytes of both pictures: each pixel converts only the
        // picture it shows. Runs of the target, of the outgoing picture unmoved and of it pushed.
        const auto fromBytes = [=, a = *ab, b = *bb](
                                   std::span<const KernelSampler>, float* o, int n, int x, int y) {
            double v[kRowRun], dist[kRowRun], sx[kRowRun], sy[kRowRun];
            int kind[kRowRun];
            const double py = y + 0.5, dy = py - cy;
            for (int i0 = 0; i0 < n; i0 += kRowRun) {
                const int k = std::min(kRowRun, n - i0);
                picked<modKinds>(m, t, band, x + i0, y, k, kind);
                // The pixels floats cannot tell, from the exact values: 0, 1 or 2 (pushed).
                for (int i = 0; i < k;) {
                    int j = i + 1;
                    while (j < k && (kind[j] == 3) == (kind[i] == 3))
                        ++j;
                    if (kind[i] == 3) {
                        picked<modRow>(m, x + i0 + i, y, j - i, v + i, dist + i);
                        for (int q = i; q < j; ++q)
                            kind[q] = v[q] < t ? 0 : v[q] - t >= band || dist[q] <= 0 ? 1 : 2;
                    }
                    i = j;
                }
                for (int i = 0; i < k;) {
                    int j = i + 1;
                    while (j < k && kind[j] == kind[i])
                        ++j;
                    const int x0 = x + i0 + i, len = j - i;
                    if (kind[i] == 0) {
                        b.read(x0, y, len, o);
                    } else {
                        if (kind[i] == 1) {
                            a.read(x0, y, len, o);
                        } else {
                            for (int q = 0; q < len; ++q) {
                                const double d = dist[i + q], dx = x0 + q + 0.5 - cx;
                                const double s = (d - push * (1 - (v[i + q] - t) / band)) / d;
                                sx[q] = cx + dx * s;
                                sy[q] = cy + dy * s;
                            }
                            a.sample(sx, sy, len, o);
                        }
                        // Transparent where the pixel lies outside the outgoing picture.
                        if (!aExtent.contains(x0 + 0.5, py) || !aExtent.contains(x0 + len - 0.5, py))
                            for (int q = 0; q < len; ++q)
                                if (!aExtent.contains(x0 + q + 0.5, py))
                                    std::fill(o + std::ptrdiff_t(q) * 4, o + std::ptrdiff_t(q) * 4 + 4, 0.0f);
                    }
                    o += std::ptrdiff_t(len) * 4;
                    i = j;
                }
            }
        };
        return Image(std::make_shared<TransitionBytesNode>(in->extent, std::vector<Image> {in->a, in->b},
            std::vector<std::pair<Image, ImageRect>> {}, fromBytes));
    }
#endif
    const double grow = std::min(std::abs(push), 1e5) + 2;
    return GeneralKernel(pixel, rows)
        .apply(in->extent, [grow](int i, const ImageRect& r) { return i == 0 ? r.insetBy(-grow, -grow) : r; },
            {in->a, in->b});
}
} // namespace

void addRadialTransitions(std::vector<FilterEntry>& t)
{
    t.push_back({"CIRippleTransition", rippleTransition});
    t.push_back({"CIModTransition", modTransition});
}

} // namespace tx::transition
