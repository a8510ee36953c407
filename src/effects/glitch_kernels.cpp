// The glitch kernels: the RGB split, the torn blocks, the two in one pass and the chroma bleed.
#include "effects/kernels.h"

#include "effects/kernel_support.h"
#include "effects/kernels_v3.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/kernel_sampler.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tx {

namespace {
using kernel_support::arg;
using kernel_support::dot;
using kernel_support::fract;
using kernel_support::present;
using kernel_support::rgb;

// The general kernels come with row functions: what is constant along a row (the split's offset,
// a block row's tear) is worked out once per row, and the samples are read inline.
Pixel rgbSplitAt(const KernelSampler& s, double x, double y, double dx, double dy)
{
    const Pixel c = s.sample(x, y);
    return Pixel {s.sample(x + dx, y + dy).r, c.g, s.sample(x - dx, y - dy).b, c.a};
}

// n pixels of red from `ahead`, green and alpha from `at` and blue from `behind` (v3::splitChannelsRow
// on AVX2, where the compiler's own vector form takes the pixels apart and back together).
void splitChannels(const float* ahead, const float* at, const float* behind, float* o, int n)
{
#if defined(__x86_64__)
    if (hasX86_64V3())
        return v3::splitChannelsRow(ahead, at, behind, o, n);
#endif
    for (int k = 0; k < 4 * n; k += 4) {
        o[k] = ahead[k];
        o[k + 1] = at[k + 1];
        o[k + 2] = behind[k + 2];
        o[k + 3] = at[k + 3];
    }
}

// n pixels of row y from pixel x with red moved by (dx, dy) and blue by the opposite.
void splitRow(const KernelSampler& s, float* o, int n, int x, int y, double dx, double dy)
{
    // Moved by whole pixels, with the three runs inside what was read: the samples are those
    // pixels themselves, read in place.
    if (dx == std::floor(dx) && dy == std::floor(dy) && std::abs(dx) < 1e6 && std::abs(dy) < 1e6) {
        const int ix = int(dx), iy = int(dy);
        const float* ahead = s.pixel(x + ix, y + iy);
        const float* at = s.pixel(x, y);
        const float* behind = s.pixel(x - ix, y - iy);
        if (ahead && at && behind && s.pixel(x + ix + n - 1, y + iy) && s.pixel(x + n - 1, y)
            && s.pixel(x - ix + n - 1, y - iy)) {
            splitChannels(ahead, at, behind, o, n);
            return;
        }
    }
    thread_local std::vector<float> ahead, behind;
    ahead.resize(std::size_t(n) * 4);
    behind.resize(std::size_t(n) * 4);
    s.sampleShiftedRow(x, y, dx, dy, n, ahead.data());
    s.sampleShiftedRow(x, y, -dx, -dy, n, behind.data());
    s.sampleShiftedRow(x, y, 0, 0, n, o);
    splitChannels(ahead.data(), o, behind.data(), o, n);
}

const GeneralKernel kRgbSplit(
    [](std::span<const KernelSampler> in, ImagePoint pos, std::span<const ImageVector> a) {
        const double amt = arg(a, 0), ang = arg(a, 1);
        return rgbSplitAt(in[0], pos.x, pos.y, std::cos(ang) * amt, std::sin(ang) * amt);
    },
    // Each channel's taps lie one offset away from every pixel: the row is sampled three times
    // whole, moved ahead, not at all and moved back, and the channels taken from each.
    [](std::span<const KernelSampler> in, float* o, int n, int x, int y, std::span<const ImageVector> a) {
        const double amt = arg(a, 0), ang = arg(a, 1);
        splitRow(in[0], o, n, x, y, std::cos(ang) * amt, std::sin(ang) * amt);
    });

// n pixels with red, green and blue turned round (green into red, blue into green, red into blue).
void rotateChannels(float* o, int n)
{
    for (int k = 0; k < 4 * n; k += 4) {
        const float red = o[k];
        o[k] = o[k + 1];
        o[k + 1] = o[k + 2];
        o[k + 2] = red;
    }
}

// One block row's tear: its sideways offset in pixels and whether its channels rotate.
struct BlockRow {
    float off;
    bool swap;
};

} // namespace

