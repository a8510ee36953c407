#include "platform/image/gaussian_region.h"

#include "platform/image/bgra_node.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/pixel4.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tx {

namespace {
int floorTo(int v, int f)
{
    return int(std::floor(double(v) / f)) * f;
}
int ceilTo(int v, int f)
{
    return int(std::ceil(double(v) / f)) * f;
}

// The grid is at most sigma / 2 pixels coarse: the blur on it keeps a sigma of about 1.9 grid steps
// or more, which keeps the grid's own shape out of the response (below 1 % of its peak).
constexpr double kMinGridSigma = 2.0;
constexpr int kMaxFactor = 32;

int reductionFactor(double sigma)
{
    int f = 1;
    while (f < kMaxFactor && 2 * f * kMinGridSigma <= sigma)
        f *= 2;
    return f;
}

// Quadratic B-spline weights of the grid points at −1, 0 and +1 for a point u grid steps from the
// nearest one (|u| ≤ 1/2). They sum to 1 and their centre of mass is u.
double splineWeight(std::size_t d, double u)
{
    return d == 0 ? (0.5 - u) * (0.5 - u) / 2 : d == 1 ? 0.75 - u * u : (0.5 + u) * (0.5 + u) / 2;
}

// The spline weights for the f pixels of a block (pixel m lies (m + 0.5) / f − 0.5 grid steps from
// the block's own point), known at compile time for each grid factor.
template <int F> struct BlockWeights {
    static constexpr std::array<std::array<float, F>, 3> w = [] {
        std::array<std::array<float, F>, 3> a {};
        for (int m = 0; m < F; ++m) {
            const double u = (m + 0.5) / F - 0.5;
            a[0][std::size_t(m)] = float((0.5 - u) * (0.5 - u) / 2);
            a[1][std::size_t(m)] = float(0.75 - u * u);
            a[2][std::size_t(m)] = float((0.5 + u) * (0.5 + u) / 2);
        }
        return a;
    }();
};

// One input row spread across: h[g] (gw = bw + 2 points of 4 floats) receives from the blocks
// g − 2, g − 1 and g their pixels weighed by the spline. The middle share of a block is what its
// outer two leave (the weights sum to 1).
template <int F> [[gnu::always_inline]] inline void spreadRowBody(const float* row, int bw, float* h)
{
    constexpr auto& w = BlockWeights<F>::w;
    std::fill_n(h, std::size_t(bw + 2) * 4, 0.0f);
    for (int b = 0; b < bw; ++b) {
        const float* r = row + std::size_t(b) * F * 4;
        Pixel4 lo = splatPixel(0), hi = splatPixel(0), all = splatPixel(0);
        for (int m = 0; m < F; ++m) {
            const Pixel4 p = loadPixel(r + std::size_t(m) * 4);
            lo += p * splatPixel(w[0][std::size_t(m)]);
            hi += p * splatPixel(w[2][std::size_t(m)]);
            all += p;
        }
        float* o = h + std::size_t(b) * 4;
        storePixel(o, loadPixel(o) + lo);
        storePixel(o + 4, loadPixel(o + 4) + (all - lo - hi));
        storePixel(o + 8, loadPixel(o + 8) + hi);
    }
}

void spreadRowOf(int f, const float* row, int bw, float* h)
{
    if (f == 2)
        picked<spreadRowBody<2>>(row, bw, h);
    else
        picked<spreadRowBody<4>>(row, bw, h);
}

// Coarse grids: the spline weights of one tile's pixels on the grid points around their blocks
// (tiles are aligned to the blocks). Block b keeps three pixels of shares at 3·b in each of three
// planes: share dx of plane dy goes to the point dx − 1, dy − 1 away from the block's own.
template <int F> void spreadBlocks(const TileView& t, const PixelRect& s, int bw, int bh, float* shares)
{
    constexpr auto& w = BlockWeights<F>::w;
    const int i0 = (t.rect.x - s.x) / F, j0 = (t.rect.y - s.y) / F;
    const int nb = t.rect.width / F, nj = t.rect.height / F;
    for (int j = 0; j < nj; ++j)
        for (int i = 0; i < nb; ++i) {
            Pixel4 sum[9];
            for (auto& v : sum)
                v = splatPixel(0);
            for (int k = 0; k < F; ++k) {
                const float* r = t.row(t.rect.y + j * F + k) + std::size_t(i * F) * 4;
                // The middle share is what the outer two leave (the weights sum to 1).
                Pixel4 row[3] = {splatPixel(0), splatPixel(0), splatPixel(0)};
                for (int m = 0; m < F; ++m) {
                    const Pixel4 p = loadPixel(r + std::size_t(m) * 4);
                    row[0] += p * splatPixel(w[0][std::size_t(m)]);
                    row[1] += p;
                    row[2] += p * splatPixel(w[2][std::size_t(m)]);
                }
                row[1] -= row[0] + row[2];
                // The middle row of shares is likewise what the outer two leave.
                const Pixel4 w0 = splatPixel(w[0][std::size_t(k)]), w2 = splatPixel(w[2][std::size_t(k)]);
                for (int dx = 0; dx < 3; ++dx) {
                    sum[dx] += row[dx] * w0;
                    sum[dx + 3] += row[dx];
                    sum[dx + 6] += row[dx] * w2;
                }
            }
            // Shares are kept in three planes, one per row of points they reach, so that one row of
            // points reads three contiguous runs.
            const std::size_t plane = std::size_t(bw) * std::size_t(bh) * 12;
            float* o = shares + (std::size_t(j0 + j) * std::size_t(bw) + std::size_t(i0 + i)) * 12;
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = 0; dx < 3; ++dx) {
                    const Pixel4 v = dy == 1 ? sum[dx + 3] - sum[dx] - sum[dx + 6] : sum[dx + 3 * dy];
                    storePixel(o + std::size_t(dy) * plane + std::size_t(dx) * 4, v);
                }
        }
}

