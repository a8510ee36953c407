// Cell filters: crystallize, pixellate, hexagonal pixellate, pointillize, and the kaleidoscope.
// Cells are laid out from the "inputCenter" point, so they stay where they are when the picture
// under them moves. Each cell takes the colour of the picture at its seed point. The output keeps
// the input's extent.
#include "platform/image/bilinear.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/fast_math.h"
#include "platform/image/filter_registry.h"
#include "platform/image/image_node.h"
#include "platform/image/neighbourhood_node.h"
#include "platform/image/pixel4.h"
#include "platform/image/seed_grid.h"
#include "platform/image/warp_sampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tx {

namespace {
constexpr double kMaxCell = 500;

double cellSize(const FilterParams& p, const char* key, double least)
{
    return bounded(p.number(key), least, kMaxCell, p.numberDefault(key));
}

ImagePoint centre(const FilterParams& p)
{
    const ImageVector c = p.vector("inputCenter");
    return {std::isfinite(c.x()) ? c.x() : 0, std::isfinite(c.y()) ? c.y() : 0};
}

using cells::PictureUnder;
using cells::SeedGrid;

// Every output pixel takes the colour under its nearest seed, or the background where paint(d²)
// is false.
template <class Paint>
Image seededCells(
    const Image& in, ImagePoint c, double spacing, Paint paint, Pixel4 background = splatPixel(0))
{
    const int m = int(std::ceil(2 * spacing)) + 1;
    // Each tile reads only the pixels under its seeds, which lie within two cells of it.
    return cells::overPictureUnder(
        in, m, [c, spacing, paint, background](const PictureUnder& picture, const TileView& out) {
            const SeedGrid grid(c, spacing, out.rect);
            thread_local std::vector<Pixel4> colour;
            thread_local std::vector<int> best;
            thread_local std::vector<double> dist2;
            grid.colours(picture, colour);
            const int n = out.rect.width;
            best.resize(std::size_t(n));
            dist2.resize(std::size_t(n));
            for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
                grid.nearestRow(out.rect.x, y + 0.5, n, best.data(), dist2.data());
                float* o = out.row(y);
                for (int k = 0; k < n; ++k) {
                    const int b = best[std::size_t(k)];
                    const Pixel4 under
                        = b >= 0 ? colour[std::size_t(b)] : picture.at(out.rect.x + k + 0.5, y + 0.5);
                    storePixel(o + 4 * k, paint(dist2[std::size_t(k)]) ? under : background);
                }
            }
        });
}

// Round dots of radius r at the seeds over the background: the picture seededCells() paints where
// d² ≤ r², laid dot by dot. r lies under a spacing, so every seed within r of a pixel lies in the
// nine cells around it and the dots give what weighing those nine at every pixel gives (the nearest
// seed within r, the first of equals in the seeds' order); a pixel lies under one dot on average, a
// ninth of the work.
Image seededDots(const Image& in, ImagePoint c, double spacing, double r, Pixel4 background)
{
    const int m = int(std::ceil(2 * spacing)) + 1;
    return cells::overPictureUnder(
        in, m, [c, spacing, r, background](const PictureUnder& picture, const TileView& out) {
            const SeedGrid grid(c, spacing, out.rect);
            thread_local std::vector<Pixel4> colour;
            thread_local std::vector<double> nearest;
            grid.colours(picture, colour);
            const PixelRect& t = out.rect;
            const std::size_t w = std::size_t(t.width);
            nearest.assign(w * std::size_t(t.height), INFINITY);
            for (int y = t.y; y < t.maxY(); ++y) {
                float* o = out.row(y);
                for (int k = 0; k < t.width; ++k)
                    storePixel(o + 4 * k, background);
            }
            const double r2 = r * r;
            const std::vector<ImagePoint>& seeds = grid.seeds();
            for (std::size_t k = 0; k < seeds.size(); ++k) {
                const ImagePoint s = seeds[k];
                // Pixel centres y + 0.5 within r of the seed, a pixel more on each side.
                const int y0 = std::max(t.y, int(std::floor(s.y - r - 0.5))),
                          y1 = std::min(t.maxY() - 1, int(std::ceil(s.y + r - 0.5)));
                for (int y = y0; y <= y1; ++y) {
                    const double yc = y + 0.5, dy2 = (s.y - yc) * (s.y - yc);
                    if (dy2 > r2)
                        continue;
                    const double half = std::sqrt(r2 - dy2);
                    const int x0 = std::max(t.x, int(std::floor(s.x - half - 0.5))),
                              x1 = std::min(t.maxX() - 1, int(std::ceil(s.x + half - 0.5)));
                    double* near = nearest.data() + std::size_t(y - t.y) * w;
                    float* o = out.row(y);
                    const Pixel4 paint = colour[k];
                    for (int x = x0; x <= x1; ++x) {
                        const double dx = s.x - (x + 0.5), d = dx * dx + dy2;
                        const std::size_t i = std::size_t(x - t.x);
                        if (d <= r2 && d < near[i]) {
                            near[i] = d;
                            storePixel(o + 4 * i, paint);
                        }
                    }
                }
            }
        });
}

