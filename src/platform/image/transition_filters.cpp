// Transition filters: "inputImage" (the outgoing picture) turns into "inputTargetImage" as
// "inputTime" runs from 0 to 1. Time 0 (or below, or not a number) gives the outgoing picture and
// time 1 (or above) the target, both exactly; between them each filter draws its own movement.
// Positions, widths and radii are working pixels; angles radians. The output covers the union of
// both pictures; the geometry follows "inputExtent" where the filter has one, else that union.
#include "platform/image/bgra_node.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/fast_math.h"
#include "platform/image/filter_registry.h"
#include "platform/image/general_kernel.h"
#include "platform/image/image_node.h"
#include "platform/image/image_nodes.h"
#include "platform/image/pixel4.h"
#include "platform/image/transition_support.h"
#include "platform/image/warp_sampler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace tx {

namespace {
using namespace transition;

// A per-pixel node over the inputs' pixels at the same place: f(px, x, y, out) with px[i] the
// premultiplied pixel of input i and (x, y) the pixel centre.
template <class F> Image perPixel(const ImageRect& extent, const std::vector<Image>& inputs, F f)
{
    std::vector<NodePtr> nodes;
    for (const Image& i : inputs)
        nodes.push_back(i.node());
    const std::size_t count = inputs.size();
    return Image(std::make_shared<PointNode>(
        extent, std::move(nodes), [f, count](const float* const* rows, float* o, int n, int x, int y) {
            std::array<const float*, 4> px {};
            const double py = y + 0.5;
            for (int i = 0; i < n; ++i, o += 4) {
                for (std::size_t k = 0; k < count; ++k)
                    px[k] = rows[k] + 4 * std::ptrdiff_t(i);
                f(px, x + i + 0.5, py, o);
            }
        }));
}

inline void copy(const float* s, float* o)
{
    o[0] = s[0];
    o[1] = s[1];
    o[2] = s[2];
    o[3] = s[3];
}

inline void mix(const float* a, const float* b, double k, float* o)
{
    const float w = float(k), v = float(1 - k);
    for (int c = 0; c < 4; ++c)
        o[c] = a[c] * v + b[c] * w;
}

// 0…1 from a bar's index: a fixed scatter so that neighbouring bars start at unrelated times.
double scatter(double i)
{
    const double v = i * 0.6180339887498949;
    return v - std::floor(v);
}

struct Bars {
    WipeSweep sw;
    double width, stagger, t;
};

// n pixels of the bars from (x, y) on, from the outgoing picture a and the target b: which side
// each pixel shows first, in a loop that vectorises, then the pixels. Built for AVX2 too.
[[gnu::always_inline]] inline void barsRow(
    const Bars& b, const float* a, const float* target, float* o, int n, int x, int y)
{
    constexpr int kBlock = 64;
    int shown[kBlock];
    const double py = y + 0.5;
    for (int j0 = 0; j0 < n; j0 += kBlock) {
        const int k = std::min(kBlock, n - j0);
        for (int j = 0; j < k; ++j) {
            const double px = x + j0 + j + 0.5;
            // Across the bars: the coordinate perpendicular to the direction of travel.
            const double across = -px * b.sw.dy + py * b.sw.dx;
            const double delay = b.stagger * scatter(std::floor(across / b.width));
            const double local = std::min(std::max((b.t - delay) / (1 - b.stagger), 0.0), 1.0);
            shown[j] = b.sw.at(px, py) < local * b.sw.length ? -1 : 0;
        }
        const std::ptrdiff_t at = std::ptrdiff_t(j0) * 4;
        for (int j = 0; j < k; ++j) {
            const Pixel4Mask on = Pixel4Mask {} + shown[j];
            storePixel(o + at + 4 * j, on ? loadPixel(target + at + 4 * j) : loadPixel(a + at + 4 * j));
        }
    }
}

// Bars across the direction of travel, each swiping the target in along the angle with its own
// start: a bar offset of 10 px spreads the starts over 30 % of the time.
Image barsSwipe(const FilterParams& p)
{
    const std::optional<Inputs> in = inputsOf(p);
    if (!in)
        return {};
    if (const auto e = endpoint(*in))
        return *e;
    const double width = std::max(p.number("inputWidth"), 1.0);
    const double stagger = std::clamp(0.03 * p.number("inputBarOffset"), 0.0, 0.9);
    const WipeSweep sw(layoutRect(p, *in, false), p.number("inputAngle"));
    const Bars bars {sw, width, stagger, in->t};
    return Image(std::make_shared<PointNode>(in->extent, std::vector<NodePtr> {in->a.node(), in->b.node()},
        [bars](const float* const* rows, float* o, int n, int x, int y) {
            picked<barsRow>(bars, rows[0], rows[1], o, n, x, y);
        }));
}

// A bar of light `width` wide scans along the angle; behind it the target, ahead the outgoing
// picture, inside it a mix of the two lit by the colour at the opacity's strength.
Image copyMachine(const FilterParams& p)
{
    const std::optional<Inputs> in = inputsOf(p);
    if (!in)
        return {};
    if (const auto e = endpoint(*in))
        return *e;
    const double width = std::max(p.number("inputWidth"), 1.0);
    const double opacity = p.number("inputOpacity");
    const ImageColor tint = p.color("inputColor");
    const WipeSweep sw(layoutRect(p, *in, true), p.number("inputAngle"));
    const double edge = in->t * (sw.length + width);
    return perPixel(in->extent, {in->a, in->b}, [=](const auto& px, double x, double y, float* o) {
        const double s = sw.at(x, y);
        if (s <= edge - width)
            return copy(px[1], o);
        if (s >= edge)
            return copy(px[0], o);
        const double k = (edge - s) / width; // 0 at the bar's leading edge, 1 at its trailing one
        mix(px[0], px[1], k, o);
        const float glow = float(opacity * 0.5 * std::sin(kPi * k)) * o[3];
        o[0] += float(tint.r) * glow;
        o[1] += float(tint.g) * glow;
        o[2] += float(tint.b) * glow;
    });
}

// The page lifts from the corner the angle points to and rolls back over a cylinder of `radius`
// whose axis crosses the layout from that corner to the opposite one. Rolled-over parts show the
// backside image (a little lighter), the part on the cylinder's front is darkened by its slope,
// the uncovered part shows the target.
// The page curl's geometry along its direction: the page rolls up from its far end about an axis
// that moves from the far end (t = 0) past the near one; the roll's radius is `radius`.
struct PageCurl {
    WipeSweep sw;
    double radius, len, axis;
    ImageRect aExtent, backExtent;
    // Which picture a pixel shows: the target, the flat page, the front of the roll or its back.
    enum Side : unsigned char { Target, Flat, Roll, Back };