void spreadBlocksOf(int f, const TileView& t, const PixelRect& s, int bw, int bh, float* shares)
{
    switch (f) {
    case 8:
        return spreadBlocks<8>(t, s, bw, bh, shares);
    case 16:
        return spreadBlocks<16>(t, s, bw, bh, shares);
    default:
        return spreadBlocks<kMaxFactor>(t, s, bw, bh, shares);
    }
}

// Grids up to this factor are spread row by row from the input's rows held in memory, a band at a
// time (the margin of their blocks is small); coarser ones block by block from the input's tiles,
// whose shares take a few percent of the region's memory.
constexpr int kMaxRowFactor = 4;
// Rows of grid points per task of the row-by-row spread.
constexpr int kSpreadBand = 16;

// One spread row's shares added down: lo and hi weighed by the row's outer spline weights, all
// unweighed (n floats).
[[gnu::always_inline]] inline void addSharesBody(
    const float* h, float wlo, float whi, float* lo, float* hi, float* all, int n)
{
    for (int i = 0; i < n; ++i) {
        lo[i] += wlo * h[i];
        hi[i] += whi * h[i];
        all[i] += h[i];
    }
}

// A row of grid points from the shares of the three block rows that reach it (each null where
// that block row lies outside the region), weighed by wx[i]·wy (n floats).
[[gnu::always_inline]] inline void gridRowBody(
    const float* p0, const float* p1, const float* p2, const float* wx, float wy, float* o, int n)
{
    for (int i = 0; i < n; ++i) {
        float v = 0.0f;
        if (p0)
            v += p0[i];
        if (p1)
            v += p1[i];
        if (p2)
            v += p2[i];
        o[i] = v * (wx[i] * wy);
    }
}

// The middle shares of a block row: what the outer two leave (n floats).
[[gnu::always_inline]] inline void middleSharesBody(const float* lo, const float* hi, float* mid, int n)
{
    for (int i = 0; i < n; ++i)
        mid[i] -= lo[i] + hi[i];
}

// Rows of output per task of the separable passes.
constexpr int kBandRows = 8;

// Rows of a region of `width` pixels whose working values fit GaussianRegion::kInputBandBytes.
int rowsWithinBand(int width)
{
    return int(std::min<std::size_t>(
        GaussianRegion::kInputBandBytes / (std::size_t(std::max(width, 1)) * 16), std::size_t(1) << 30));
}