double blockReach(double amt)
{
    return 130 * std::min(std::abs(amt), 1e4) + 2;
}

namespace {
// The sideways offset of block row `row` (the row's index, floor(y / bs)).
float blockOffset(float row, float t, float amt)
{
    const float n = fract(std::sin(row * 12.9898f + std::floor(t * 12) * 78.233f) * 43758.5453f);
    return n > 1 - amt * 0.6f ? (n - 0.5f) * amt * 260 : 0.0f;
}

BlockRow blockRow(double y, std::span<const ImageVector> a)
{
    const float t = arg(a, 0), amt = arg(a, 1), bs = arg(a, 2);
    const float row = std::floor(float(y) / bs);
    const float q = fract(std::sin(row * 3.17f + std::floor(t * 8) * 11.1f) * 9431.7f);
    return {blockOffset(row, t, amt), q > 1 - amt * 0.15f};
}
} // namespace

ImageRect blocksRegion(const ImageRect& dest, double t, double amt, double bs)
{
    const double reach = blockReach(amt);
    // Rows too many to go through one by one, or none finite: the farthest any row reaches.
    if (!(dest.height <= 4096 && std::abs(dest.y) < 1e9))
        return dest.insetBy(-reach, 0);
    // Each block row's offset once, however many of its pixel rows dest holds.
    const float ft = float(t), famt = float(amt), fbs = float(bs);
    double far = 0;
    float last = std::numeric_limits<float>::quiet_NaN();
    for (double y = std::floor(dest.y); y < dest.maxY(); ++y) {
        const float row = std::floor(float(y + 0.5) / fbs);
        if (row == last)
            continue;
        last = row;
        far = std::max(far, std::abs(double(blockOffset(row, ft, famt))));
    }
    return far > 0 ? dest.insetBy(-std::min(far + 2, reach), 0) : dest;
}

namespace {
Pixel blockAt(const KernelSampler& s, double x, double y, const BlockRow& r)
{
    const Pixel c = s.sample(x + r.off, y);
    return r.swap ? Pixel {c.g, c.b, c.r, c.a} : c;
}

const GeneralKernel kBlocks(
    [](std::span<const KernelSampler> in, ImagePoint pos, std::span<const ImageVector> a) {
        return blockAt(in[0], pos.x, pos.y, blockRow(pos.y, a));
    },
    [](std::span<const KernelSampler> in, float* o, int n, int x, int y, std::span<const ImageVector> a) {
        const BlockRow r = blockRow(y + 0.5, a);
        in[0].sampleShiftedRow(x, y, r.off, 0, n, o);
        if (r.swap)
            rotateChannels(o, n);
    });

} // namespace

