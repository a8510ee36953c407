// Blur filters: box, disc, bokeh, motion, zoom and masked variable blur, and the displacement
// distortion. Radii are in pixels; an unblurred radius (0) gives the input back. Their outputs grow
// by the reach of the blur, like the Gaussian's.
#include "platform/image/bgra_node.h"
#include "platform/image/box_pass.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/displaced_row.h"
#include "platform/image/filter_registry.h"
#include "platform/image/gaussian_region.h"
#include "platform/image/masked_blur.h"
#include "platform/image/neighbourhood_node.h"
#include "platform/image/pixel4.h"
#include "platform/image/pointwise.h"
#include "platform/image/whole_discs.h"
#include "platform/image/zoom_blur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace tx {

namespace {
ImageRect grown(const Image& in, double dx, double dy)
{
    return in.extent().insetBy(-dx, -dy);
}

Image box(const Image& in, double rx, double ry)
{
    if (rx <= 0 && ry <= 0)
        return in;
    const int mx = int(std::ceil(rx)), my = int(std::ceil(ry));
    return applyNeighbourhood(grown(in, mx, my), {{in, mx + 1, my}},
        [rx, ry](std::span<const TileView> v, const TileView& out) { boxPass(v[0], out, rx, ry); });
}

Image boxBlur(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const double r = p.radius();
    return box(in, r, r);
}

// Prefix sums of N rows at once (src[k] → dst[k], n pixels each, dst[k] starting with a zero): one
// row's sums are a chain of dependent additions, and N independent chains side by side keep the
// adder busy.
template <int N>
[[gnu::always_inline]] inline void prefixRows(const float* const* src, float* const* dst, int n)
{
    Pixel4 sum[N];
    for (int k = 0; k < N; ++k) {
        sum[k] = splatPixel(0);
        storePixel(dst[k], sum[k]);
    }
    for (int x = 0; x < n; ++x)
        for (int k = 0; k < N; ++k) {
            sum[k] += loadPixel(src[k] + x * 4);
            storePixel(dst[k] + (x + 1) * 4, sum[k]);
        }
}

// One run of a disc's row, as offsets (floats) into the prefix table from the output pixel's own
// place in it: the prefix sums at hi minus those at lo, times the weight.
struct DiscRun {
    std::ptrdiff_t hi, lo;
    float weight;
};

// n floats of one output row of the disc sums from base (the output's first pixel's place in the
// prefix table): every run added, eight vectors at a time held in registers across all runs (each
// pixel still adds its runs in their order), then scaled by norm.
// (The vector types are named outside the template: GCC drops a vector_size that depends on a
// template parameter.)
using DiscLanes8 = float __attribute__((vector_size(32)));
using DiscLanes16 = float __attribute__((vector_size(64)));

template <class Lanes>
[[gnu::always_inline]] inline void discRowLanes(
    const float* base, const DiscRun* runs, int count, float norm, float* out, int n)
{
    constexpr int L = int(sizeof(Lanes) / sizeof(float)), kAcc = 8;
    int i = 0;
    for (; i + kAcc * L <= n; i += kAcc * L) {
        Lanes acc[kAcc] {};
        const float* b = base + i;
        for (int k = 0; k < count; ++k) {
            const float* h = b + runs[k].hi;
            const float* l = b + runs[k].lo;
            const float wk = runs[k].weight;
            for (int q = 0; q < kAcc; ++q) {
                Lanes hv, lv;
                std::memcpy(&hv, h + q * L, sizeof hv);
                std::memcpy(&lv, l + q * L, sizeof lv);
                acc[q] += (hv - lv) * wk;
            }
        }
        for (int q = 0; q < kAcc; ++q) {
            acc[q] *= norm;
            std::memcpy(out + i + q * L, &acc[q], sizeof acc[q]);
        }
    }
    // The rest a vector at a time, the last one ending at the row's end (it may write again what
    // the one before wrote, the same values; never past the row's end), so that only a row
    // shorter than a vector goes float by float.
    if (i < n && n >= L)
        for (i = std::min(i, n - L);; i = std::min(i + L, n - L)) {
            Lanes a {};
            const float* b = base + i;
            for (int k = 0; k < count; ++k) {
                Lanes hv, lv;
                std::memcpy(&hv, b + runs[k].hi, sizeof hv);
                std::memcpy(&lv, b + runs[k].lo, sizeof lv);
                a += (hv - lv) * runs[k].weight;
            }
            a *= norm;
            std::memcpy(out + i, &a, sizeof a);
            if (i + L >= n) {
                i = n;
                break;
            }
        }
    for (; i < n; ++i) {
        float a = 0;
        for (int k = 0; k < count; ++k)
            a += (base[i + runs[k].hi] - base[i + runs[k].lo]) * runs[k].weight;
        out[i] = a * norm;
    }
}

// Eight lanes in the plain and the AVX2 build; sixteen where the processor has AVX-512, which the
// load-bound run sums read in half the instructions.
[[gnu::always_inline]] inline void discRowBody(
    const float* base, const DiscRun* runs, int count, float norm, float* out, int n)
{
    discRowLanes<DiscLanes8>(base, runs, count, norm, out, n);
}

[[gnu::always_inline]] inline void discRowWideBody(
    const float* base, const DiscRun* runs, int count, float norm, float* out, int n)
{
    discRowLanes<DiscLanes16>(base, runs, count, norm, out, n);
}

// Whether discRow runs sixteen lanes.
bool hasWideDisc()
{
#if defined(__x86_64__)
    return hasX86_64V4();
#else
    return false;
#endif
}

void discRow(const float* base, const DiscRun* runs, int count, float norm, float* out, int n)
{
#if defined(__x86_64__)
    if (hasX86_64V4())
        return onX86_64V4<discRowWideBody>(base, runs, count, norm, out, n);
#endif
    picked<discRowBody>(base, runs, count, norm, out, n);
}

// The runs of two output rows at once, rows y and y + 1, from row y's place in the prefix table: a
// run the two rows share (one row of the table, one half-width) is read once for both.
struct DiscPairRuns {
    std::vector<DiscRun> both, upper, lower; // shared, row y only, row y + 1 only
};

// Adds the runs of list to the kAcc vectors of acc (and of bcc when Both) from base + i.
template <class Lanes, int kAcc, bool Both>
[[gnu::always_inline]] inline void addDiscRuns(
    const std::vector<DiscRun>& list, const float* base, Lanes* acc, Lanes* bcc)
{
    constexpr int L = int(sizeof(Lanes) / sizeof(float));
    for (const DiscRun& r : list) {
        const float* h = base + r.hi;
        const float* l = base + r.lo;
        for (int q = 0; q < kAcc; ++q) {
            Lanes hv, lv;
            std::memcpy(&hv, h + q * L, sizeof hv);
            std::memcpy(&lv, l + q * L, sizeof lv);
            const Lanes d = (hv - lv) * r.weight;
            acc[q] += d;
            if constexpr (Both)
                bcc[q] += d;
        }
    }
}

// n floats of rows y and y + 1 (as discRowLanes), kAcc vectors at a time; n is a multiple of
// kAcc vectors.
template <class Lanes, int kAcc>
[[gnu::always_inline]] inline void discPairLanes(
    const float* base, const DiscPairRuns& runs, float norm, float* upper, float* lower, int n)
{
    constexpr int L = int(sizeof(Lanes) / sizeof(float));
    for (int i = 0; i + kAcc * L <= n; i += kAcc * L) {
        Lanes acc[kAcc] {}, bcc[kAcc] {};
        addDiscRuns<Lanes, kAcc, true>(runs.both, base + i, acc, bcc);
        addDiscRuns<Lanes, kAcc, false>(runs.upper, base + i, acc, acc);
        addDiscRuns<Lanes, kAcc, false>(runs.lower, base + i, bcc, bcc);
        for (int q = 0; q < kAcc; ++q) {
            acc[q] *= norm;
            bcc[q] *= norm;
            std::memcpy(upper + i + q * L, &acc[q], sizeof acc[q]);
            std::memcpy(lower + i + q * L, &bcc[q], sizeof bcc[q]);
        }
    }
}

[[gnu::always_inline]] inline void discPairWideBody(
    const float* base, const DiscPairRuns& runs, float norm, float* upper, float* lower, int n)
{
    // A whole strip (eight vectors) per pass: every run's offsets and weight are read once per
    // strip rather than once per half of it; the two rows' sixteen sums still fit the registers.
    discPairLanes<DiscLanes16, 8>(base, runs, norm, upper, lower, n);
}

// The same over the first V vectors of a strip, for a last strip narrower than a whole one.
template <int V>
[[gnu::always_inline]] inline void discPairPartBody(
    const float* base, const DiscPairRuns& runs, float norm, float* upper, float* lower)
{
    discPairLanes<DiscLanes16, V>(base, runs, norm, upper, lower, V * 16);
}

#if defined(__x86_64__)
// Rows y and y + 1 of the first `vectors` vectors (1 … 8) of a strip into upper and lower.
void discPairPart(
    const float* base, const DiscPairRuns& runs, float norm, float* upper, float* lower, int vectors)
{
    switch (vectors) {
    case 1:
        return onX86_64V4<discPairPartBody<1>>(base, runs, norm, upper, lower);
    case 2:
        return onX86_64V4<discPairPartBody<2>>(base, runs, norm, upper, lower);
    case 3:
        return onX86_64V4<discPairPartBody<3>>(base, runs, norm, upper, lower);
    case 4:
        return onX86_64V4<discPairPartBody<4>>(base, runs, norm, upper, lower);
    case 5:
        return onX86_64V4<discPairPartBody<5>>(base, runs, norm, upper, lower);
    case 6:
        return onX86_64V4<discPairPartBody<6>>(base, runs, norm, upper, lower);
    case 7:
        return onX86_64V4<discPairPartBody<7>>(base, runs, norm, upper, lower);
    default:
        return onX86_64V4<discPairPartBody<8>>(base, runs, norm, upper, lower);
    }
}
#endif

// Sums over discs by rows over rect (which lies inside `in` shrunk by the reach) into dst (rows
// dstStride floats apart): prefix sums of each input row, then for every output pixel the run of
// each row that lies within the disc. weights[k] scales the disc of radius radii[k]; the sum of
// weighted discs is normalised to keep the energy.
void discSums(const TileView& in, const PixelRect& rect, const std::vector<double>& radii,
    const std::vector<float>& weights, int reach, float* dst, std::ptrdiff_t dstStride)
{
    // A picture of bytes (a decoded frame) in whole numbers, exactly and twice the values a step.
    if (wholeDiscSums(in, rect, radii, weights, reach, dst, dstStride))
        return;
    const int w = rect.width;
    // With AVX-512, strips go two rows at a time (below), the last one in whole vectors: the
    // prefix rows run on past the input, adding nothing, as far as a whole last strip reads.
    constexpr int kStrip = 32; // pixels
    const bool paired = hasWideDisc();
    const int read = w + 2 * reach; // input pixels of a row
    const int pw = (paired ? (w + kStrip - 1) / kStrip * kStrip : w) + 2 * reach + 1;
    const std::ptrdiff_t rowFloats = std::ptrdiff_t(pw) * 4;
    thread_local std::vector<float> prefix;
    const int rows = rect.height + 2 * reach;
    prefix.resize(std::size_t(pw) * std::size_t(rows) * 4);
    const auto inRow
        = [&](int j) { return in.row(rect.y - reach + j) + std::ptrdiff_t(rect.x - reach - in.rect.x) * 4; };
    const auto prefixRow = [&](int j) { return prefix.data() + std::ptrdiff_t(j) * rowFloats; };
    constexpr int kRows = 4;
    int j = 0;
    for (; j + kRows <= rows; j += kRows) {
        const float* src[kRows];
        float* out[kRows];
        for (int k = 0; k < kRows; ++k) {
            src[k] = inRow(j + k);
            out[k] = prefixRow(j + k);
        }
        prefixRows<kRows>(src, out, read);
    }
    for (; j < rows; ++j) {
        const float* src = inRow(j);
        float* out = prefixRow(j);
        prefixRows<1>(&src, &out, read);
    }
    for (j = 0; j < rows && pw > read + 1; ++j) {
        float* out = prefixRow(j);
        for (int x = read + 1; x < pw; ++x)
            std::memcpy(out + std::ptrdiff_t(x) * 4, out + std::ptrdiff_t(read) * 4, 4 * sizeof(float));
    }
    // The runs of every disc on every row offset, the runs of each row one disc after the other,
    // and the total weight. Output pixel (x, y) sits at prefix row y + reach, column x + reach.
    thread_local std::vector<DiscRun> runs;
    runs.clear();
    double total = 0;
    for (int dy = -reach; dy <= reach; ++dy)
        for (std::size_t k = 0; k < radii.size(); ++k) {
            const int rr = int(std::floor(radii[k]));
            const double s = radii[k] * radii[k] - double(dy) * dy;
            if (std::abs(dy) > rr || s < 0)
                continue;
            const int hw = int(std::floor(std::sqrt(s)));
            const std::ptrdiff_t row = std::ptrdiff_t(dy) * rowFloats;
            runs.push_back({row + std::ptrdiff_t(hw + 1) * 4, row - std::ptrdiff_t(hw) * 4, weights[k]});
            total += weights[k] * double(2 * hw + 1);
        }
    const float norm = total > 0 ? float(1 / total) : 0.0f;
    // Two rows at a time: prefix row y + reach + dy is row offset dy of row y and dy − 1 of row
    // y + 1.
    thread_local DiscPairRuns pairs;
    if (paired) {
        pairs.both.clear();
        pairs.upper.clear();
        pairs.lower.clear();
        const auto halfWidth = [&](std::size_t k, int dy) {
            const int rr = int(std::floor(radii[k]));
            const double s = radii[k] * radii[k] - double(dy) * dy;
            return std::abs(dy) > rr || s < 0 ? -1 : int(std::floor(std::sqrt(s)));
        };
        const auto run = [&](int dy, int hw, float weight) {
            const std::ptrdiff_t row = std::ptrdiff_t(dy) * rowFloats;
            return DiscRun {row + std::ptrdiff_t(hw + 1) * 4, row - std::ptrdiff_t(hw) * 4, weight};
        };
        for (int dy = -reach; dy <= reach + 1; ++dy)
            for (std::size_t k = 0; k < radii.size(); ++k) {
                const int up = halfWidth(k, dy), down = halfWidth(k, dy - 1);
                if (up >= 0 && up == down) {
                    pairs.both.push_back(run(dy, up, weights[k]));
                    continue;
                }
                if (up >= 0)
                    pairs.upper.push_back(run(dy, up, weights[k]));
                if (down >= 0)
                    pairs.lower.push_back(run(dy, down, weights[k]));
            }
    }
    // Column strips narrow enough that the prefix rows one output row reads stay in the nearest
    // cache while the strip goes down the tile: the next row reads all but one of them again. A
    // last strip narrower than the rest is made in whole vectors into `spare` and copied out.
    thread_local std::vector<float> spare;
    spare.resize(std::size_t(2 * kStrip * 4));
    for (int x0 = 0; x0 < w; x0 += kStrip) {
        const int n = std::min(kStrip, w - x0) * 4;
        const auto from = [&](int y) { return prefixRow(y + reach) + std::ptrdiff_t(x0 + reach) * 4; };
        const auto to = [&](int y) { return dst + std::ptrdiff_t(y) * dstStride + std::ptrdiff_t(x0) * 4; };
        int y = 0;
#if defined(__x86_64__)
        if (paired && n == kStrip * 4)
            for (; y + 1 < rect.height; y += 2)
                onX86_64V4<discPairWideBody>(from(y), pairs, norm, to(y), to(y + 1), n);
        if (paired && n < kStrip * 4)
            for (; y + 1 < rect.height; y += 2) {
                float* upper = spare.data();
                float* lower = upper + kStrip * 4;
                discPairPart(from(y), pairs, norm, upper, lower, (n + 15) / 16);
                std::memcpy(to(y), upper, std::size_t(n) * sizeof(float));
                std::memcpy(to(y + 1), lower, std::size_t(n) * sizeof(float));
            }
#endif
        for (; y < rect.height; ++y)
            discRow(from(y), runs.data(), int(runs.size()), norm, to(y), n);
    }
}

// Into v, the vector S floats (−16 … 16) along from b, in the row whose vectors a, b, c follow
// each other. (Vectors go by reference: by value, a 512-bit vector would change the plain build's
// calling convention.)
template <int S, int... I>
[[gnu::always_inline]] inline void discSoftShifted(const DiscLanes16& a, const DiscLanes16& b,
    const DiscLanes16& c, DiscLanes16& v, std::integer_sequence<int, I...>)
{
    if constexpr (S < 0)
        v = __builtin_shufflevector(a, b, (16 + S + I)...);
    else if constexpr (S == 0)
        v = b;
    else
        v = __builtin_shufflevector(b, c, (S + I)...);
}

// s += (the vectors k pixels before and after b) × w[k], k = J + 1.
template <int J>
[[gnu::always_inline]] inline void discSoftTap(
    const DiscLanes16& a, const DiscLanes16& b, const DiscLanes16& c, const float* w, DiscLanes16& s)
{
    constexpr auto lanes = std::make_integer_sequence<int, 16>();
    DiscLanes16 before, after;
    discSoftShifted<-4 * (J + 1)>(a, b, c, before, lanes);
    discSoftShifted<4 * (J + 1)>(a, b, c, after, lanes);
    s += (before + after) * w[J + 1];
}

template <int... J>
[[gnu::always_inline]] inline void discSoftTaps(const DiscLanes16& a, const DiscLanes16& b,
    const DiscLanes16& c, const float* w, DiscLanes16& s, std::integer_sequence<int, J...>)
{
    (discSoftTap<J>(a, b, c, w, s), ...);
}

// One row of the softening across, for taps of radius R (at most 4 pixels): out's n floats from
// the row down (64-byte aligned), which holds the value for out[f] at down[16 + f]. Each vector of
// the output is its neighbours in the row moved along in registers, rather than read again at
// every tap's pixel offset; the taps are added in symmetricTaps's order, so the sums are the same.
template <int R>
[[gnu::always_inline]] inline void discSoftAcrossBody(const float* down, const float* w, float* out, int n)
{
    for (int i = 0; 16 * i < n; ++i) {
        DiscLanes16 a, b, c;
        std::memcpy(&a, down + 16 * i, sizeof a);
        std::memcpy(&b, down + 16 * (i + 1), sizeof b);
        std::memcpy(&c, down + 16 * (i + 2), sizeof c);
        DiscLanes16 s = b * w[0];
        discSoftTaps(a, b, c, w, s, std::make_integer_sequence<int, R>());
        if (16 * (i + 1) <= n)
            std::memcpy(out + 16 * i, &s, sizeof s);
        else
            std::memcpy(out + 16 * i, &s, sizeof(float) * std::size_t(n - 16 * i));
    }
}

#if defined(__x86_64__)
// discSoftAcrossBody for the taps' radius r (1 … 4).
void discSoftAcross(const float* down, const std::vector<float>& w, float* out, int n)
{
    switch (int(w.size()) - 1) {
    case 1:
        return onX86_64V4<discSoftAcrossBody<1>>(down, w.data(), out, n);
    case 2:
        return onX86_64V4<discSoftAcrossBody<2>>(down, w.data(), out, n);
    case 3:
        return onX86_64V4<discSoftAcrossBody<3>>(down, w.data(), out, n);
    default:
        return onX86_64V4<discSoftAcrossBody<4>>(down, w.data(), out, n);
    }
}
#endif

// The disc sums over out.rect, then, when soft holds a Gaussian's taps (centre, then ±1, ±2, …),
// blurred by them down and then across as the Gaussian blur does at full resolution: the sums are
// made over the tile grown by the taps' radius, so the softening needs no picture of its own.
void discPass(const TileView& in, const TileView& out, const std::vector<double>& radii,
    const std::vector<float>& weights, int reach, const std::vector<float>& soft)
{
    if (soft.empty()) {
        discSums(in, out.rect, radii, weights, reach, out.data, out.stride);
        return;
    }
    const int r = int(soft.size()) - 1;
    const PixelRect wide = out.rect.outset(r, r);
    const std::ptrdiff_t wideStride = std::ptrdiff_t(wide.width) * 4;
    thread_local std::vector<float> sums, down;
    thread_local std::vector<const float*> src;
    sums.resize(std::size_t(wideStride) * std::size_t(wide.height));
    // Room for the row aligned to 64 bytes, 16 floats before it and a vector past its end.
    down.resize(std::size_t(wideStride) + 64);
    src.resize(std::size_t(2 * r + 1));
    discSums(in, wide, radii, weights, reach, sums.data(), wideStride);
    // With AVX-512 and a narrow softening, each row across from a 64-byte aligned row whose
    // out[f] sits at 16 + f (see discSoftAcrossBody).
    const bool inRegisters = hasWideDisc() && r <= 4;
    float* aligned = reinterpret_cast<float*>(
        (reinterpret_cast<std::uintptr_t>(down.data()) + 63) & ~std::uintptr_t(63));
    float* row = inRegisters ? aligned + 16 - 4 * r : down.data();
    for (int y = 0; y < out.rect.height; ++y) {
        for (int j = 0; j <= 2 * r; ++j)
            src[std::size_t(j)] = sums.data() + std::ptrdiff_t(y + j) * wideStride;
        symmetricTaps(src.data(), soft, row, int(wideStride));
#if defined(__x86_64__)
        if (inRegisters) {
            discSoftAcross(aligned, soft, out.row(out.rect.y + y), out.rect.width * 4);
            continue;
        }
#endif
        for (int j = 0; j <= 2 * r; ++j)
            src[std::size_t(j)] = down.data() + std::ptrdiff_t(j) * 4;
        symmetricTaps(src.data(), soft, out.row(out.rect.y + y), out.rect.width * 4);
    }
}

// The weighted discs (softened by taps) over tiles of the input, read mx and my pixels beyond each
// tile. An opaque 8-bit picture clamped to its extent (a decoded frame, as the blur engines give
// it) is summed straight from its bytes; any other input from its values.
class DiscNode : public ImageNode {
public:
    DiscNode(const ImageRect& extent, NodePtr input, int mx, int my, std::vector<double> radii,
        std::vector<float> weights, int reach, std::vector<float> taps)
        : ImageNode(extent, {input})
        , mx_(mx)
        , my_(my)
        , radii_(std::move(radii))
        , weights_(std::move(weights))
        , reach_(reach)
        , taps_(std::move(taps))
    {
        bytes_ = clampedOpaqueBytes(*input);
        // Summed from an opaque picture's bytes, every pixel's alpha is the one made from 255s.
        const std::optional<float> alpha
            = bytes_ ? opaqueDiscAlpha(radii_, weights_, reach_, taps_) : std::nullopt;
        opaque_ = alpha && *alpha == 1.0f;
    }