// Rows of a region of `width` pixels whose working values stay in the processor's last-level
// cache between a band's evaluation and its spread, rather than going out to memory and back.
int rowsWithinCache(int width)
{
    constexpr std::size_t kCachedBandBytes = std::size_t(8) << 20;
    return int(kCachedBandBytes / (std::size_t(std::max(width, 1)) * 16));
}

// Evaluates input over s band by band, one buffer from the evaluator's pool holding a band at a
// time, and hands each to fn: band k holds rows rows(k) = [first, end) of s (counted from s.y; both
// never decreasing with k). Rows two bands share are moved up, not evaluated again.
void evaluateInBands(RegionEvaluator& re, const ImageNode& input, const PixelRect& s, int bands,
    const std::function<std::pair<int, int>(int)>& rows, const std::function<void(const TileView&, int)>& fn)
{
    int most = 0;
    for (int k = 0; k < bands; ++k)
        most = std::max(most, rows(k).second - rows(k).first);
    const std::ptrdiff_t stride = std::ptrdiff_t(s.width) * 4;
    const std::shared_ptr<float> px = re.buffer(std::size_t(stride) * std::size_t(most));
    int held0 = 0, held1 = 0; // the rows in the buffer, from its top
    for (int k = 0; k < bands; ++k) {
        const auto [first, end] = rows(k);
        int from = first;
        if (first < held1) {
            std::memmove(px.get(), px.get() + (first - held0) * stride,
                std::size_t(held1 - first) * std::size_t(stride) * sizeof(float));
            from = held1;
        }
        if (from < end)
            re.evaluateRegion(input,
                TileView {
                    px.get() + (from - first) * stride, int(stride), {s.x, s.y + from, s.width, end - from}});
        held0 = first;
        held1 = end;
        fn(TileView {px.get(), int(stride), {s.x, s.y + first, s.width, end - first}}, k);
    }
}

// out = the symmetric kernel w down and across in (which covers out.rect grown by its radius).
void separablePass(RegionEvaluator& re, const TileView& in, const TileView& out, const std::vector<float>& w)
{
    const int r = int(w.size()) - 1;
    separableBlur([&re](int count, const std::function<void(int)>& body) { re.parallelFor(count, body); },
        in.at(out.rect.x - r, out.rect.y - r), in.stride, out.data, out.stride, out.rect.width,
        out.rect.height, 4, w);
}
} // namespace

void separableBlur(const std::function<void(int, const std::function<void(int)>&)>& parallelFor,
    const float* in, std::ptrdiff_t inStride, float* out, std::ptrdiff_t outStride, int width, int height,
    int channels, const std::vector<float>& w)
{
    const int r = int(w.size()) - 1;
    parallelFor((height + kBandRows - 1) / kBandRows, [&](int band) {
        thread_local std::vector<float> down, downNext;
        thread_local std::vector<const float*> src;
        const int wide = (width + 2 * r) * channels;
        down.resize(std::size_t(wide));
        downNext.resize(std::size_t(wide));
        src.resize(std::size_t(2 * r + 2));
        const auto across = [&](const float* row, int y) {
            for (int j = 0; j <= 2 * r; ++j)
                src[std::size_t(j)] = row + std::ptrdiff_t(j) * channels;
            symmetricTaps(src.data(), w, out + y * outStride, width * channels);
        };
        const int end = std::min(height, (band + 1) * kBandRows);
        int y = band * kBandRows;
        // Two rows at a time down (they share all but two of their rows), each then across.
        for (; y + 1 < end; y += 2) {
            for (int j = 0; j <= 2 * r + 1; ++j)
                src[std::size_t(j)] = in + (y + j) * inStride;
            symmetricTapsPair(src.data(), w, down.data(), downNext.data(), wide);
            across(down.data(), y);
            across(downNext.data(), y + 1);
        }
        for (; y < end; ++y) {
            for (int j = 0; j <= 2 * r; ++j)
                src[std::size_t(j)] = in + (y + j) * inStride;
            symmetricTaps(src.data(), w, down.data(), wide);
            across(down.data(), y);
        }
    });
}