Image crystallize(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const double r = cellSize(p, "inputRadius", 1);
    const ImagePoint c = centre(p);
    return seededCells(in, c, r, [](double) { return true; });
}

// Square blocks of the scale, one corner on the centre; each takes the colour of the pixel under
// its middle (transparent where that lies outside the picture). Only the rows of the picture under
// the middles are read: they are computed once per render, for every tile.
class PixellateNode : public ImageNode {
public:
    PixellateNode(NodePtr input, ImagePoint c, double scale)
        : ImageNode(input->extent(), {input})
        , c_(c)
        , s_(scale)
    {
    }

    bool prepares() const override { return true; }

    // The pixel under the middle of the block holding pixel centre v (one axis).
    int seed(double v, double c) const { return int(std::floor(c + (std::floor((v - c) / s_) + 0.5) * s_)); }

    PixelRect inputRoi(std::size_t, const PixelRect& out) const override
    {
        if (out.isEmpty())
            return {};
        const int x0 = seed(out.x + 0.5, c_.x), x1 = seed(out.maxX() - 0.5, c_.x);
        const int y0 = seed(out.y + 0.5, c_.y), y1 = seed(out.maxY() - 0.5, c_.y);
        return PixelRect {x0, y0, x1 - x0 + 1, y1 - y0 + 1}.intersected(inputs()[0]->bounds());
    }

    std::shared_ptr<const void> prepare(RegionEvaluator& re, const PixelRect& needed) const override
    {
        auto st = std::make_shared<State>();
        st->r = inputRoi(0, needed);
        if (st->r.isEmpty())
            return st;
        // The rows under the middles, one after another; where they are many, the whole region.
        std::vector<int> rows;
        for (int y = needed.y; y < needed.maxY(); ++y) {
            const int sy = seed(y + 0.5, c_.y);
            if (sy >= st->r.y && sy < st->r.maxY() && (rows.empty() || rows.back() != sy))
                rows.push_back(sy);
        }
        const std::size_t w = std::size_t(st->r.width);
        st->rowOf.assign(std::size_t(st->r.height), -1);
        if (rows.size() * 8 > std::size_t(st->r.height)) {
            st->px = re.buffer(w * std::size_t(st->r.height) * 4);
            re.evaluateRegion(*inputs()[0], TileView {st->px.get(), st->r.width * 4, st->r});
            for (int i = 0; i < st->r.height; ++i)
                st->rowOf[std::size_t(i)] = i;
            return st;
        }
        st->px = re.buffer(w * rows.size() * 4);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const PixelRect line {st->r.x, rows[i], st->r.width, 1};
            re.evaluateRegion(*inputs()[0], TileView {st->px.get() + i * w * 4, st->r.width * 4, line});
            st->rowOf[std::size_t(rows[i] - st->r.y)] = int(i);
        }
        return st;
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        const auto* st = static_cast<const State*>(ctx.prepared(*this));
        if (!st || !st->px) {
            out.clear();
            return;
        }
        const PixelRect& r = st->r;
        // The tile's columns in runs that share a block: its first column, and the offset of the
        // block's middle in a held row (or −1 outside the picture).
        struct Run {
            int from;
            std::ptrdiff_t at;
        };
        thread_local std::vector<Run> runs;
        runs.clear();
        for (int x = out.rect.x; x < out.rect.maxX(); ++x) {
            const int sx = seed(x + 0.5, c_.x);
            const std::ptrdiff_t at = sx >= r.x && sx < r.maxX() ? std::ptrdiff_t(sx - r.x) * 4 : -1;
            if (runs.empty() || runs.back().at != at)
                runs.push_back({x - out.rect.x, at});
        }
        runs.push_back({out.rect.width, 0});
        for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
            float* o = out.row(y);
            const int sy = seed(y + 0.5, c_.y);
            const int held = sy >= r.y && sy < r.maxY() ? st->rowOf[std::size_t(sy - r.y)] : -1;
            if (held < 0) {
                std::fill(o, o + std::size_t(out.rect.width) * 4, 0.0f);
                continue;
            }
            const float* line = st->px.get() + std::size_t(held) * std::size_t(r.width) * 4;
            for (std::size_t k = 0; k + 1 < runs.size(); ++k) {
                const Pixel4 v = runs[k].at < 0 ? splatPixel(0) : loadPixel(line + runs[k].at);
                for (int i = runs[k].from; i < runs[k + 1].from; ++i)
                    storePixel(o + std::ptrdiff_t(i) * 4, v);
            }
        }
    }