void tornRow(RowSource row, float* o, int n, int x, int y, std::span<const ImageVector> tear, int x0, int x1)
{
    const BlockRow r = blockRow(y + 0.5, tear);
    if (x1 <= x0 || !(std::abs(r.off) < 1e6)) {
        std::fill(o, o + std::ptrdiff_t(n) * 4, 0.0f);
        return;
    }
    // The tear reads columns j0 … j0 + m − 1 of the clamped picture, the last with weight t.
    const double k = std::floor(double(r.off));
    const float t = float(double(r.off) - k);
    const int j0 = x + int(k), m = n + (t != 0 ? 1 : 0);
    const int c0 = std::clamp(j0, x0, x1 - 1), c1 = std::clamp(j0 + m - 1, x0, x1 - 1);
    if (t == 0 && c0 == j0 && c1 == j0 + m - 1)
        row(o, n, j0);
    else {
        // Columns left of x0 repeat the picture's first, those from x1 on its last.
        thread_local std::vector<float> run;
        run.resize(std::size_t(m) * 4);
        const int lead = std::clamp(c0 - j0, 0, m - 1), inner = std::min(c1 - c0 + 1, m - lead);
        float* mid = run.data() + std::ptrdiff_t(lead) * 4;
        row(mid, inner, c0);
        for (int i = 0; i < lead; ++i)
            std::copy(mid, mid + 4, run.data() + std::ptrdiff_t(i) * 4);
        const float* last = mid + std::ptrdiff_t(inner - 1) * 4;
        for (int i = lead + inner; i < m; ++i)
            std::copy(last, last + 4, run.data() + std::ptrdiff_t(i) * 4);
        KernelSampler::mixAlongRow(run.data(), t, n, o);
    }
    if (r.swap)
        rotateChannels(o, n);
}