    // The backside: washed toward white by a fifth.
    static void wash(Pixel& o)
    {
        o.r += (o.a - o.r) * 0.2f;
        o.g += (o.a - o.g) * 0.2f;
        o.b += (o.a - o.b) * 0.2f;
    }
    // The front of the roll darkens toward its top (s > axis).
    void shade(Pixel& o, double s) const
    {
        const float light = float(0.65 + 0.35 * std::sqrt(std::max(0.0, 1 - (s - axis) / radius)));
        o.r *= light;
        o.g *= light;
        o.b *= light;
    }

    // Where on the flat page (distance along the direction) the front and back of the roll at s
    // come from; a value beyond the page means none.
    double front(double s) const
    {
        return s < axis ? s : axis + radius * std::asin(std::min((s - axis) / radius, 1.0));
    }
    double rear(double s) const
    {
        return s < axis ? axis + kPi * radius + (axis - s)
                        : axis + radius * (kPi - std::asin(std::min((s - axis) / radius, 1.0)));
    }

    // One pass: the place along the direction decides each pixel, which then reads one picture
    // only (the front and back of the roll are the pictures moved along the direction).
    Pixel pixel(std::span<const KernelSampler> px, ImagePoint d) const
    {
        const double s = sw.at(d.x, d.y);
        if (s > axis + radius)
            return px[2].sample(d.x, d.y);
        if (const double from = rear(s); from < len) {
            if (!backExtent.contains(d.x, d.y))
                return Pixel {};
            Pixel o = px[1].sample(d.x + sw.dx * (from - s), d.y + sw.dy * (from - s));
            wash(o);
            return o;
        }
        const double from = front(s);
        if (from >= len)
            return px[2].sample(d.x, d.y);
        if (!aExtent.contains(d.x, d.y))
            return Pixel {};
        Pixel o = px[0].sample(d.x + sw.dx * (from - s), d.y + sw.dy * (from - s));
        if (s > axis)
            shade(o, s);
        return o;
    }