private:
    struct State {
        PixelRect r; // the input pixels under the middles lie in here
        std::vector<int> rowOf; // per row of r, its row in px, or −1
        std::shared_ptr<float> px;
    };

    ImagePoint c_;
    double s_;
};

Image pixellate(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const double s = cellSize(p, "inputScale", 1);
    return Image(std::make_shared<PixellateNode>(in.node(), centre(p), s));
}

// std::round and std::floor by way of std::trunc, which the AVX2 build does in one instruction
// four lanes at a time; exact (a number less its integer part is exact).
[[gnu::always_inline]] inline double roundHalfAway(double u)
{
    const double t = std::trunc(u);
    return std::abs(u - t) >= 0.5 ? t + std::copysign(1.0, u) : t;
}

[[gnu::always_inline]] inline double floorOf(double u)
{
    const double t = std::trunc(u);
    return u < t ? t - 1 : t;
}

// Hexagons whose centres lie s apart along rows and rowStep apart across them, one on (cx, cy).
struct HexLattice {
    double s, rowStep, cx, cy;
};

// The input pixel under the hexagon centre of each of n pixels of a row from x0, whose centres lie
// at height y: two rectangular lattices, the second offset by half a step both ways; the nearer of
// their two nearest points is the hexagon's centre. Built for AVX2 too.
[[gnu::always_inline]] inline void hexRowBody(const HexLattice& h, int x0, double y, int n, int* px, int* py)
{
    const double w = (y - h.cy) / h.rowStep;
    const double ay = roundHalfAway(w) * h.rowStep, by = (floorOf(w) + 0.5) * h.rowStep;
    const double dy = y - h.cy;
    const double day = (dy - ay) * (dy - ay), dby = (dy - by) * (dy - by);
    const double sya = std::floor(h.cy + ay), syb = std::floor(h.cy + by);
    for (int i = 0; i < n; ++i) {
        const double x = double(x0 + i) + 0.5;
        const double u = (x - h.cx) / h.s;
        const double ax = roundHalfAway(u) * h.s, bx = (floorOf(u) + 0.5) * h.s;
        const double dx = x - h.cx;
        const bool a = (dx - ax) * (dx - ax) + day <= (dx - bx) * (dx - bx) + dby;
        px[i] = int(floorOf(h.cx + (a ? ax : bx)));
        py[i] = int(a ? sya : syb);
    }
}

Image hexagonalPixellate(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const double s = cellSize(p, "inputScale", 1);
    const ImagePoint c = centre(p);
    const HexLattice h {s, s * std::sqrt(3.0), c.x, c.y};
    const int m = int(std::ceil(s)) + 1;
    // Each pixel takes the colour of its cell's centre pixel, read once for the run of pixels that
    // share it.
    return cells::overPictureUnder(in, m, [h](const PictureUnder& picture, const TileView& out) {
        const int n = out.rect.width;
        thread_local std::vector<int> px, py;
        px.resize(std::size_t(n));
        py.resize(std::size_t(n));
        for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
            picked<hexRowBody>(h, out.rect.x, y + 0.5, n, px.data(), py.data());
            float* o = out.row(y);
            int lastX = 0, lastY = 0;
            Pixel4 colour = splatPixel(0);
            for (int i = 0; i < n; ++i) {
                const int qx = px[std::size_t(i)], qy = py[std::size_t(i)];
                if (i == 0 || qx != lastX || qy != lastY) {
                    colour = picture.at(qx + 0.5, qy + 0.5);
                    lastX = qx;
                    lastY = qy;
                }
                storePixel(o + 4 * i, colour);
            }
        }
    });
}