namespace {
// The pixel form of kSplitBlocks: the split's picture, its columns clamped to [x0, x1), sampled
// where the row's tear moves the pixel.
Pixel splitBlockAt(const KernelSampler& s, double x, double y, std::span<const ImageVector> a)
{
    const double d = arg(a, 0), x0 = arg(a, 4), x1 = arg(a, 5);
    const BlockRow r = blockRow(y, a.subspan(1));
    if (!(x1 > x0))
        return {};
    const auto split = [&](double col) { return rgbSplitAt(s, std::clamp(col, x0, x1 - 1) + 0.5, y, d, 0); };
    const double fx = x + r.off - 0.5, ix = std::floor(fx);
    const float t = float(fx - ix);
    const Pixel p0 = split(ix), p1 = split(ix + 1);
    const Pixel c {p0.r + (p1.r - p0.r) * t, p0.g + (p1.g - p0.g) * t, p0.b + (p1.b - p0.b) * t,
        p0.a + (p1.a - p0.a) * t};
    return r.swap ? Pixel {c.g, c.b, c.r, c.a} : c;
}

// The channel split along the row by d, then the block tear of the split's picture clamped to its
// columns [x0, x1), in one pass: a row's split is worked out only over the columns its tear reads,
// straight into the output where the row is not moved. The same pixels as kRgbSplit followed by
// kBlocks over the split clamped to its extent, without the split's whole picture in between.
const GeneralKernel kSplitBlocks(
    [](std::span<const KernelSampler> in, ImagePoint pos, std::span<const ImageVector> a) {
        return splitBlockAt(in[0], pos.x, pos.y, a);
    },
    [](std::span<const KernelSampler> in, float* o, int n, int x, int y, std::span<const ImageVector> a) {
        const double d = arg(a, 0);
        const auto split = [&](float* out, int count, int j) { splitRow(in[0], out, count, j, y, d, 0); };
        tornRow(split, o, n, x, y, a.subspan(1, 3), int(arg(a, 4)), int(arg(a, 5)));
    });

// The pixel c with its own brightness and the colour of avg.
[[gnu::always_inline]] inline Pixel bleedOf(const Pixel& c, const C3& avg)
{
    constexpr C3 w {0.299f, 0.587f, 0.114f};
    const float luma = dot(rgb(c), w);
    const float ca = dot(avg, w);
    const C3 o = C3 {luma, luma, luma} + (avg - C3 {ca, ca, ca}) * 1.15f;
    return Pixel {std::clamp(o.r, 0.0f, 1.0f), std::clamp(o.g, 0.0f, 1.0f), std::clamp(o.b, 0.0f, 1.0f), c.a};
}

// n pixels of o, each with the colour of the mean of the two pixels of l1 and l2 beside it
// (bleedOf).
void bleedRow(const float* l1, const float* l2, float* o, int n)
{
    for (int k = 0; k < 4 * n; k += 4)
        GeneralKernel::store(bleedOf(Pixel {o[k], o[k + 1], o[k + 2], o[k + 3]},
                                 C3 {l1[k] + l2[k], l1[k + 1] + l2[k + 1], l1[k + 2] + l2[k + 2]} * 0.5f),
            o + k);
}

// Pixels [i0, i1) of a bleed row (see kChromaBleed) through the sampler: the row sampled twice,
// moved, and once in place.
void bleedRowSampled(const KernelSampler& s, int x, int y, double amt, int i0, int i1, float* o)
{
    const int m = i1 - i0;
    if (m <= 0)
        return;
    thread_local std::vector<float> near, far;
    near.resize(std::size_t(m) * 4);
    far.resize(std::size_t(m) * 4);
    float* out = o + std::ptrdiff_t(i0) * 4;
    s.sampleShiftedRow(x + i0, y, -amt, 0, m, near.data());
    s.sampleShiftedRow(x + i0, y, -2 * amt, 0, m, far.data());
    s.sampleShiftedRow(x + i0, y, 0, 0, m, out);
    bleedRow(near.data(), far.data(), out, m);
}

// A tap `shift` pixels along the row from pixel x: the pixel it starts at, relative to x, and the
// weight of the one after it.
struct RowTap {
    int offset;
    float t;
};
RowTap rowTap(int x, double shift)
{
    const double fx = x + shift, ix = std::floor(fx);
    return {int(ix - x), float(fx - ix)};
}

Pixel bleedAt(const KernelSampler& s, double x, double y, double amt)
{
    const Pixel l1 = s.sample(x - amt, y), l2 = s.sample(x - 2 * amt, y);
    return bleedOf(s.sample(x, y), (rgb(l1) + rgb(l2)) * 0.5f);
}

const GeneralKernel kChromaBleed(
    [](std::span<const KernelSampler> in, ImagePoint pos, std::span<const ImageVector> a) {
        return bleedAt(in[0], pos.x, pos.y, arg(a, 0));
    },
    // Along a row both taps lie one offset to the left of every pixel: the row is sampled twice
    // whole, so moved, and once in place, and the colours mixed a row at a time.
    // On AVX2 the pixels whose taps all lie inside what was read are mixed straight from it in
    // one pass; those nearer its edge, where taps may be transparent, go through the sampler.
    [](std::span<const KernelSampler> in, float* o, int n, int x, int y, std::span<const ImageVector> a) {
        const double amt = arg(a, 0);
        const KernelSampler& s = in[0];
        int i0 = n, i1 = n;
#if defined(__x86_64__)
        if (hasX86_64V3() && std::abs(amt) < 1e6) {
            const RowTap tn = rowTap(x, -amt), tf = rowTap(x, -2 * amt);
            const int lo = std::min({tn.offset, tf.offset, 0}),
                      hi = std::max({tn.offset + 1, tf.offset + 1, 0});
            const PixelRect& r = s.region();
            i0 = std::clamp(r.x - x - lo, 0, n);
            i1 = std::clamp(r.maxX() - x - hi, i0, n);
            const float* row = s.pixel(x + i0, y);
            if (i1 > i0 && row)
                v3::chromaBleedRow(
                    row, tn.offset, tn.t, tf.offset, tf.t, o + std::ptrdiff_t(i0) * 4, i1 - i0);
            else
                i0 = i1 = n;
        }
#endif
        bleedRowSampled(s, x, y, amt, 0, i0, o);
        bleedRowSampled(s, x, y, amt, i1, n, o);
    });

// Warp kernels.
} // namespace

const GeneralKernel* K::rgbSplit()
{
    return present(kRgbSplit);
}
const GeneralKernel* K::blocks()
{
    return present(kBlocks);
}
const GeneralKernel* K::splitBlocks()
{
    return present(kSplitBlocks);
}
const GeneralKernel* K::chromaBleed()
{
    return present(kChromaBleed);
}

} // namespace tx