std::vector<float> gaussianHalfWeights(double sigma, int radius)
{
    std::vector<double> e(std::size_t(radius) + 1);
    double sum = 0;
    for (int k = 0; k <= radius; ++k) {
        e[std::size_t(k)] = std::exp(-double(k) * k / (2 * sigma * sigma));
        sum += k == 0 ? e[0] : 2 * e[std::size_t(k)];
    }
    std::vector<float> w(e.size());
    for (std::size_t k = 0; k < e.size(); ++k)
        w[k] = float(e[k] / sum);
    // The centre weight moved by a few units in the last place so that the taps, added in float in
    // symmetricTaps' order, give exactly 1: an opaque picture stays exactly opaque, which lets the
    // layers above it skip what lies beneath.
    const auto total = [&w] {
        float t = w[0];
        for (std::size_t k = 1; k < w.size(); ++k)
            t += 2 * w[k];
        return t;
    };
    for (int step = 0; step < 64 && total() != 1.0f; ++step)
        w[0] = std::nextafter(w[0], total() < 1.0f ? 2.0f : 0.0f);
    return w;
}

GaussianRegion::GaussianRegion(double sigma)
    : factor_(reductionFactor(sigma))
{
    const double f = factor_;
    // Spreading and reading back each add the spline's variance, f² / 4.
    const double v = sigma * sigma - (factor_ > 1 ? f * f / 2 : 0.0);
    lowSigma_ = std::sqrt(std::max(v, 0.01)) / f;
    lowRadius_ = std::max(1, int(std::ceil(3 * lowSigma_)));
    margin_ = factor_ * (lowRadius_ + 3);
    taps_ = gaussianHalfWeights(lowSigma_, lowRadius_);
    for (int m = 0; m < factor_; ++m)
        for (std::size_t d = 0; d < 3; ++d)
            weights_[d].push_back(float(splineWeight(d, (m + 0.5) / f - 0.5)));
    const auto at = [&](int m, std::size_t d) { return splineWeight(d, (m + 0.5) / f - 0.5); };
    for (std::size_t d = 0; d < 3; ++d) {
        diff_[0][d] = float(at(0, d));
        diff_[1][d] = float(at(1, d) - at(0, d));
        diff_[2][d] = float(at(2, d) - 2 * at(1, d) + at(0, d));
    }
}

PixelRect GaussianRegion::inputRect(const PixelRect& out) const
{
    const PixelRect g = out.outset(margin_, margin_);
    const int x0 = floorTo(g.x, factor_), y0 = floorTo(g.y, factor_);
    return {x0, y0, ceilTo(g.maxX(), factor_) - x0, ceilTo(g.maxY(), factor_) - y0};
}

GaussianRegion::Blurred GaussianRegion::blur(
    RegionEvaluator& re, const TileView& in, const PixelRect& needed) const
{
    if (factor_ == 1) {
        Blurred b;
        b.rect = needed;
        b.pixels = re.buffer(std::size_t(needed.width) * std::size_t(needed.height) * 4);
        separablePass(re, in, TileView {b.pixels.get(), needed.width * 4, needed}, taps_);
        return b;
    }
    if (factor_ <= kMaxRowFactor)
        return blurGrid(re, needed, in.rect, [&](float* grid, int bw, int bh) {
            spreadByRows(
                re, [&](int y) -> const float* { return in.row(y); }, in.rect.y, bw, bh, 0, bh + 2, grid);
        });
    return blurGrid(re, needed, in.rect, [&](float* grid, int bw, int bh) {
        const std::shared_ptr<float> shares = re.buffer(std::size_t(bw) * std::size_t(bh) * 9 * 4);
        // The region in tiles of whole blocks, as a render would cut it.
        constexpr int kTileW = 256, kTileH = 64;
        const int cols = (in.rect.width + kTileW - 1) / kTileW, rows = (in.rect.height + kTileH - 1) / kTileH;
        re.parallelFor(cols * rows, [&](int i) {
            const int x0 = in.rect.x + (i % cols) * kTileW, y0 = in.rect.y + (i / cols) * kTileH;
            spreadBlocksOf(factor_,
                in.sub(
                    {x0, y0, std::min(kTileW, in.rect.maxX() - x0), std::min(kTileH, in.rect.maxY() - y0)}),
                in.rect, bw, bh, shares.get());
        });
        gatherBlocks(re, shares.get(), bw, bh, grid);
    });
}