    // The side of each of k pixels from (x, y), where each lies along the direction and how far
    // its picture moves; the roll's arcsine only where it lies on the roll. The place along the
    // direction is monotonic along a row, so the roll's pixels are one run, found by bisection.
    void classify(int x, int y, int k, int* side, double* along, double* by) const
    {
        picked<classifyFlat>(*this, x, y, k, side, along, by);
        int lo = 0, hi = k;
        if (k > 0 && std::isfinite(along[0]) && std::isfinite(along[k - 1])) {
            const double top = axis + radius;
            if (along[0] <= along[k - 1]) {
                lo = int(std::partition_point(along, along + k, [&](double v) { return v < axis; }) - along);
                hi = int(std::partition_point(along + lo, along + k, [&](double v) { return !(v > top); })
                    - along);
            } else {
                lo = int(std::partition_point(along, along + k, [&](double v) { return v > top; }) - along);
                hi = int(std::partition_point(along + lo, along + k, [&](double v) { return !(v < axis); })
                    - along);
            }
        }
        if (hi > lo)
            picked<classifyRoll>(*this, hi - lo, along + lo, side + lo, by + lo);
    }

    // Each of k pixels from (x, y): where it lies along the direction and, off the roll, its side
    // and how far its picture moves; pixels that lie on the roll (or nowhere) are marked Roll for
    // classifyRoll. Built for AVX2 too.
    [[gnu::always_inline]] static void classifyFlat(
        const PageCurl& c, int x, int y, int k, int* side, double* along, double* by)
    {
        const double py = y + 0.5;
        for (int i = 0; i < k; ++i) {
            const double sv = c.sw.at(x + i + 0.5, py);
            along[i] = sv;
            const double back = c.axis + kPi * c.radius + (c.axis - sv);
            const int flat = back < c.len ? Back : sv >= c.len ? Target : Flat;
            side[i] = sv > c.axis + c.radius ? Target : sv < c.axis ? flat : Roll;
            by[i] = (back < c.len ? back : sv) - sv;
        }
    }

    // The pixels marked Roll among k: the front of the roll or its back, by the arcsine. Built for
    // AVX2 too.
    [[gnu::always_inline]] static void classifyRoll(
        const PageCurl& c, int k, const double* along, int* side, double* by)
    {
        for (int i = 0; i < k; ++i) {
            const double sv = along[i];
            const double v = std::min((sv - c.axis) / c.radius, 1.0);
            const double turn = fastmath::atan2(v, std::sqrt((1 - v) * (1 + v))); // asin v
            const double back = c.axis + c.radius * (kPi - turn);
            const double ahead = c.axis + c.radius * turn;
            const bool roll = side[i] == Roll;
            const int rolled = back < c.len ? Back : ahead >= c.len ? Target : Roll;
            side[i] = roll ? rolled : side[i];
            by[i] = roll ? (back < c.len ? back : ahead) - sv : by[i];
        }
    }