// Round dots of the radius at jittered seeds about 1.8 radii apart, on white.
Image pointillize(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const double r = cellSize(p, "inputRadius", 1);
    const ImagePoint c = centre(p);
    const double spacing = 1.8 * r;
    return seededDots(in, c, spacing, r, splatPixel(1));
}

// The angle of (x, y) from the +x axis in −π … π, as std::atan2, to about 1e-9, in a form that
// vectorises: the smaller over the larger side, brought within tan(π/8) of 0, then the series.
[[gnu::always_inline]] inline double angleOf(double y, double x)
{
    const double ax = std::abs(x), ay = std::abs(y);
    const double big = std::max(ax, ay), small = std::min(ax, ay);
    const double t = big > 0 ? small / big : 0.0;
    const bool high = t > 0.41421356237309503; // tan(π/8)
    const double u = high ? (t - 1) / (t + 1) : t, z = u * u;
    // atan u = u − u³/3 + u⁵/5 − …, |u| ≤ tan(π/8): the first term left out is below 1e-9, a
    // millionth of a pixel a thousand pixels out.
    double p = 1.0 / 19;
    for (int k = 8; k >= 0; --k)
        p = p * -z + 1.0 / (2 * k + 1);
    double a = (high ? M_PI / 4 : 0.0) + u * p;
    a = ay > ax ? M_PI / 2 - a : a;
    a = x < 0 ? M_PI - a : a;
    return std::signbit(y) ? -a : a;
}

// Where the kaleidoscope reads for the n pixel centres of row y from x on: each position turned
// into the first wedge (angles turn … turn + wedge, mirrored every other wedge) about the centre,
// less half a pixel (the sampler's origin). Built for AVX2 too.
[[gnu::always_inline]] inline void foldRowBody(
    double cx, double cy, double wedge, double turn, int x, int y, int n, double* sx, double* sy)
{
    const double dy = y + 0.5 - cy;
    for (int i = 0; i < n; ++i) {
        const double dx = x + i + 0.5 - cx;
        const double rho = std::sqrt(dx * dx + dy * dy);
        double theta = angleOf(dy, dx) - turn;
        theta -= 2 * wedge * std::floor(theta / (2 * wedge));
        theta = theta > wedge ? 2 * wedge - theta : theta;
        double s, c;
        fastmath::sincos(theta + turn, s, c);
        sx[i] = cx + rho * c - 0.5;
        sy[i] = cy + rho * s - 0.5;
    }
}

// The turned and mirrored wedges of a kaleidoscope as matrices: a pixel at angle θ about the
// centre lies in half-wedge j = ⌊(θ − base) / wedge⌋ (base at or below −π, a whole number of wedge
// pairs from the turn), and its position from the centre times matrix j is where it reads: a turn
// back by the pairs before it for an even j, a mirror about the half's middle line for an odd one.
// Any angle of the half gives the same matrix, and neighbouring halves agree on their shared edge,
// so an angle a little off near an edge moves the read by no more than the error times the
// distance.
struct FoldTable {
    float base = 0, perHalf = 0; // base, 1 / wedge
    int halves = 0;
    std::vector<float> m; // a, b, c, d of each half: x' = a x + b y, y' = c x + d y
};

// The most halves a table holds (a count of about two thousand wedges); beyond, the fold is worked
// out pixel by pixel.
constexpr int kMaxFoldHalves = 4096;

FoldTable foldTable(double wedge, double turn)
{
    FoldTable t;
    const double pairs = std::floor((-M_PI - turn) / (2 * wedge));
    const double base = turn + 2 * wedge * pairs;
    const double halves = std::ceil(2 * M_PI / wedge) + 4;
    if (!std::isfinite(base) || !(halves <= kMaxFoldHalves))
        return t;
    t.base = float(base);
    t.perHalf = float(1 / wedge);
    t.halves = int(halves);
    t.m.resize(std::size_t(t.halves) * 4);
    for (int j = 0; j < t.halves; ++j) {
        const double m = pairs + j / 2;
        float* e = t.m.data() + std::size_t(j) * 4;
        if (j % 2 == 0) {
            const double a = std::remainder(-2 * wedge * m, 2 * M_PI);
            e[0] = float(std::cos(a));
            e[1] = float(-std::sin(a));
            e[2] = float(std::sin(a));
            e[3] = float(std::cos(a));
        } else {
            const double a = std::remainder(2 * (wedge * (m + 1) + turn), 2 * M_PI);
            e[0] = float(std::cos(a));
            e[1] = float(std::sin(a));
            e[2] = float(std::sin(a));
            e[3] = float(-std::cos(a));
        }
    }
    return t;
}

