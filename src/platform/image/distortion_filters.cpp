// Distortion filters: warps of a circle about a centre (bump, pinch, twirl, vortex, hole, circle
// splash, torus lens), a glass lozenge between two points and a recursive tunnel. Positions and
// radii are in working pixels. Each maps an output point to the input point it shows; outside their
// circle (or capsule) the picture is unchanged, and a zero strength gives the input back. The
// output extent is the input's: callers clamp the input first when they want solid edges.
#include "platform/image/fast_math.h"
#include "platform/image/filter_registry.h"
#include "platform/image/warp_kernel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tx {

namespace {
// Values from documents are unchecked: radii bounded to keep regions of interest finite.
constexpr double kMaxRadius = 1e5;

struct Circle {
    double cx, cy, r;
};

Circle circle(const FilterParams& p)
{
    const ImageVector c = p.vector("inputCenter");
    return {c.x(), c.y(), bounded(p.number("inputRadius"), 0, kMaxRadius, 0)};
}

// Applies a point mapping over the input's extent; the input read for an output rectangle is that
// rectangle joined with the circleBox around the circle (every mapped point lies in one or the other).
// The mappings choose between their cases by selects rather than branches, so that a row of them
// vectorises; a case's value is computed (finite or not) wherever it is not chosen.
template <class Map> Image warpWithin(const Image& in, const ImageRect& reach, Map map)
{
    const auto k = WarpKernel::inlined([map](ImagePoint d, std::span<const ImageVector>) { return map(d); });
    const ImageRect grown = reach.insetBy(-2, -2);
    const Image out = k.apply(
        in.extent(), [grown](int, const ImageRect& r) { return r.united(grown); }, in);
    return out.isNull() ? in : out;
}

// The same for a mapping that leaves every point outside `moves` where it is: only the pixels
// inside it are mapped.
template <class Map> Image warpInside(const Image& in, const ImageRect& moves, Map map)
{
    const auto k = WarpKernel::inlinedWithin(
        moves, [map](ImagePoint d, std::span<const ImageVector>) { return map(d); });
    const ImageRect grown = moves.insetBy(-2, -2);
    const Image out = k.apply(
        in.extent(), [grown](int, const ImageRect& r) { return r.united(grown); }, in);
    return out.isNull() ? in : out;
}

ImageRect circleBox(const Circle& c, double extra = 0)
{
    return {c.cx - c.r - extra, c.cy - c.r - extra, 2 * (c.r + extra), 2 * (c.r + extra)};
}

// warpInside for a mapping that leaves every point outside the circle where it is: only the pixels
// on the circle's chord of each row are mapped.
template <class Map> Image warpInsideCircle(const Image& in, const Circle& c, Map map)
{
    const auto k = WarpKernel::inlinedWithinDisc(
        {c.cx, c.cy}, c.r, [map](ImagePoint d, std::span<const ImageVector>) { return map(d); });
    const ImageRect grown = circleBox(c, 2);
    const Image out = k.apply(
        in.extent(), [grown](int, const ImageRect& r) { return r.united(grown); }, in);
    return out.isNull() ? in : out;
}

// Inside the circle a point at relative distance t shows the input at t scaled by a radial factor.
template <class Radial> Image radialWarp(const Image& in, const Circle& c, Radial factor)
{
    if (c.r <= 0)
        return in;
    return warpInsideCircle(in, c, [c, factor](ImagePoint d) {
        const double dx = d.x - c.cx, dy = d.y - c.cy;
        const double t = std::sqrt(dx * dx + dy * dy) / c.r;
        const double k = factor(t);
        const bool inside = t < 1;
        return ImagePoint {inside ? c.cx + dx * k : d.x, inside ? c.cy + dy * k : d.y};
    });
}

// Positive scales magnify the middle (the picture swells), negative ones shrink it.
Image bump(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    const double s = bounded(p.number("inputScale"), -10, 10, 0);
    if (in.isNull() || s == 0)
        return in;
    return radialWarp(in, circle(p), [s](double t) {
        const double u = 1 - t * t;
        return std::max(0.0, 1 - s * u * u);
    });
}

// Pulls the picture toward the centre: the input at t^(1 / (1 + scale)).
Image pinch(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    const double s = bounded(p.number("inputScale"), 0, 2, 0);
    if (in.isNull() || s == 0)
        return in;
    const double e = 1 / (1 + s) - 1;
    const Circle c = circle(p);
    if (c.r <= 0)
        return in;
    // t^e taken as (t²)^(e / 2), t² = d² / r²: the same factor without a square root.
    const double r2 = c.r * c.r, inv = 1 / r2, half = e / 2;
    return warpInsideCircle(in, c, [c, r2, inv, half](ImagePoint d) {
        const double dx = d.x - c.cx, dy = d.y - c.cy, d2 = dx * dx + dy * dy;
        const double k = fastmath::pow(d2 * inv, half);
        const bool inside = d2 < r2;
        return ImagePoint {inside ? c.cx + dx * k : d.x, inside ? c.cy + dy * k : d.y};
    });
}

// Turns points inside the circle by angle × (1 − t)², radians, fading to none at the edge.
Image rotateWithin(const Image& in, const Circle& c, double angle)
{
    if (in.isNull() || angle == 0 || c.r <= 0)
        return in;
    return warpInsideCircle(in, c, [c, angle](ImagePoint d) {
        const double dx = d.x - c.cx, dy = d.y - c.cy;
        const double t = std::sqrt(dx * dx + dy * dy) / c.r;
        double sn, cs;
        fastmath::sincos(angle * (1 - t) * (1 - t), sn, cs);
        const bool inside = t < 1;
        return ImagePoint {inside ? c.cx + dx * cs - dy * sn : d.x, inside ? c.cy + dx * sn + dy * cs : d.y};
    });
}

Image twirl(const FilterParams& p)
{
    return rotateWithin(p.image("inputImage"), circle(p), bounded(p.number("inputAngle"), -1e4, 1e4, 0));
}

// The vortex angle is in degrees.
Image vortex(const FilterParams& p)
{
    return rotateWithin(p.image("inputImage"), circle(p),
        bounded(p.number("inputAngle"), -1e5, 1e5, 0) * 3.14159265358979323846 / 180);
}

// Outside the circle the picture is pushed outward (distance √(d² − r²)); inside it is empty.
Image hole(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    const Circle c = circle(p);
    if (in.isNull() || c.r <= 0)
        return in;
    const auto k = WarpKernel::inlined([c](ImagePoint d, std::span<const ImageVector>) {
        const double dx = d.x - c.cx, dy = d.y - c.cy, d2 = dx * dx + dy * dy;
        // √(d² − r²) / √d² under one root: a division and a square root a pixel instead of two roots.
        const double k = std::sqrt(1 - c.r * c.r / d2);
        // Inside, far outside any picture: transparent.
        const bool empty = d2 <= c.r * c.r;
        return ImagePoint {empty ? -1e9 : c.cx + dx * k, empty ? -1e9 : c.cy + dy * k};
    });
    const ImageRect around = circleBox(c, 2);
    const Image out = k.apply(
        in.extent(), [around](int, const ImageRect& r) { return r.united(around); }, in);
    return out.isNull() ? in : out;
}

// Inside the circle unchanged; outside, every point shows the circle's edge along its ray.
Image circleSplash(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    const Circle c = circle(p);
    if (in.isNull() || c.r <= 0)
        return in;
    return warpWithin(in, circleBox(c), [c](ImagePoint d) {
        const double dx = d.x - c.cx, dy = d.y - c.cy, dist = std::sqrt(dx * dx + dy * dy);
        const bool inside = dist <= c.r;
        return ImagePoint {inside ? d.x : c.cx + dx * c.r / dist, inside ? d.y : c.cy + dy * c.r / dist};
    });
}

// Magnification of a lens at relative depth h (0 at the edge, 1 in the middle), from the natural
// logarithm of its refraction: the input is read 1 / refraction^h as far from the lens's axis.
[[gnu::always_inline]] inline double lensFactor(double logRefraction, double h)
{
    return fastmath::exp(-h * logRefraction);
}

double logRefraction(double refraction)
{
    return std::log(std::max(refraction, 0.05));
}

// A ring of half-width `width` around the circle refracts like a lens across its section.
Image torusLens(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    const Circle c = circle(p);
    const double w = bounded(p.number("inputWidth"), 0, kMaxRadius, 0);
    const double refr = bounded(p.number("inputRefraction"), 0, 100, 1);
    if (in.isNull() || w <= 0 || refr == 1)
        return in;
    const double lr = logRefraction(refr);
    return warpInside(in, circleBox(c, w), [c, w, lr](ImagePoint d) {
        const double dx = d.x - c.cx, dy = d.y - c.cy, dist = std::sqrt(dx * dx + dy * dy);
        const double off = dist - c.r;
        const double h = 1 - (off / w) * (off / w);
        const double to = c.r + off * lensFactor(lr, h);
        const bool plain = std::abs(off) >= w || dist <= 0;
        return ImagePoint {plain ? d.x : c.cx + dx * to / dist, plain ? d.y : c.cy + dy * to / dist};
    });
}

// A capsule of this radius around the segment point0 → point1 refracts like a lens across it.
Image glassLozenge(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    const ImageVector a = p.vector("inputPoint0");
    const ImageVector b = p.vector("inputPoint1");
    const double r = bounded(p.number("inputRadius"), 0, kMaxRadius, 0);
    const double refr = bounded(p.number("inputRefraction"), 0, 100, 1);
    if (in.isNull() || r <= 0 || refr == 1)
        return in;
    const double ax = a.x(), ay = a.y(), bx = b.x(), by = b.y();
    const double ex = bx - ax, ey = by - ay, len2 = ex * ex + ey * ey;
    const ImageRect reach {
        std::min(ax, bx) - r, std::min(ay, by) - r, std::abs(ex) + 2 * r, std::abs(ey) + 2 * r};
    const double lr = logRefraction(refr);
    return warpInside(in, reach, [=](ImagePoint d) {
        const double u = len2 > 0 ? std::clamp(((d.x - ax) * ex + (d.y - ay) * ey) / len2, 0.0, 1.0) : 0.0;
        const double px = ax + u * ex, py = ay + u * ey;
        const double dx = d.x - px, dy = d.y - py, dist = std::sqrt(dx * dx + dy * dy);
        const double k = lensFactor(lr, 1 - (dist / r) * (dist / r));
        const bool outside = dist >= r;
        return ImagePoint {outside ? d.x : px + dx * k, outside ? d.y : py + dy * k};
    });
}

// A tunnel: the picture repeats inside the inset rectangle, and again inside that, without end.
// The zoom enlarges about the inset's centre and the rotation turns about it; a zoom by the ratio of
// the picture to its inset shows the same picture again.
Image droste(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return in;
    const ImageVector a = p.vector("inputInsetPoint0");
    const ImageVector b = p.vector("inputInsetPoint1");
    const double x0 = std::min(a.x(), b.x()), x1 = std::max(a.x(), b.x());
    const double y0 = std::min(a.y(), b.y()), y1 = std::max(a.y(), b.y());
    const double zoom = bounded(p.number("inputZoom"), 1e-3, 1e3, 1);
    const double rot = bounded(p.number("inputRotation"), -1e4, 1e4, 0);
    if (x1 - x0 <= 0 || y1 - y0 <= 0)
        return in;
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
    // The outer frame holds the inset as the inset holds the next level: twice over by default.
    const ImageRect e
        = in.extent().isInfinite() ? ImageRect {cx - 2 * hw, cy - 2 * hh, 4 * hw, 4 * hh} : in.extent();
    const double ratio = std::max(
        {(e.maxX() - cx) / hw, (cx - e.minX()) / hw, (e.maxY() - cy) / hh, (cy - e.minY()) / hh, 1.0001});
    const double ohw = hw * ratio, ohh = hh * ratio;
    const double cs = std::cos(rot), sn = std::sin(rot);
    const auto k = WarpKernel::inlined([=](ImagePoint d, std::span<const ImageVector>) {
        double ux = (d.x - cx) / zoom, uy = (d.y - cy) / zoom;
        const double rx = ux * cs + uy * sn, ry = -ux * sn + uy * cs;
        ux = rx;
        uy = ry;
        // Outside the outer frame: the level around this one; inside the inset: the level within.
        for (int i = 0; i < 64 && (std::abs(ux) > ohw || std::abs(uy) > ohh); ++i) {
            ux /= ratio;
            uy /= ratio;
        }
        for (int i = 0; i < 64 && std::abs(ux) < hw && std::abs(uy) < hh && (ux != 0 || uy != 0); ++i) {
            ux *= ratio;
            uy *= ratio;
        }
        return ImagePoint {cx + ux, cy + uy};
    });
    const Image out = k.apply(
        in.extent().isInfinite() ? e : in.extent(), [e](int, const ImageRect&) { return e; }, in);
    return out.isNull() ? in : out;
}
} // namespace

void addDistortionFilters(std::vector<FilterEntry>& t)
{
    t.push_back({"CIBumpDistortion", bump});
    t.push_back({"CIPinchDistortion", pinch});
    t.push_back({"CITwirlDistortion", twirl});
    t.push_back({"CIVortexDistortion", vortex});
    t.push_back({"CIHoleDistortion", hole});
    t.push_back({"CICircleSplashDistortion", circleSplash});
    t.push_back({"CITorusLensDistortion", torusLens});
    t.push_back({"CIGlassLozenge", glassLozenge});
    t.push_back({"CIDroste", droste});
}

} // namespace tx