    // Pixels x … x + n - 1 of a run that shows the target or the flat page unmoved: copied whole.
    void copyUnmoved(std::span<const KernelSampler> px, Side side, int x, int y, int n, float* o) const
    {
        const double cy = y + 0.5;
        if (side == Target || (aExtent.contains(x + 0.5, cy) && aExtent.contains(x + n - 0.5, cy))) {
            px[side == Target ? 2 : 0].sampleShiftedRow(x, y, 0, 0, n, o);
            return;
        }
        for (int q = 0; q < n; ++q)
            if (aExtent.contains(x + q + 0.5, cy))
                copyPixel(px[0], x + q, y, o + std::ptrdiff_t(q) * 4);
            else
                std::fill(o + std::ptrdiff_t(q) * 4, o + std::ptrdiff_t(q) * 4 + 4, 0.0f);
    }

    // One pixel of the roll, front or back, at (x, y).
    void rollPixel(
        std::span<const KernelSampler> px, Side side, double along, double by, int x, int y, float* o) const
    {
        const double cx = x + 0.5, cy = y + 0.5;
        const bool back = side == Back;
        if (!(back ? backExtent : aExtent).contains(cx, cy)) {
            std::fill(o, o + 4, 0.0f);
            return;
        }
        Pixel q = px[back ? 1 : 0].sample(cx + sw.dx * by, cy + sw.dy * by);
        if (back)
            wash(q);
        else if (along > axis)
            shade(q, along);
        GeneralKernel::store(q, o);
    }