GaussianRegion::Blurred GaussianRegion::blur(
    RegionEvaluator& re, const ImageNode& input, const PixelRect& needed) const
{
    const PixelRect s = inputRect(needed);
    if (const std::optional<TileView> h = re.held(input, s))
        return blur(re, *h, needed);
    // The input is evaluated a band of rows at a time, each band blurred or spread before the next
    // is made: the same values as from the whole region held at once.
    if (factor_ == 1) {
        Blurred b;
        b.rect = needed;
        b.pixels = re.buffer(std::size_t(needed.width) * std::size_t(needed.height) * 4);
        const TileView out {b.pixels.get(), needed.width * 4, needed};
        // Bands of output rows, each from its own rows of s and the kernel's radius around them.
        const int r = int(taps_.size()) - 1;
        const int top = needed.y - r - s.y; // the first row of s that output row 0 reads
        const int step = std::max(kBandRows, (rowsWithinBand(s.width) - 2 * r) / kBandRows * kBandRows);
        evaluateInBands(
            re, input, s, (needed.height + step - 1) / step,
            [&](int k) {
                return std::pair {top + k * step, top + std::min(needed.height, (k + 1) * step) + 2 * r};
            },
            [&](const TileView& in, int k) {
                const int y = needed.y + k * step;
                separablePass(
                    re, in, out.sub({needed.x, y, needed.width, std::min(step, needed.maxY() - y)}), taps_);
            });
        return b;
    }
    // An opaque 8-bit picture clamped to its extent (a decoded frame) is read a row at a time
    // straight from its bytes into the cache of the thread that spreads it, with no band between.
    if (const BgraNode* bytes = clampedOpaqueBytes(input); bytes && factor_ <= kMaxRowFactor)
        return blurGrid(re, needed, s, [&](float* grid, int bw, int bh) {
            spreadByRows(
                re,
                [&](int y) -> const float* {
                    thread_local std::vector<float> row;
                    row.resize(std::size_t(s.width) * 4);
                    bytes->readClampedRow(s.x, y, s.width, row.data());
                    return row.data();
                },
                s.y, bw, bh, 0, bh + 2, grid);
        });
    if (factor_ <= kMaxRowFactor)
        return blurGrid(re, needed, s, [&](float* grid, int bw, int bh) {
            // Bands of grid rows, each from the rows of the blocks it reads: its own and the two
            // block rows above them.
            const int f = factor_, gh = bh + 2;
            const int rows = std::min(rowsWithinBand(s.width), rowsWithinCache(s.width));
            const int step = std::max(kSpreadBand, (rows / f - 2) / kSpreadBand * kSpreadBand);
            evaluateInBands(
                re, input, s, (gh + step - 1) / step,
                [&](int k) {
                    return std::pair {std::max(0, k * step - 2) * f, std::min(bh, (k + 1) * step) * f};
                },
                [&](const TileView& in, int k) {
                    spreadByRows(
                        re, [&](int y) -> const float* { return in.row(y); }, s.y, bw, bh, k* step,
                        std::min(gh, (k + 1) * step), grid);
                });
        });
    return blurGrid(re, needed, s, [&](float* grid, int bw, int bh) {
        const std::shared_ptr<float> shares = re.buffer(std::size_t(bw) * std::size_t(bh) * 9 * 4);
        re.evaluateTiles(
            input, s, [&](const TileView& t) { spreadBlocksOf(factor_, t, s, bw, bh, shares.get()); });
        gatherBlocks(re, shares.get(), bw, bh, grid);
    });
}