// atan2(y, x) in floats, as angleOf, to about 2e-7.
[[gnu::always_inline]] inline float angleOfF(float y, float x)
{
    const float ax = std::abs(x), ay = std::abs(y);
    const float big = std::max(ax, ay), small = std::min(ax, ay);
    const float t = big > 0 ? small / big : 0.0f;
    const bool high = t > 0.41421356f; // tan(π/8)
    const float u = high ? (t - 1) / (t + 1) : t, z = u * u;
    float p = 1.0f / 17;
    for (int k = 7; k >= 0; --k)
        p = p * -z + 1.0f / float(2 * k + 1);
    float a = (high ? float(M_PI / 4) : 0.0f) + u * p;
    a = ay > ax ? float(M_PI / 2) - a : a;
    a = x < 0 ? float(M_PI) - a : a;
    return std::signbit(y) ? -a : a;
}

// angleOfF on eight lanes, into a. (Vectors go by reference: by value, a 256-bit vector would
// change the plain build's calling convention.)
using KaleidoLanes = float __attribute__((vector_size(32)));
using KaleidoInts = std::int32_t __attribute__((vector_size(32)));

[[gnu::always_inline]] inline void angleOfLanes(
    const KaleidoLanes& y, const KaleidoLanes& x, KaleidoLanes& angle)
{
    const KaleidoLanes ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
    const KaleidoLanes big = ax > ay ? ax : ay, small = ax > ay ? ay : ax;
    const KaleidoLanes t = big > 0 ? small / big : 0.0f;
    const KaleidoInts high = t > 0.41421356f;
    const KaleidoLanes u = high ? (t - 1) / (t + 1) : t, z = u * u;
    KaleidoLanes p = KaleidoLanes {} + 1.0f / 17;
    for (int k = 7; k >= 0; --k)
        p = p * -z + 1.0f / float(2 * k + 1);
    KaleidoLanes a = (high ? float(M_PI / 4) : 0.0f) + u * p;
    a = ay > ax ? float(M_PI / 2) - a : a;
    a = x < 0 ? float(M_PI) - a : a;
    KaleidoInts bits;
    std::memcpy(&bits, &y, sizeof bits);
    angle = bits < 0 ? -a : a;
}

// foldRowBody through the table: each pixel's angle in floats picks its half's matrix. dx0 is the
// first pixel's centre less the centre's x, dy the row's. Eight pixels a step, one matrix for all
// where they lie in one half (as all but the few a step that crosses an edge do). Built for AVX2
// too.
[[gnu::always_inline]] inline void foldRowTableBody(
    const FoldTable& t, float cx, float cy, float dx0, float dy, int n, float* sx, float* sy)
{
    const float* m = t.m.data();
    const int last = t.halves - 1;
    const KaleidoLanes lane {0, 1, 2, 3, 4, 5, 6, 7};
    const KaleidoLanes dyv = KaleidoLanes {} + dy;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const KaleidoLanes dx = dx0 + (float(i) + lane);
        KaleidoLanes angle;
        angleOfLanes(dyv, dx, angle);
        const KaleidoLanes h = (angle - t.base) * t.perHalf;
        KaleidoInts j = __builtin_convertvector(h > 0 ? h : 0.0f, KaleidoInts);
        j = j < last ? j : last;
        bool one = true;
        for (int q = 1; q < 8; ++q)
            one = one && j[q] == j[0];
        KaleidoLanes a, b, c, d;
        if (one) {
            const float* e = m + std::ptrdiff_t(j[0]) * 4;
            a = KaleidoLanes {} + e[0];
            b = KaleidoLanes {} + e[1];
            c = KaleidoLanes {} + e[2];
            d = KaleidoLanes {} + e[3];
        } else {
            for (int q = 0; q < 8; ++q) {
                const float* e = m + std::ptrdiff_t(j[q]) * 4;
                a[q] = e[0];
                b[q] = e[1];
                c[q] = e[2];
                d[q] = e[3];
            }
        }
        const KaleidoLanes x = cx + (a * dx + b * dyv) - 0.5f;
        const KaleidoLanes y = cy + (c * dx + d * dyv) - 0.5f;
        std::memcpy(sx + i, &x, sizeof x);
        std::memcpy(sy + i, &y, sizeof y);
    }
    for (; i < n; ++i) {
        const float dx = dx0 + float(i);
        const float h = (angleOfF(dy, dx) - t.base) * t.perHalf;
        const int j = std::clamp(int(h > 0 ? h : 0.0f), 0, last);
        const float* e = m + std::ptrdiff_t(j) * 4;
        sx[i] = cx + (e[0] * dx + e[1] * dy) - 0.5f;
        sy[i] = cy + (e[2] * dx + e[3] * dy) - 0.5f;
    }
}