    // A row: each pixel's side first, then runs of pixels that show a picture unmoved copied whole,
    // the rest sampled.
    void row(std::span<const KernelSampler> px, float* o, int n, int x, int y) const
    {
        int side[kRowRun]; // a Side each
        double along[kRowRun], by[kRowRun];
        for (int i0 = 0; i0 < n; i0 += kRowRun) {
            const int k = std::min(kRowRun, n - i0);
            classify(x + i0, y, k, side, along, by);
            for (int i = 0; i < k;) {
                int j = i + 1;
                if (side[i] == Target || side[i] == Flat) {
                    while (j < k && side[j] == side[i])
                        ++j;
                    copyUnmoved(px, Side(side[i]), x + i0 + i, y, j - i, o);
                } else {
                    rollPixel(px, Side(side[i]), along[i], by[i], x + i0 + i, y, o);
                }
                o += std::ptrdiff_t(j - i) * 4;
                i = j;
            }
        }
    }

#if defined(__x86_64__)
    // The same row straight from the bytes of the outgoing picture a, the backside and the target:
    // runs shown unmoved converted straight into place, the roll sampled a run at a time.
    void rowFromBytes(const TransitionBytes& a, const TransitionBytes& back, const TransitionBytes& target,
        float* o, int n, int x, int y) const
    {
        int side[kRowRun]; // a Side each
        double along[kRowRun], by[kRowRun], sx[kRowRun], sy[kRowRun];
        const double cy = y + 0.5;
        for (int i0 = 0; i0 < n; i0 += kRowRun) {
            const int k = std::min(kRowRun, n - i0);
            classify(x + i0, y, k, side, along, by);
            for (int i = 0; i < k;) {
                int j = i + 1;
                while (j < k && side[j] == side[i])
                    ++j;
                const int x0 = x + i0 + i, m = j - i;
                if (side[i] == Target || side[i] == Flat) {
                    (side[i] == Target ? target : a).read(x0, y, m, o);
                } else {
                    const bool rear = side[i] == Back;
                    const TransitionBytes& from = rear ? back : a;
                    for (int q = 0; q < m; ++q) {
                        sx[q] = x0 + q + 0.5 + sw.dx * by[i + q];
                        sy[q] = cy + sw.dy * by[i + q];
                    }
                    from.sample(sx, sy, m, o);
                    for (int q = 0; q < m; ++q) {
                        float* d = o + std::ptrdiff_t(q) * 4;
                        Pixel v {d[0], d[1], d[2], d[3]};
                        if (!from.holds(x0 + q, y))
                            v = Pixel {};
                        else if (rear)
                            wash(v);
                        else if (along[i + q] > axis)
                            shade(v, along[i + q]);
                        GeneralKernel::store(v, d);
                    }
                }
                o += std::ptrdiff_t(m) * 4;
                i = j;
            }
        }
    }
#endif
};

Image pageCurl(const FilterParams& p)
{
    const std::optional<Inputs> in = inputsOf(p);
    if (!in)
        return {};
    if (const auto e = endpoint(*in))
        return *e;
    Image back = p.image("inputBacksideImage");
    if (back.isNull())
        back = in->a;
    const WipeSweep sw(layoutRect(p, *in, true), p.number("inputAngle"));
    const double radius = std::max(std::abs(p.number("inputRadius")), 1.0);
    const double len = sw.length;
    const PageCurl curl {sw, radius, len, len - in->t * (len + radius), in->a.extent(), back.extent()};
#if defined(__x86_64__)
    const auto ab = transitionBytes(in->a), backb = transitionBytes(back), bb = transitionBytes(in->b);
    if (ab && backb && bb)
        return Image(std::make_shared<TransitionBytesNode>(in->extent,
            std::vector<Image> {in->a, back, in->b}, std::vector<std::pair<Image, ImageRect>> {},
            [curl, a = *ab, rear = *backb, target = *bb](std::span<const KernelSampler>, float* o, int n,
                int x, int y) { curl.rowFromBytes(a, rear, target, o, n, x, y); }));
#endif
    const auto pixel = [curl](std::span<const KernelSampler> px, ImagePoint d, std::span<const ImageVector>) {
        return curl.pixel(px, d);
    };
    const auto rows = [curl](std::span<const KernelSampler> px, float* o, int n, int x, int y,
                          std::span<const ImageVector>) { curl.row(px, o, n, x, y); };
    const double growFront = std::min(radius * kPi, 1e5) + 2,
                 growBack = std::min(2 * len + kPi * radius, 1e5) + 2;
    return GeneralKernel(pixel, rows)
        .apply(in->extent,
            [=](int i, const ImageRect& r) {
                return i == 0 ? r.insetBy(-growFront, -growFront)
                    : i == 1  ? r.insetBy(-growBack, -growBack)
                              : r;
            },
            {in->a, back, in->b});
}

struct Disintegration {
    double t, density, band;
};

// n pixels of the disintegration from the outgoing picture a, the target b, the mask m and the
// shadow caster c. Written without branches so that it vectorises; built for AVX2 too.
[[gnu::always_inline]] inline void disintegrateRow(
    const Disintegration& d, const float* a, const float* b, const float* m, const float* c, float* o, int n)
{
    // In blocks, one kind of number per loop: the sums of the two greys, then the choice and the
    // shadow in doubles, then the pixels.
    constexpr int kBlock = 64;
    float sumM[kBlock], sumC[kBlock], alphaC[kBlock], keep[kBlock], covered[kBlock];
    for (int j0 = 0; j0 < n; j0 += kBlock) {
        const int k = std::min(kBlock, n - j0);
        const float* mj = m + std::ptrdiff_t(j0) * 4;
        const float* cj = c + std::ptrdiff_t(j0) * 4;
        for (int j = 0; j < k; ++j) {
            sumM[j] = mj[4 * j] + mj[4 * j + 1] + mj[4 * j + 2];
            sumC[j] = cj[4 * j] + cj[4 * j + 1] + cj[4 * j + 2];
            alphaC[j] = cj[4 * j + 3];
        }
        for (int j = 0; j < k; ++j) {
            covered[j] = sumM[j] / 3.0 >= d.t ? 1.0f : 0.0f;
            const double cover = std::min(std::max((sumC[j] / 3.0 - d.t) / d.band + 1, 0.0), 1.0);
            keep[j] = float(1 - d.density * cover * alphaC[j]);
        }
        const float* aj = a + std::ptrdiff_t(j0) * 4;
        const float* bj = b + std::ptrdiff_t(j0) * 4;
        float* oj = o + std::ptrdiff_t(j0) * 4;
        for (int j = 0; j < k; ++j) {
            const Pixel4 shade {keep[j], keep[j], keep[j], 1.0f};
            const Pixel4Mask on = Pixel4Mask {} + (covered[j] != 0 ? -1 : 0);
            storePixel(oj + 4 * j, on ? loadPixel(aj + 4 * j) : loadPixel(bj + 4 * j) * shade);
        }
    }
}

// The disintegration with a shadow offset of whole pixels: the caster is the mask itself a few
// rows and columns away, so each tile computes the mask once, over the tile and the place the
// shadow comes from, instead of once for the mask and again for the moved caster.
class DisintegrateNode : public ImageNode {
public:
    DisintegrateNode(const ImageRect& extent, const Image& a, const Image& b, const Image& mask, int ox,
        int oy, const Disintegration& d)
        : ImageNode(extent, {a.node(), b.node(), mask.node()})
        , ox_(ox)
        , oy_(oy)
        , d_(d)
    {
    }