    // Where every alpha made from an opaque picture's bytes comes out exactly 1, a composite takes
    // the pixels without scanning them.
    bool opaqueOver(const PixelRect& r) const override { return opaque_ && bounds().contains(r); }

    PixelRect inputRoi(std::size_t, const PixelRect& out) const override
    {
        return out.outset(mx_, my_).intersected(inputs()[0]->bounds());
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        if (bytes_ && opaqueDiscPass(*bytes_, out, radii_, weights_, reach_, taps_))
            return;
        const TileView in = ctx.input(*inputs()[0], out.rect.outset(mx_, my_));
        discPass(in, out, radii_, weights_, reach_, taps_);
    }

private:
    int mx_, my_;
    std::vector<double> radii_;
    std::vector<float> weights_;
    int reach_;
    std::vector<float> taps_;
    const BgraNode* bytes_ = nullptr; // the clamped input's picture, kept alive by the input
    bool opaque_ = false;
};

// The weighted discs over in; softened by a Gaussian of sigma soft (0: none), which is folded into
// the tiles where it runs at full resolution (below 4 pixels) and is a blur of its own beyond.
Image discs(const Image& in, std::vector<double> radii, std::vector<float> weights, double soft = 0)
{
    const double r = *std::max_element(radii.begin(), radii.end());
    if (r < 1)
        return soft > 0 ? in.applyingGaussianBlur(soft) : in;
    const int reach = int(std::ceil(r));
    std::vector<float> taps;
    if (soft > 0 && GaussianRegion(soft).factor() == 1) {
        // The Gaussian blur's own taps at full resolution (see GaussianRegion).
        const double sigma = std::sqrt(std::max(soft * soft, 0.01));
        taps = gaussianHalfWeights(sigma, std::max(1, int(std::ceil(3 * sigma))));
    }
    const int m = int(taps.size() > 0 ? taps.size() - 1 : 0);
    // The softened picture grows by three sigmas, as the Gaussian blur's does.
    const double grow = reach + (taps.empty() ? 0.0 : std::ceil(3 * soft));
    const bool softApart = soft > 0 && taps.empty();
    const Image out(std::make_shared<DiscNode>(grown(in, grow, grow), in.node(), reach + m + 1, reach + m,
        std::move(radii), std::move(weights), reach, std::move(taps)));
    return softApart ? out.applyingGaussianBlur(soft) : out;
}

Image discBlur(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    return discs(in, {p.radius()}, {1});
}

// Lens-shaped highlights: a disc whose outer rim (the ring size, a fraction of the radius) weighs
// more by the ring amount, softened by a small Gaussian (the softness, in pixels).
Image bokehBlur(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const double r = p.radius();
    const double ring = std::clamp(p.number("inputRingAmount"), 0.0, 1.0);
    const double size = std::clamp(p.number("inputRingSize"), 0.0, 1.0);
    const double soft = std::clamp(p.number("inputSoftness"), 0.0, 10.0);
    return ring > 0 && size > 0 && r * (1 - size) >= 1
        ? discs(in, {r, r * (1 - size)}, {float(1 + 4 * ring), float(-4 * ring)}, soft)
        : discs(in, {r}, {1}, soft);
}

// Streaks along an angle (radians): the picture turned so that the streak runs along x, blurred
// with a box of the length (the radius each way), and turned back. Exact multiples of a right
// angle need no turning.
Image motionBlur(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const double r = p.radius();
    const double a = p.number("inputAngle");
    if (r <= 0 || !std::isfinite(a))
        return in;
    const double quarter = a / (M_PI / 2);
    if (std::abs(quarter - std::round(quarter)) < 1e-9)
        return std::llround(quarter) % 2 == 0 ? box(in, r, 0) : box(in, 0, r);
    const AffineTransform turn = AffineTransform::rotation(-a);
    const Image streaked = box(in.transformed(turn), r, 0);
    return streaked.transformed(AffineTransform::rotation(a));
}

Image zoomBlurFilter(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    const double amount = std::clamp(p.number("inputAmount"), 0.0, 100.0);
    const ImageVector c = p.vector("inputCenter");
    if (!(amount > 0) || !std::isfinite(c.x()) || !std::isfinite(c.y()))
        return in;
    return zoomBlur(in, ImagePoint {c.x(), c.y()}, amount, zoomBlurPasses(amount));
}

// A blur whose radius follows the mask: the mask's luma (0 … 1) times the radius.
Image maskedVariableBlurFilter(const FilterParams& p)
{
    return maskedVariableBlur(p.image("inputImage"), p.image("inputMask"), p.radius());
}

// The offsets of n pixels from a displacement picture's row d into the planes dx and dy:
// (red − 0.5, green − 0.5), none where its alpha is 0. The stored values, as a noise picture's
// channels are independent of its alpha. Built for AVX2 and AVX-512 too.
[[gnu::always_inline]] inline void displacementPlanesBody(const float* d, float* dx, float* dy, int n)
{
    using Eight = EightChannels::Eight;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const auto [r, g, a] = eightChannels(d + std::ptrdiff_t(i) * 4);
        const auto shown = a > 0.0f;
        const Eight ox = shown ? r - 0.5f : Eight {}, oy = shown ? g - 0.5f : Eight {};
        std::memcpy(dx + i, &ox, sizeof ox);
        std::memcpy(dy + i, &oy, sizeof oy);
    }
    for (; i < n; ++i) {
        const float* p = d + std::ptrdiff_t(i) * 4;
        const bool shown = p[3] > 0;
        dx[i] = shown ? p[0] - 0.5f : 0.0f;
        dy[i] = shown ? p[1] - 0.5f : 0.0f;
    }
}