// The grid over s spread by `spread`, then blurred. Only points at least the radius inside are
// blurred: the margin keeps every point that a read of the region needs that far inside.
GaussianRegion::Blurred GaussianRegion::blurGrid(RegionEvaluator& re, const PixelRect& needed,
    const PixelRect& s, const std::function<void(float* grid, int bw, int bh)>& spread) const
{
    Blurred b;
    b.rect = needed;
    // Grid point i + 1 sits at the centre of block i; one more point beyond each edge.
    b.s = s;
    const int bw = s.width / factor_, bh = s.height / factor_;
    b.gw = bw + 2;
    b.gh = bh + 2;
    // Both grids are taken before the spread takes its own buffers (the input's band, the blocks'
    // shares) and gives them back: the pool keeps no more than was out at once, and so keeps all
    // three for the next frame only when all three were out together.
    const std::shared_ptr<float> grid = re.buffer(std::size_t(b.gw) * std::size_t(b.gh) * 4);
    b.pixels = re.buffer(std::size_t(b.gw) * std::size_t(b.gh) * 4);
    spread(grid.get(), bw, bh);
    const PixelRect all {0, 0, b.gw, b.gh};
    const int r = lowRadius_;
    separablePass(re, TileView {grid.get(), b.gw * 4, all},
        TileView {b.pixels.get(), b.gw * 4, all}.sub({r, r, b.gw - 2 * r, b.gh - 2 * r}), taps_);
    return b;
}

// The weight that the blocks of a row of `blocks` give grid point g along one axis.
double GaussianRegion::reached(int g, int blocks) const
{
    double w = 0;
    for (std::size_t d = 0; d < 3; ++d) {
        const int b = g - int(d); // the block whose share d lands on point g
        if (b >= 0 && b < blocks)
            for (const float v : weights_[d])
                w += v;
    }
    return w;
}

// Narrow grids: sums each grid point's shares and divides by the weight that reached it, giving a
// value per pixel. Points at the region's edges miss the shares of blocks beyond it; dividing by
// the weight that did arrive keeps a constant constant there. Rows of points g0 … g1 − 1 are made
// in bands of kSpreadBand on the evaluator's threads, reading the rows of blocks gy − 2 … gy from
// `in` (block row bj starts at row sy + bj·f); each band spreads the rows of the blocks it reads
// itself, so the result does not depend on how the work was split.
void GaussianRegion::spreadByRows(
    RegionEvaluator& re, const RowSource& row, int sy, int bw, int bh, int g0, int g1, float* grid) const
{
    const int f = factor_, gw = bw + 2;
    const std::size_t n = std::size_t(gw) * 4;
    std::vector<float> wx(n);
    for (int g = 0; g < gw; ++g)
        std::fill_n(wx.begin() + std::ptrdiff_t(g) * 4, 4, float(1 / reached(g, bw)));
    constexpr int kBand = kSpreadBand;
    re.parallelFor((g1 - g0 + kBand - 1) / kBand, [&](int band) {
        // The three shares (to the point below, its own, above) of the last three block rows, by
        // block row modulo 3.
        thread_local std::vector<float> spread, shares;
        spread.resize(n);
        shares.resize(9 * n);
        const auto part = [&](int bj, int d) { return shares.data() + std::size_t((bj % 3) * 3 + d) * n; };
        int made = -1;
        const auto make = [&](int bj) {
            float* lo = part(bj, 0);
            float* mid = part(bj, 1);
            float* hi = part(bj, 2);
            std::fill_n(lo, n, 0.0f);
            std::fill_n(mid, n, 0.0f);
            std::fill_n(hi, n, 0.0f);
            for (int k = 0; k < f; ++k) {
                spreadRowOf(f, row(sy + bj * f + k), bw, spread.data());
                picked<addSharesBody>(spread.data(), weights_[0][std::size_t(k)], weights_[2][std::size_t(k)],
                    lo, hi, mid, int(n));
            }
            picked<middleSharesBody>(lo, hi, mid, int(n));
        };
        const int first = g0 + band * kBand, end = std::min(g1, first + kBand);
        for (int gy = first; gy < end; ++gy) {
            for (int bj = std::max({made + 1, gy - 2, 0}); bj <= std::min(gy, bh - 1); ++bj) {
                make(bj);
                made = bj;
            }
            const float wy = float(1 / reached(gy, bh));
            const float* p[3] = {};
            for (int d = 0; d < 3; ++d)
                if (const int bj = gy - d; bj >= 0 && bj < bh)
                    p[d] = part(bj, d);
            picked<gridRowBody>(p[0], p[1], p[2], wx.data(), wy, grid + std::size_t(gy) * n, int(n));
        }
    });
}

