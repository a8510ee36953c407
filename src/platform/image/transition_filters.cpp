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
#include "platform/image/warp_kernel.h"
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
constexpr double kPi = std::numbers::pi;

struct Inputs {
    Image a, b;
    double t = 0;
    ImageRect extent; // the output's
};

// The two pictures and the time; nothing when either picture is missing.
std::optional<Inputs> inputsOf(const FilterParams& p)
{
    Inputs in {p.image("inputImage"), p.image("inputTargetImage"), p.number("inputTime"), {}};
    if (in.a.isNull() || in.b.isNull())
        return std::nullopt;
    in.extent = in.a.extent().united(in.b.extent());
    return in;
}

// The exact ends of the transition, or nothing in between.
std::optional<Image> endpoint(const Inputs& in)
{
    if (!(in.t > 0))
        return in.a.cropped(in.extent);
    if (in.t >= 1)
        return in.b.cropped(in.extent);
    return std::nullopt;
}

// The rectangle the movement is laid out in: "inputExtent" when given, else the pictures' union;
// an unbounded union falls back to a 300-pixel square at the origin.
ImageRect layoutRect(const FilterParams& p, const Inputs& in, bool hasExtentKey)
{
    if (hasExtentKey) {
        const ImageVector e = p.vector("inputExtent");
        const ImageRect r {e.x(), e.y(), e.z(), e.w()};
        if (e.count() == 4 && !r.isEmpty() && std::isfinite(r.width) && std::isfinite(r.height))
            return r;
    }
    if (in.extent.isEmpty() || in.extent.isInfinite())
        return {0, 0, 300, 300};
    return in.extent;
}

// Progress across a rectangle along a direction: s = 0 at its rearmost corner, `length` at its
// foremost one.
struct WipeSweep {
    double dx, dy, s0, length;

    WipeSweep(const ImageRect& r, double angle)
        : dx(std::cos(angle))
        , dy(std::sin(angle))
    {
        const std::array<double, 4> s {r.minX() * dx + r.minY() * dy, r.maxX() * dx + r.minY() * dy,
            r.minX() * dx + r.maxY() * dy, r.maxX() * dx + r.maxY() * dy};
        s0 = *std::min_element(s.begin(), s.end());
        length = std::max(*std::max_element(s.begin(), s.end()) - s0, 1e-6);
    }
    double at(double x, double y) const { return x * dx + y * dy - s0; }
};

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