    PixelRect inputRoi(std::size_t i, const PixelRect& out) const override
    {
        if (i < 2)
            return out;
        const PixelRect caster {out.x - ox_, out.y - oy_, out.width, out.height};
        return out.united(caster);
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        const TileView a = ctx.input(*inputs()[0], out.rect), b = ctx.input(*inputs()[1], out.rect);
        const TileView m = ctx.input(*inputs()[2], inputRoi(2, out.rect));
        const int x = out.rect.x;
        for (int y = out.rect.y; y < out.rect.maxY(); ++y)
            picked<disintegrateRow>(
                d_, a.row(y), b.row(y), m.at(x, y), m.at(x - ox_, y - oy_), out.row(y), out.rect.width);
    }

private:
    int ox_, oy_;
    Disintegration d_;
};

// The target shows where the mask's grey value lies below the time. Still-covered pieces cast a
// shadow of this density on the target, moved by the shadow offset; the shadow radius (pixels)
// softens it over 1/64 of the mask's range per pixel.
Image disintegrateWithMask(const FilterParams& p)
{
    const std::optional<Inputs> in = inputsOf(p);
    if (!in)
        return {};
    if (const auto e = endpoint(*in))
        return *e;
    const Image mask = p.image("inputMaskImage");
    if (mask.isNull())
        return {};
    const double t = in->t;
    const ImageVector off = p.vector("inputShadowOffset");
    const double density = std::clamp(p.number("inputShadowDensity"), 0.0, 1.0);
    const double band = std::clamp(p.number("inputShadowRadius") / 64, 1e-3, 1.0);
    const Disintegration d {t, density, band};
    // Offsets of whole pixels up to a tile's size away read the caster from the mask's own pixels.
    const double ox = off.x(), oy = off.y();
    if (ox == std::round(ox) && oy == std::round(oy) && std::abs(ox) <= 256 && std::abs(oy) <= 256)
        return Image(std::make_shared<DisintegrateNode>(in->extent, in->a, in->b, mask, int(ox), int(oy), d));
    const Image caster = mask.transformed(AffineTransform::translation(ox, oy));
    return Image(std::make_shared<PointNode>(in->extent,
        std::vector<NodePtr> {in->a.node(), in->b.node(), mask.node(), caster.node()},
        [d](const float* const* rows, float* o, int n, int, int) {
            picked<disintegrateRow>(d, rows[0], rows[1], rows[2], rows[3], o, n);
        }));
}

struct Fold {
    double left, width, folds, shadow, t;