// Each pixel reads the picture at its position moved by (red − 0.5, green − 0.5) of the
// displacement picture times the scale (outside the displacement picture: red = green = 0.5).
Image displacementDistortion(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    const Image disp = p.image("inputDisplacementImage");
    if (in.isNull())
        return {};
    const double scale = p.number("inputScale");
    if (disp.isNull() || scale == 0 || !std::isfinite(scale))
        return in;
    const int reach = int(std::ceil(std::min(std::abs(scale) / 2, FilterParams::kMaxRadius))) + 1;
    const float k = float(std::clamp(scale, -2 * FilterParams::kMaxRadius, 2 * FilterParams::kMaxRadius));
    return applyNeighbourhood(grown(in, reach, reach), {{in, reach, reach}, {disp, 0, 0}},
        [k](std::span<const TileView> v, const TileView& out) {
            // The offsets of a row in planes first, so that the loop reading them vectorises.
            thread_local std::vector<float> planes;
            const int w = out.rect.width;
            planes.resize(std::size_t(2 * w));
            float* dx = planes.data();
            float* dy = dx + w;
            for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
                pickedWide<displacementPlanesBody>(
                    v[1].row(y) + std::ptrdiff_t(out.rect.x - v[1].rect.x) * 4, dx, dy, w);
                pickedWide<displacedRow<PlaneOffsets>>(
                    v[0], PlaneOffsets {dx, dy}, out.row(y), out.rect.x, y, w, k);
            }
        });
}
} // namespace

void addBlurFilters(std::vector<FilterEntry>& t)
{
    t.push_back({"CIBoxBlur", boxBlur});
    t.push_back({"CIDiscBlur", discBlur});
    t.push_back({"CIBokehBlur", bokehBlur});
    t.push_back({"CIMotionBlur", motionBlur});
    t.push_back({"CIZoomBlur", zoomBlurFilter});
    t.push_back({"CIMaskedVariableBlur", maskedVariableBlurFilter});
    t.push_back({"CIDisplacementDistortion", displacementDistortion});
}

} // namespace tx