// The fold of pixels i0 … i1 − 1 of a row by one half's matrix e (as foldRowTableBody applies it).
// Built for AVX2 too.
[[gnu::always_inline]] inline void foldStretchBody(
    const float* e, float cx, float cy, float dx0, float dy, int i0, int i1, float* sx, float* sy)
{
    const float a = e[0], b = e[1], c = e[2], d = e[3];
    for (int i = i0; i < i1; ++i) {
        const float dx = dx0 + float(i);
        sx[i] = cx + (a * dx + b * dy) - 0.5f;
        sy[i] = cy + (c * dx + d * dy) - 0.5f;
    }
}

// Halves at most for which foldRowBySegments pays: each crossing of a half's edge costs it a
// dozen angles, where foldRowTableBody takes one per pixel.
constexpr int kMaxSegmentHalves = 64;

// foldRowTableBody with the halves found by bisection: along a row the angle only falls (above the
// centre) or only rises (below it), so a row crosses few halves and each stretch between two
// crossings takes one matrix. The pixels get the halves foldRowTableBody gives them (the same
// angle in floats), but for the last place of an angle right on an edge, where the fold is
// continuous.
void foldRowBySegments(
    const FoldTable& t, float cx, float cy, float dx0, float dy, int n, float* sx, float* sy)
{
    if (n <= 0)
        return;
    const int last = t.halves - 1;
    const auto half = [&](int i) {
        const float h = (angleOfF(dy, dx0 + float(i)) - t.base) * t.perHalf;
        return std::clamp(int(h > 0 ? h : 0.0f), 0, last);
    };
    const auto fill = [&](int i0, int i1, int j) {
        picked<foldStretchBody>(t.m.data() + std::ptrdiff_t(j) * 4, cx, cy, dx0, dy, i0, i1, sx, sy);
    };
    // Pixels lo … hi, whose halves jl and jh are known.
    const auto split = [&](const auto& self, int lo, int hi, int jl, int jh) -> void {
        if (jl == jh) {
            fill(lo, hi + 1, jl);
        } else if (hi - lo <= 1) {
            fill(lo, lo + 1, jl);
            fill(hi, hi + 1, jh);
        } else {
            const int mid = lo + (hi - lo) / 2, jm = half(mid);
            self(self, lo, mid, jl, jm);
            self(self, mid, hi, jm, jh);
        }
    };
    split(split, 0, n - 1, half(0), half(n - 1));
}