// Coarse grids: sums the blocks' shares at each grid point in a fixed order (so that the result
// does not depend on how the region was cut into tiles) and divides by the weight that reached it.
void GaussianRegion::gatherBlocks(RegionEvaluator& re, const float* shares, int bw, int bh, float* grid) const
{
    const int gw = bw + 2, gh = bh + 2;
    const std::size_t plane = std::size_t(bw) * std::size_t(bh) * 12;
    std::vector<float> wx(std::size_t(gw), 0);
    for (int g = 0; g < gw; ++g)
        wx[std::size_t(g)] = float(1 / reached(g, bw));
    re.parallelFor(gh, [&](int gy) {
        const float wy = float(1 / reached(gy, bh));
        float* o = grid + std::size_t(gy) * std::size_t(gw) * 4;
        // Rows of blocks whose shares reach this row of points (share dy of block row gy − dy).
        const float* rows[3] = {};
        for (int dy = 0; dy < 3; ++dy) {
            const int bj = gy - dy;
            if (bj >= 0 && bj < bh)
                rows[dy] = shares + std::size_t(dy) * plane + std::size_t(bj) * std::size_t(bw) * 12;
        }
        for (int gx = 0; gx < gw; ++gx) {
            Pixel4 sum = splatPixel(0);
            const int dx0 = std::max(0, gx - bw + 1), dx1 = std::min(2, gx);
            for (int dy = 0; dy < 3; ++dy) {
                if (!rows[dy])
                    continue;
                for (int dx = dx0; dx <= dx1; ++dx)
                    sum += loadPixel(rows[dy] + std::size_t(gx - dx) * 12 + std::size_t(dx) * 4);
            }
            storePixel(o + std::size_t(gx) * 4, sum * splatPixel(wx[std::size_t(gx)] * wy));
        }
    });
}

namespace {
// Four floats twice: the same point or pixel of two neighbouring blocks.
using BlockPair = float __attribute__((vector_size(32)));

// What a row of read needs besides its points: the forward differences of the spline weights.
struct ReadSteps {
    const std::array<std::array<float, 3>, 3>* diff;
    int f;
};

// One output row of read: the row of points `mixed` (block b's three points from b − b0 on) read
// across into out (pixels x0 … x1 − 1 of the working space) for blocks b0 … b1 − 1, the block
// holding pixel sx + b·f. Two whole blocks a step where they lie inside the row, the value of each
// pixel stepped by forward differences from its block's first pixel as for a lone block. Built for
// AVX2 too.
[[gnu::always_inline]] inline void readRowBody(
    const float* mixed, const ReadSteps& k, int b0, int b1, int sx, int x0, int x1, float* o)
{
    const auto& d = *k.diff;
    const int f = k.f;
    const auto block = [&](int b) __attribute__((always_inline))
    {
        const int from = std::max(x0, sx + b * f), to = std::min(x1, sx + (b + 1) * f);
        const float* m = mixed + std::size_t(b - b0) * 4;
        const Pixel4 m0 = loadPixel(m), m1 = loadPixel(m + 4), m2 = loadPixel(m + 8);
        Pixel4 v = m0 * splatPixel(d[0][0]) + m1 * splatPixel(d[0][1]) + m2 * splatPixel(d[0][2]);
        Pixel4 d1 = m0 * splatPixel(d[1][0]) + m1 * splatPixel(d[1][1]) + m2 * splatPixel(d[1][2]);
        const Pixel4 d2 = m0 * splatPixel(d[2][0]) + m1 * splatPixel(d[2][1]) + m2 * splatPixel(d[2][2]);
        for (int i = sx + b * f; i < from; ++i) {
            v += d1;
            d1 += d2;
        }
        for (int i = from; i < to; ++i) {
            storePixel(o + std::size_t(i - x0) * 4, v);
            v += d1;
            d1 += d2;
        }
    };
    int b = b0;
    // The first block may start left of the row.
    if (b < b1 && sx + b * f < x0)
        block(b++);
    for (; b + 2 <= b1 && sx + (b + 2) * f <= x1; b += 2) {
        const float* m = mixed + std::size_t(b - b0) * 4;
        BlockPair m0, m1, m2;
        std::memcpy(&m0, m, sizeof m0);
        std::memcpy(&m1, m + 4, sizeof m1);
        std::memcpy(&m2, m + 8, sizeof m2);
        BlockPair v = m0 * d[0][0] + m1 * d[0][1] + m2 * d[0][2];
        BlockPair d1 = m0 * d[1][0] + m1 * d[1][1] + m2 * d[1][2];
        const BlockPair d2 = m0 * d[2][0] + m1 * d[2][1] + m2 * d[2][2];
        float* p = o + std::size_t(sx + b * f - x0) * 4;
        for (int i = 0; i < f; ++i) {
            storePixel(p + std::size_t(i) * 4, __builtin_shufflevector(v, v, 0, 1, 2, 3));
            storePixel(p + std::size_t(i + f) * 4, __builtin_shufflevector(v, v, 4, 5, 6, 7));
            v += d1;
            d1 += d2;
        }
    }
    for (; b < b1; ++b)
        block(b);
}
} // namespace