// A warp of the picture whose mapping reads at most `reach` pixels away from the point drawn.
template <class Map> Image warped(const Image& in, double reach, Map map)
{
    const WarpKernel k([map](ImagePoint d, std::span<const ImageVector>) { return map(d); });
    const double grow = std::min(std::abs(reach), 1e5) + 2;
    const Image out = k.apply(
        in.extent(), [grow](int, const ImageRect& r) { return r.insetBy(-grow, -grow); }, in);
    return out.isNull() ? in : out;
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

// The longest run of a row a row function works out at once.
constexpr int kRowRun = 256;

// The sampler's pixel (x, y) (a sample at its centre), transparent outside what it holds.
inline void copyPixel(const KernelSampler& s, int x, int y, float* o)
{
    if (const float* p = s.pixel(x, y))
        std::copy(p, p + 4, o);
    else
        std::fill(o, o + 4, 0.0f);
}

// A picture read straight from its 8-bit bytes (a decoded frame, or one cropped), transparent
// outside `window`. A transition whose every output pixel comes from one place of one picture
// (the page curl, the ripple) converts only the pixels it reads that way, rather than both whole
// pictures first. Only where the processor has the byte sampler's instructions.
struct TransitionBytes {
    const BgraNode* picture = nullptr;
    PixelRect window;

    bool holds(int x, int y) const
    {
        return x >= window.x && x < window.maxX() && y >= window.y && y < window.maxY();
    }
    // Working values of the n pixels from (x, y) on.
    void read(int x, int y, int n, float* o) const
    {
        int x0 = x + n, x1 = x + n;
        if (y >= window.y && y < window.maxY()) {
            x0 = std::clamp(window.x, x, x + n);
            x1 = std::clamp(window.maxX(), x0, x + n);
        }
        std::fill(o, o + std::ptrdiff_t(x0 - x) * 4, 0.0f);
        if (x1 > x0)
            picture->readRow(x0, y, x1 - x0, o + std::ptrdiff_t(x0 - x) * 4);
        std::fill(o + std::ptrdiff_t(x1 - x) * 4, o + std::ptrdiff_t(n) * 4, 0.0f);
    }
#if defined(__x86_64__)
    // Bilinear samples at n (at most kWarpRun) positions, as KernelSampler::sample takes them.
    void sample(const double* sx, const double* sy, int n, float* o) const
    {
        sampleBytesRunV3(*picture, window, window, false, sx, sy, o, n);
    }
#endif
};

// The bytes behind a picture, or nothing when it is computed (or the processor lacks AVX2).
std::optional<TransitionBytes> transitionBytes(const Image& image)
{
#if defined(__x86_64__)
    if (image.isNull() || !hasX86_64V3())
        return std::nullopt;
    const ImageNode& n = *image.node();
    if (const auto* b = dynamic_cast<const BgraNode*>(&n))
        return TransitionBytes {b, b->bounds()};
    if (isCropNode(n) && !n.inputs().empty())
        if (const auto* b = dynamic_cast<const BgraNode*>(n.inputs()[0].get()))
            return TransitionBytes {b, n.bounds().intersected(b->bounds())};
#endif
    (void)image;
    return std::nullopt;
}

// A transition drawn row by row from the bytes of some pictures (its first inputs, listed only so
// that they live as long as it; no pixels are computed for them) and from samplers over fixed
// regions of the others, computed per tile.
class TransitionBytesNode : public ImageNode {
public:
    using Row = std::function<void(std::span<const KernelSampler> others, float* o, int n, int x, int y)>;
    TransitionBytesNode(const ImageRect& extent, const std::vector<Image>& bytes,
        const std::vector<std::pair<Image, ImageRect>>& others, Row row)
        : ImageNode(extent, nodes(bytes, others))
        , byteCount_(bytes.size())
        , row_(std::move(row))
    {
        // One pixel more on every side for the bilinear taps near the region's edge.
        for (const auto& [image, region] : others)
            regions_.push_back(PixelRect::enclosing(region).outset(1, 1));
    }

    PixelRect inputRoi(std::size_t i, const PixelRect&) const override
    {
        return i < byteCount_ ? PixelRect {} : regions_[i - byteCount_].intersected(inputs()[i]->bounds());
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        std::vector<KernelSampler> samplers(regions_.size());
        for (std::size_t k = 0; k < regions_.size(); ++k) {
            const PixelRect r = inputRoi(byteCount_ + k, out.rect);
            if (r.isEmpty())
                continue;
            const TileView v = ctx.input(*inputs()[byteCount_ + k], r);
            samplers[k] = KernelSampler(v.data, v.stride, v.rect);
        }
        for (int y = out.rect.y; y < out.rect.maxY(); ++y)
            row_(samplers, out.row(y), out.rect.width, out.rect.x, y);
    }

private:
    static std::vector<NodePtr> nodes(
        const std::vector<Image>& bytes, const std::vector<std::pair<Image, ImageRect>>& others)
    {
        std::vector<NodePtr> all;
        for (const Image& i : bytes)
            all.push_back(i.node());
        for (const auto& [image, region] : others)
            all.push_back(image.node());
        return all;
    }

    std::size_t byteCount_;
    std::vector<PixelRect> regions_;
    Row row_;
};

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
        const auto fromBytes
            = [=, a = *ab, b = *bb](std::span<const KernelSampler> sh, float* o, int n, int x, int y) {
                  double ph[kRowRun], dist[kRowRun], sn[kRowRun], cs[kRowRun], sx[kRowRun], sy[kRowRun];
                  float target[4 * kRowRun];
                  for (int i0 = 0; i0 < n; i0 += kRowRun) {
                      const int k = std::min(kRowRun, n - i0);
                      picked<rippleRow>(rr, x + i0, y, k, ph, dist, sn, cs);
                      for (int i = 0; i < k;) {
                          const int side = ph[i] >= 1 ? 1 : ph[i] <= 0 ? 0 : -1;
                          int j = i + 1;
                          while (j < k && (ph[j] >= 1 ? 1 : ph[j] <= 0 ? 0 : -1) == side)
                              ++j;
                          const int x0 = x + i0 + i, m = j - i;
                          if (side >= 0) {
                              (side == 1 ? b : a).read(x0, y, m, o);
                              o += std::ptrdiff_t(m) * 4;
                              i = j;
                              continue;
                          }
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
                          i = j;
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
    const double grow = std::min(std::abs(push), 1e5) + 2;
    return GeneralKernel(pixel, rows)
        .apply(in->extent, [grow](int i, const ImageRect& r) { return i == 0 ? r.insetBy(-grow, -grow) : r; },
            {in->a, in->b});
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
    // its picture moves; the roll's arcsine only where it lies on the roll.
    void classify(int x, int y, int k, Side* side, double* along, double* by) const
    {
        for (int i = 0; i < k; ++i) {
            const double sv = sw.at(x + i + 0.5, y + 0.5);
            along[i] = sv;
            if (sv > axis + radius) {
                side[i] = Target;
                continue;
            }
            double back, ahead;
            if (sv < axis) {
                back = axis + kPi * radius + (axis - sv);
                ahead = sv;
            } else {
                const double v = std::min((sv - axis) / radius, 1.0);
                const double turn = fastmath::atan2(v, std::sqrt((1 - v) * (1 + v))); // asin v
                back = axis + radius * (kPi - turn);
                ahead = axis + radius * turn;
            }
            side[i] = back < len ? Back : ahead >= len ? Target : sv < axis ? Flat : Roll;
            by[i] = (back < len ? back : ahead) - sv;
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
        Side side[kRowRun];
        double along[kRowRun], by[kRowRun];
        for (int i0 = 0; i0 < n; i0 += kRowRun) {
            const int k = std::min(kRowRun, n - i0);
            classify(x + i0, y, k, side, along, by);
            for (int i = 0; i < k;) {
                int j = i + 1;
                if (side[i] == Target || side[i] == Flat) {
                    while (j < k && side[j] == side[i])
                        ++j;
                    copyUnmoved(px, side[i], x + i0 + i, y, j - i, o);
                } else {
                    rollPixel(px, side[i], along[i], by[i], x + i0 + i, y, o);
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
        Side side[kRowRun];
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
};

// n pixels of the folded strip a over the target b from column x on (the same on every row): each
// column's shade and cover, in a loop that vectorises, then the pixels. Built for AVX2 too.
[[gnu::always_inline]] inline void foldRow(
    const Fold& f, const float* a, const float* b, float* o, int n, int x)
{
    constexpr int kBlock = 64;
    float keep[kBlock], rest[kBlock];
    for (int j0 = 0; j0 < n; j0 += kBlock) {
        const int k = std::min(kBlock, n - j0);
        for (int j = 0; j < k; ++j) {
            const double px = x + j0 + j + 0.5;
            const double u = (px - f.left) / f.width * f.folds; // panel index and place across it
            const double i = std::floor(u), v = u - i;
            const bool even = i - 2 * std::floor(i / 2) == 0;
            const double dark = (u >= 0) & (u < f.folds) ? f.shadow * f.t * (even ? v : 1 - v) : 0;
            keep[j] = float(1 - std::min(std::max(dark, 0.0), 1.0));
            // The share of this pixel the folded strip covers: the target shows only beyond it.
            rest[j] = 1 - float(std::min(std::max(f.left + f.width - (px - 0.5), 0.0), 1.0));
        }
        const std::ptrdiff_t at = std::ptrdiff_t(j0) * 4;
        for (int j = 0; j < k; ++j) {
            const Pixel4 shade {keep[j], keep[j], keep[j], 1.0f};
            storePixel(o + at + 4 * j,
                loadPixel(a + at + 4 * j) * shade + loadPixel(b + at + 4 * j) * splatPixel(rest[j]));
        }
    }
}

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
            picked<foldRow>(fold, rows[0], rows[1], o, n, x);
        }));
}
} // namespace

void addTransitionFilters(std::vector<FilterEntry>& t)
{
    t.push_back({"CIBarsSwipeTransition", barsSwipe});
    t.push_back({"CICopyMachineTransition", copyMachine});
    t.push_back({"CIRippleTransition", rippleTransition});
    t.push_back({"CIModTransition", modTransition});
    t.push_back({"CIPageCurlTransition", pageCurl});
    t.push_back({"CIDisintegrateWithMaskTransition", disintegrateWithMask});
    t.push_back({"CIAccordionFoldTransition", accordionFold});
}

} // namespace tx