// n bilinear samples of `in` at (sx, sy) (the sampler's origin at pixel corners), as the
// kaleidoscope reads them: inside the computed window the four pixels directly; near or beyond its
// edges the general sampler treats what lies outside as transparent. Built for AVX2 too.
[[gnu::always_inline]] inline void sampleFoldedRow(
    const TileView& in, const float* px, const float* py, float* o, int n)
{
    using Pair = float __attribute__((vector_size(32)));
    // Blocks in two steps: first, lane by lane, each sample's cell, its fractions and whether its
    // four pixels lie inside the window; then the samples, two pixels of a row weighed at once.
    constexpr int kBlock = 64;
    alignas(64) std::int32_t row[kBlock], column[kBlock], inside[kBlock];
    alignas(64) float fx[kBlock], fy[kBlock];
    const int x0 = in.rect.x, y0 = in.rect.y, x1 = in.rect.maxX() - 1, y1 = in.rect.maxY() - 1;
    const std::ptrdiff_t stride = in.stride;
    for (int i0 = 0; i0 < n; i0 += kBlock) {
        const int m = std::min(kBlock, n - i0);
        for (int j = 0; j < m; ++j) {
            const float sx = px[i0 + j], sy = py[i0 + j];
            const float gx = std::floor(sx), gy = std::floor(sy);
            // The cell, held within two pixels of the window so that it converts to an int in range
            // (a sample outside, or not a number, goes the slow way below); the tests are bitwise
            // ands, which vectorise.
            const int xa = int(std::max(float(x0 - 2), std::min(float(x1 + 1), gx)));
            const int ya = int(std::max(float(y0 - 2), std::min(float(y1 + 1), gy)));
            inside[j]
                = int(gx >= float(x0)) & int(gy >= float(y0)) & int(gx < float(x1)) & int(gy < float(y1));
            row[j] = ya - y0;
            column[j] = (xa - x0) * 4;
            fx[j] = sx - gx;
            fy[j] = sy - gy;
        }
        for (int j = 0; j < m; ++j) {
            float* const q = o + std::ptrdiff_t(i0 + j) * 4;
            if (!inside[j]) {
                const float sx = px[i0 + j], sy = py[i0 + j];
                const float gx = std::floor(sx), gy = std::floor(sy);
                if (!(gx + 1 >= float(x0) && gy + 1 >= float(y0) && gx <= float(x1) && gy <= float(y1)))
                    q[0] = q[1] = q[2] = q[3] = 0;
                else
                    sampleBilinear(in, double(sx) + 0.5, double(sy) + 0.5, q);
                continue;
            }
            // [a | c] and [b | d]: the left and right pixels of the cell's lower and upper rows.
            const float* const a = in.data + std::ptrdiff_t(row[j]) * stride + column[j];
            const Pixel4 pa = loadPixel(a), pb = loadPixel(a + 4);
            const Pixel4 pc = loadPixel(a + stride), pd = loadPixel(a + stride + 4);
            const Pair left = __builtin_shufflevector(pa, pc, 0, 1, 2, 3, 4, 5, 6, 7);
            const Pair right = __builtin_shufflevector(pb, pd, 0, 1, 2, 3, 4, 5, 6, 7);
            const Pair across = left + (right - left) * fx[j];
            const Pixel4 top = __builtin_shufflevector(across, across, 0, 1, 2, 3);
            const Pixel4 bottom = __builtin_shufflevector(across, across, 4, 5, 6, 7);
            storePixel(q, top + (bottom - top) * fy[j]);
        }
    }
}

// Mirror-folded wedges about the centre: the angle (radians) turns the pattern; count wedges
// (not rounded) fill the circle. Every position read lies in the first wedge (angles turn … turn +
// π / count), so the input is computed once per render over that sector's bounding box.
class KaleidoscopeNode : public ImageNode {
public:
    KaleidoscopeNode(NodePtr input, ImagePoint c, double count, double turn)
        : ImageNode(input->extent(), {input})
        , c_(c)
        , wedge_(M_PI / count)
        , turn_(turn)
        , table_(foldTable(wedge_, turn_))
        , bytes_(bytesOf(*inputs()[0]))
    {
    }

    bool prepares() const override { return true; }

    PixelRect inputRoi(std::size_t, const PixelRect& out) const override
    {
        const ImageRect r = out.toImageRect();
        const double fx = std::max(std::abs(r.minX() - c_.x), std::abs(r.maxX() - c_.x));
        const double fy = std::max(std::abs(r.minY() - c_.y), std::abs(r.maxY() - c_.y));
        const double rho = std::hypot(fx, fy) + 1;
        ImageRect box {c_.x - rho, c_.y - rho, 2 * rho, 2 * rho};
        if (wedge_ < M_PI / 2) {
            double x0 = c_.x, x1 = c_.x, y0 = c_.y, y1 = c_.y;
            const auto take = [&](double t) {
                x0 = std::min(x0, c_.x + rho * std::cos(t));
                x1 = std::max(x1, c_.x + rho * std::cos(t));
                y0 = std::min(y0, c_.y + rho * std::sin(t));
                y1 = std::max(y1, c_.y + rho * std::sin(t));
            };
            // The wedge's directions depend on the turn modulo a full turn; reduced, the walk
            // over the axes below takes at most two steps whatever the stored angle.
            const double turn = std::remainder(turn_, 2 * M_PI);
            take(turn);
            take(turn + wedge_);
            // The axis directions the wedge spans reach further than its ends.
            for (int k = int(std::ceil(turn / (M_PI / 2))); k * (M_PI / 2) <= turn + wedge_; ++k)
                take(k * (M_PI / 2));
            box = {x0 - 1, y0 - 1, x1 - x0 + 2, y1 - y0 + 2};
        }
        return PixelRect::enclosing(box).intersected(inputs()[0]->bounds());
    }