// Reads the grid back with the spline weights: rows of the grid are first combined into one row per
// output row, then each output pixel weighs three of its points.
void GaussianRegion::read(const Blurred& st, const TileView& out) const
{
    if (factor_ == 1) {
        const TileView v {st.pixels.get(), st.rect.width * 4, st.rect};
        for (int y = out.rect.y; y < out.rect.maxY(); ++y)
            std::copy_n(v.at(out.rect.x, y), std::size_t(out.rect.width) * 4, out.row(y));
        return;
    }
    const int f = factor_;
    const auto at = [&](int i, int j) {
        return st.pixels.get() + (std::size_t(j) * std::size_t(st.gw) + std::size_t(i)) * 4;
    };
    // Output pixels lie in blocks b0 … b1 − 1 (block b centred on grid point b + 1).
    const int b0 = floorTo(out.rect.x - st.s.x, f) / f;
    const int b1 = ceilTo(out.rect.maxX() - st.s.x, f) / f;
    const int points = b1 - b0 + 2;
    thread_local std::vector<float> mixed;
    mixed.resize(std::size_t(points) * 4);
    for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
        const int by = (y - st.s.y) / f, ky = (y - st.s.y) - by * f;
        const float *r0 = at(b0, by), *r1 = at(b0, by + 1), *r2 = at(b0, by + 2);
        const Pixel4 wy0 = splatPixel(weights_[0][std::size_t(ky)]);
        const Pixel4 wy1 = splatPixel(weights_[1][std::size_t(ky)]);
        const Pixel4 wy2 = splatPixel(weights_[2][std::size_t(ky)]);
        float* mp = mixed.data();
        for (int p = 0; p < points * 4; p += 4)
            storePixel(mp + p, loadPixel(r0 + p) * wy0 + loadPixel(r1 + p) * wy1 + loadPixel(r2 + p) * wy2);
        // Block by block. Across a block the three weights are quadratics of the place in it, so
        // the output is one quadratic, stepped by forward differences from the block's first pixel
        // (the same steps whichever tile the pixel falls in).
        picked<readRowBody>(
            mixed.data(), ReadSteps {&diff_, f}, b0, b1, st.s.x, out.rect.x, out.rect.maxX(), out.row(y));
    }
}

std::optional<TileView> GaussianRegion::held(const Blurred& b, const PixelRect& r)
{
    if (b.gw != 0 || !b.pixels || r.isEmpty() || !b.rect.contains(r))
        return std::nullopt;
    return TileView {b.pixels.get(), b.rect.width * 4, b.rect}.sub(r);
}

} // namespace tx