    bool operator==(const Fold&) const = default;
};

// The shade of the folded strip and the share of the target of n columns from x on (the same on
// every row). Built for AVX2 too.
[[gnu::always_inline]] inline void foldColumns(const Fold& f, int x, int n, float* keep, float* rest)
{
    for (int j = 0; j < n; ++j) {
        const double px = x + j + 0.5;
        const double u = (px - f.left) / f.width * f.folds; // panel index and place across it
        const double i = std::floor(u), v = u - i;
        const bool even = i - 2 * std::floor(i / 2) == 0;
        const double dark = (u >= 0) & (u < f.folds) ? f.shadow * f.t * (even ? v : 1 - v) : 0;
        keep[j] = float(1 - std::min(std::max(dark, 0.0), 1.0));
        // The share of this pixel the folded strip covers: the target shows only beyond it.
        rest[j] = 1 - float(std::min(std::max(f.left + f.width - (px - 0.5), 0.0), 1.0));
    }
}

// n pixels of the folded strip a over the target b, from their columns' shades and shares. Built
// for AVX2 too.
[[gnu::always_inline]] inline void foldRow(
    const float* keep, const float* rest, const float* a, const float* b, float* o, int n)
{
    for (int j = 0; j < n; ++j) {
        const Pixel4 shade {keep[j], keep[j], keep[j], 1.0f};
        storePixel(o + 4 * j, loadPixel(a + 4 * j) * shade + loadPixel(b + 4 * j) * splatPixel(rest[j]));
    }
}

// The columns of the rows a thread draws: worked out once for a tile's rows, which share them.
struct FoldColumns {
    Fold fold {};
    int x = 0, n = -1;
    std::vector<float> keep, rest;

    static const FoldColumns& of(const Fold& f, int x, int n)
    {
        thread_local FoldColumns c;
        if (!(c.fold == f && c.x == x && c.n == n)) {
            c.fold = f;
            c.x = x;
            c.n = n;
            c.keep.resize(std::size_t(std::max(n, 0)));
            c.rest.resize(std::size_t(std::max(n, 0)));
            picked<foldColumns>(f, x, n, c.keep.data(), c.rest.data());
        }
        return c;
    }
};

// The outgoing picture folds up toward its left edge like an accordion of `folds` panels, its
// width shrinking with time; alternate panels turn away from the light by up to the shadow amount.
Image accordionFold(const FilterParams& p)
{
    const std::optional<Inputs> in = inputsOf(p);
    if (!in)
        return {};
    if (const auto e = endpoint(*in))
        return *e;
    const ImageRect r = layoutRect(p, *in, false);
    const double folds = std::clamp(std::round(p.number("inputNumberOfFolds")), 1.0, 50.0);
    const double shadow = p.number("inputFoldShadowAmount");
    const double t = in->t, left = r.minX(), width = r.width * (1 - t);
    const Image squeezed
        = in->a.transformed(AffineTransform::translation(-left, 0).scaledBy(1 - t, 1).translatedBy(left, 0));
    const Fold fold {left, width, folds, shadow, t};
    return Image(std::make_shared<PointNode>(in->extent, std::vector<NodePtr> {squeezed.node(), in->b.node()},
        [fold](const float* const* rows, float* o, int n, int x, int) {
            const FoldColumns& c = FoldColumns::of(fold, x, n);
            picked<foldRow>(c.keep.data(), c.rest.data(), rows[0], rows[1], o, n);
        }));
}
} // namespace

void addTransitionFilters(std::vector<FilterEntry>& t)
{
    t.push_back({"CIBarsSwipeTransition", barsSwipe});
    t.push_back({"CICopyMachineTransition", copyMachine});
    transition::addRadialTransitions(t);
    t.push_back({"CIPageCurlTransition", pageCurl});
    t.push_back({"CIDisintegrateWithMaskTransition", disintegrateWithMask});
    t.push_back({"CIAccordionFoldTransition", accordionFold});
}

} // namespace tx