    std::shared_ptr<const void> prepare(RegionEvaluator& re, const PixelRect& needed) const override
    {
        auto st = std::make_shared<State>();
        st->r = inputRoi(0, needed);
        if (st->r.isEmpty() || bytes_)
            return st;
        st->px = re.buffer(std::size_t(st->r.width) * std::size_t(st->r.height) * 4);
        re.evaluateRegion(*inputs()[0], TileView {st->px.get(), st->r.width * 4, st->r});
        return st;
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        const auto* st = static_cast<const State*>(ctx.prepared(*this));
        if (!st || (!st->px && (!bytes_ || st->r.isEmpty()))) {
            out.clear();
            return;
        }
        const TileView in {st->px.get(), st->r.width * 4, st->r};
        const int n = out.rect.width;
        thread_local std::vector<double> wx, wy;
        thread_local std::vector<float> px, py;
        px.resize(std::size_t(n));
        py.resize(std::size_t(n));
        for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
            if (table_.halves > 0 && table_.halves <= kMaxSegmentHalves) {
                foldRowBySegments(table_, float(c_.x), float(c_.y), float(out.rect.x + 0.5 - c_.x),
                    float(y + 0.5 - c_.y), n, px.data(), py.data());
            } else if (table_.halves > 0) {
                picked<foldRowTableBody>(table_, float(c_.x), float(c_.y), float(out.rect.x + 0.5 - c_.x),
                    float(y + 0.5 - c_.y), n, px.data(), py.data());
            } else {
                wx.resize(std::size_t(n));
                wy.resize(std::size_t(n));
                picked<foldRowBody>(c_.x, c_.y, wedge_, turn_, out.rect.x, y, n, wx.data(), wy.data());
                for (int i = 0; i < n; ++i) {
                    px[std::size_t(i)] = float(wx[std::size_t(i)]);
                    py[std::size_t(i)] = float(wy[std::size_t(i)]);
                }
            }
            if (bytes_)
                sampleBytes(*st, px.data(), py.data(), out.row(y), n);
            else
                picked<sampleFoldedRow>(in, px.data(), py.data(), out.row(y), n);
        }
    }

private:
    struct State {
        PixelRect r;
        std::shared_ptr<float> px; // r's pixels, unless they are read from the picture's bytes
    };

    // A picture made from bytes, read straight from them on processors that have the instructions
    // of the byte sampler (a quarter of the memory of its working values); null otherwise.
    static const BgraNode* bytesOf(const ImageNode& input)
    {
#if defined(__x86_64__)
        return hasX86_64V3() ? dynamic_cast<const BgraNode*>(&input) : nullptr;
#else
        (void)input;
        return nullptr;
#endif
    }

    // n samples at (px, py) (origin at pixel corners) from the picture's bytes within st.r, what
    // lies outside it transparent: the values of sampleFoldedRow over r's working values.
    void sampleBytes(const State& st, const float* px, const float* py, float* o, int n) const
    {
#if defined(__x86_64__)
        double sx[kWarpRun], sy[kWarpRun];
        for (int i0 = 0; i0 < n; i0 += kWarpRun) {
            const int m = std::min(kWarpRun, n - i0);
            for (int i = 0; i < m; ++i) {
                sx[i] = double(px[i0 + i]) + 0.5;
                sy[i] = double(py[i0 + i]) + 0.5;
            }
            sampleBytesRunV3(
                *bytes_, st.r, PixelRect::unbounded(), false, sx, sy, o + 4 * std::ptrdiff_t(i0), m);
        }
#else
        (void)st, (void)px, (void)py, (void)o, (void)n;
#endif
    }

    ImagePoint c_;
    double wedge_, turn_;
    FoldTable table_;
    const BgraNode* bytes_; // the picture's bytes, sampled in place of its computed pixels
};

Image kaleidoscope(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const double n = p.number("inputCount");
    const double angle = p.number("inputAngle");
    const ImagePoint c = centre(p);
    if (!(n > 0) || !std::isfinite(n) || !std::isfinite(angle))
        return in;
    return Image(std::make_shared<KaleidoscopeNode>(in.node(), c, n, angle));
}
} // namespace

void addCellFilters(std::vector<FilterEntry>& t)
{
    t.push_back({"CICrystallize", crystallize});
    t.push_back({"CIPixellate", pixellate});
    t.push_back({"CIHexagonalPixellate", hexagonalPixellate});
    t.push_back({"CIPointillize", pointillize});
    t.push_back({"CIKaleidoscope", kaleidoscope});
}

} // namespace tx
