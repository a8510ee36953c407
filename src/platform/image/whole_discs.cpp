#include "platform/image/whole_discs.h"

#include "platform/image/cpu_pick.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace tx {

namespace {
// The vectors of one width, named outside the templates (GCC drops a vector_size that depends on a
// template parameter): sixteen words (AVX2) or thirty-two (AVX-512), and their halves widened.
using Words16 = std::uint16_t __attribute__((vector_size(32)));
using HalfWords16 = std::uint16_t __attribute__((vector_size(16)));
using WholeInts8 = std::int32_t __attribute__((vector_size(32)));
using WholeFloats8 = float __attribute__((vector_size(32)));
using Words32 = std::uint16_t __attribute__((vector_size(64)));
using WholeInts16 = std::int32_t __attribute__((vector_size(64)));
using WholeFloats16 = float __attribute__((vector_size(64)));
using PixelWords = std::uint16_t __attribute__((vector_size(8)));

struct NarrowWords {
    using Words = Words16;
    using Ints = WholeInts8;
    using Floats = WholeFloats8;
    static constexpr int kLanes = 16;
};

struct WideWords {
    using Words = Words32;
    using Ints = WholeInts16;
    using Floats = WholeFloats16;
    static constexpr int kLanes = 32;
};

// The longest reach whose runs (2 reach + 1 pixels of 255) fit a word.
constexpr int kMaxWholeReach = 128;
constexpr int kWordMax = 65535;

// One run of a disc's row, as offsets (words) into the table of running sums from the output
// pixel's own place in it: its sum is the words at hi less those at lo.
struct WholeRun {
    std::ptrdiff_t hi, lo;
};

// The runs of every disc, in groups whose sums together fit a word: group g ends before
// runs[groupEnds[g]], disc d's groups before groups[discEnds[d]]; scales[d] is disc d's weight
// over the total weight and 255.
struct WholeRuns {
    std::vector<WholeRun> runs;
    std::vector<int> groupEnds, discEnds;
    std::vector<float> scales;
};

// The pixels of a vector of words go in twos, one 128-bit block each. Word j of the first half
// widened (its block's first pixel) and of the second (its second pixel), from s and, for the high
// halves, a vector of zeros after it (index L on).
constexpr int widenedIndex(int j, int second, int lanes)
{
    const int block = j / 8, e = j % 8;
    return e % 2 == 0 ? block * 8 + second * 4 + e / 2 : lanes;
}

// low += the first pixel of each block of s widened to 32 bits, high += the second (one unpack
// each), so that low holds pixels 0, 2, 4 … and high pixels 1, 3, 5 … of the vector.
template <class W, int... J>
[[gnu::always_inline]] inline void widenInto(const typename W::Words& s, typename W::Ints& low,
    typename W::Ints& high, std::integer_sequence<int, J...>)
{
    constexpr int L = W::kLanes;
    const typename W::Words zero {};
    const typename W::Words a = __builtin_shufflevector(s, zero, widenedIndex(J, 0, L)...);
    const typename W::Words b = __builtin_shufflevector(s, zero, widenedIndex(J, 1, L)...);
    typename W::Ints wa, wb;
    std::memcpy(&wa, &a, sizeof wa);
    std::memcpy(&wb, &b, sizeof wb);
    low += wa;
    high += wb;
}

// Float e of output vector m (0, 1) from the widened halves low (index 0 on) and high (H on): the
// pixels back in their order, a block of four floats from each in turn.
constexpr int restoredIndex(int e, int m, int half)
{
    const int c = e / 4, f = e % 4, blocks = half / 4;
    return (c % 2 == 0 ? 0 : half) + (m * (blocks / 2) + c / 2) * 4 + f;
}

template <class W, int... E>
[[gnu::always_inline]] inline void storeRestored(const typename W::Floats& low,
    const typename W::Floats& high, float* out, std::integer_sequence<int, E...>)
{
    constexpr int H = W::kLanes / 2;
    const typename W::Floats first = __builtin_shufflevector(low, high, restoredIndex(E, 0, H)...);
    const typename W::Floats second = __builtin_shufflevector(low, high, restoredIndex(E, 1, H)...);
    std::memcpy(out, &first, sizeof first);
    std::memcpy(out + H, &second, sizeof second);
}

// V vectors of words of one output row from b (the first's place in the table) into out as floats:
// each group's runs added in words, the groups in 32-bit lanes, each disc scaled into the result.
template <class W, int V>
[[gnu::always_inline]] inline void wholeStep(const std::uint16_t* b, const WholeRuns& r, float* out)
{
    constexpr int L = W::kLanes, H = L / 2;
    typename W::Floats res[2 * V];
    int g = 0, k = 0;
    for (std::size_t d = 0; d < r.discEnds.size(); ++d) {
        typename W::Ints acc[2 * V] {};
        for (; g < r.discEnds[d]; ++g) {
            typename W::Words s[V] {};
            for (; k < r.groupEnds[std::size_t(g)]; ++k) {
                const std::uint16_t* hp = b + r.runs[std::size_t(k)].hi;
                const std::uint16_t* lp = b + r.runs[std::size_t(k)].lo;
                for (int q = 0; q < V; ++q) {
                    typename W::Words hv, lv;
                    std::memcpy(&hv, hp + q * L, sizeof hv);
                    std::memcpy(&lv, lp + q * L, sizeof lv);
                    s[q] += hv - lv;
                }
            }
            for (int q = 0; q < V; ++q)
                widenInto<W>(s[q], acc[2 * q], acc[2 * q + 1], std::make_integer_sequence<int, L>());
        }
        const float scale = r.scales[d];
        for (int q = 0; q < 2 * V; ++q) {
            const typename W::Floats f = __builtin_convertvector(acc[q], typename W::Floats) * scale;
            res[q] = d == 0 ? f : res[q] + f;
        }
    }
    for (int q = 0; q < V; ++q)
        storeRestored<W>(res[2 * q], res[2 * q + 1], out + q * L, std::make_integer_sequence<int, H>());
}

// n floats of one output row from base: four vectors a step, then one at a time, the last one
// ending at the row's end (it may make again what the one before made, the same values), so that
// only a row shorter than a vector goes value by value.
template <class W>
[[gnu::always_inline]] inline void wholeRowLanes(
    const std::uint16_t* base, const WholeRuns& r, float* out, int n)
{
    constexpr int L = W::kLanes, V = 4;
    int i = 0;
    for (; i + V * L <= n; i += V * L)
        wholeStep<W, V>(base + i, r, out + i);
    if (i < n && n >= L)
        for (i = std::min(i, n - L);; i = std::min(i + L, n - L)) {
            wholeStep<W, 1>(base + i, r, out + i);
            if (i + L >= n) {
                i = n;
                break;
            }
        }
    for (; i < n; ++i) {
        float v = 0;
        int g = 0, k = 0;
        for (std::size_t d = 0; d < r.discEnds.size(); ++d) {
            std::int32_t a = 0;
            for (; g < r.discEnds[d]; ++g)
                for (; k < r.groupEnds[std::size_t(g)]; ++k)
                    a += std::uint16_t(
                        base[i + r.runs[std::size_t(k)].hi] - base[i + r.runs[std::size_t(k)].lo]);
            const float f = float(a) * r.scales[d];
            v = d == 0 ? f : v + f;
        }
        out[i] = v;
    }
}

[[gnu::always_inline]] inline void wholeRowBody(
    const std::uint16_t* base, const WholeRuns& r, float* out, int n)
{
    wholeRowLanes<NarrowWords>(base, r, out, n);
}

[[gnu::always_inline]] inline void wholeRowWideBody(
    const std::uint16_t* base, const WholeRuns& r, float* out, int n)
{
    wholeRowLanes<WideWords>(base, r, out, n);
}

void wholeRow(const std::uint16_t* base, const WholeRuns& r, float* out, int n)
{
#if defined(__x86_64__)
    if (hasX86_64V4())
        return onX86_64V4<wholeRowWideBody>(base, r, out, n);
#endif
    picked<wholeRowBody>(base, r, out, n);
}

// The running sums of a row of n pixels whose values are bytes over 255, in words per channel:
// p[0] = 0, p[x + 1] = p[x] + the bytes of pixel x (each value × 255, rounded), wrapping. whole is
// false where a value is not a byte over 255: each value × 255 is held within −1 … 256 first (NaN
// to 256), so that the conversion is defined and whatever lies outside fails, and must then lie
// within the tolerance of its whole number. Two pixels a step: their bytes, the first added into
// the second, and the sum so far added into both.
[[gnu::always_inline]] inline void bytePrefixBody(const float* src, std::uint16_t* p, int n, bool& whole)
{
    constexpr float kTolerance = 1.0f / 16384;
    WholeInts8 ok = ~WholeInts8 {};
    const HalfWords16 zero {};
    HalfWords16 carry {};
    std::memcpy(p, &carry, sizeof(PixelWords));
    int x = 0;
    for (; x + 2 <= n; x += 2) {
        WholeFloats8 t;
        std::memcpy(&t, src + std::ptrdiff_t(x) * 4, sizeof t);
        t *= 255.0f;
        WholeFloats8 held = t < 256.0f ? t : 256.0f;
        held = held > -1.0f ? held : -1.0f;
        const WholeInts8 k = __builtin_convertvector(held + 0.5f, WholeInts8);
        const WholeFloats8 d = t - __builtin_convertvector(k, WholeFloats8);
        ok &= (d <= kTolerance) & (d >= -kTolerance) & (k <= 255);
        HalfWords16 words = __builtin_convertvector(k, HalfWords16);
        words += __builtin_shufflevector(zero, words, 0, 1, 2, 3, 8, 9, 10, 11);
        words += carry;
        std::memcpy(p + std::ptrdiff_t(x + 1) * 4, &words, sizeof words);
        carry = __builtin_shufflevector(words, words, 4, 5, 6, 7, 4, 5, 6, 7);
    }
    bool all = true;
    for (int q = 0; q < 8; ++q)
        all = all && ok[q] != 0;
    for (; x < n; ++x)
        for (int c = 0; c < 4; ++c) {
            const float t = src[std::ptrdiff_t(x) * 4 + c] * 255.0f;
            float held = t < 256.0f ? t : 256.0f;
            held = held > -1.0f ? held : -1.0f;
            const int k = int(held + 0.5f);
            const float d = t - float(k);
            all = all && d <= kTolerance && d >= -kTolerance && k <= 255;
            p[std::ptrdiff_t(x + 1) * 4 + c] = std::uint16_t(p[std::ptrdiff_t(x) * 4 + c] + k);
        }
    whole = all;
}
} // namespace

bool bytePrefixOfRow(const float* src, std::uint16_t* p, int n)
{
    bool whole = false;
    picked<bytePrefixBody>(src, p, n, whole);
    return whole;
}

bool wholeDiscSums(const TileView& in, const PixelRect& rect, const std::vector<double>& radii,
    const std::vector<float>& weights, int reach, float* dst, std::ptrdiff_t dstStride)
{
    if (reach < 0 || reach > kMaxWholeReach || rect.isEmpty())
        return false;
    const int w = rect.width, read = w + 2 * reach, rows = rect.height + 2 * reach;
    const std::ptrdiff_t rowWords = std::ptrdiff_t(read + 1) * 4;
    thread_local std::vector<std::uint16_t> prefix;
    prefix.resize(std::size_t(rowWords) * std::size_t(rows));
    for (int j = 0; j < rows; ++j) {
        const float* src = in.row(rect.y - reach + j) + std::ptrdiff_t(rect.x - reach - in.rect.x) * 4;
        if (!bytePrefixOfRow(src, prefix.data() + std::ptrdiff_t(j) * rowWords, read))
            return false;
    }
    // The total weight, summed as the float sums sum it (row by row, the discs in turn).
    const auto halfWidth = [&](std::size_t k, int dy) {
        const int rr = int(std::floor(radii[k]));
        const double s = radii[k] * radii[k] - double(dy) * dy;
        return std::abs(dy) > rr || s < 0 ? -1 : int(std::floor(std::sqrt(s)));
    };
    double total = 0;
    for (int dy = -reach; dy <= reach; ++dy)
        for (std::size_t k = 0; k < radii.size(); ++k)
            if (const int hw = halfWidth(k, dy); hw >= 0)
                total += weights[k] * double(2 * hw + 1);
    const double norm = total > 0 ? 1 / total : 0.0;
    // Output pixel (x, y) sits at row y + reach, column x + reach of the table.
    thread_local WholeRuns runs;
    runs.runs.clear();
    runs.groupEnds.clear();
    runs.discEnds.clear();
    runs.scales.clear();
    for (std::size_t k = 0; k < radii.size(); ++k) {
        int most = 0; // the largest sum the open group can reach
        for (int dy = -reach; dy <= reach; ++dy) {
            const int hw = halfWidth(k, dy);
            if (hw < 0)
                continue;
            const int top = (2 * hw + 1) * 255;
            if (most + top > kWordMax) {
                runs.groupEnds.push_back(int(runs.runs.size()));
                most = 0;
            }
            const std::ptrdiff_t row = std::ptrdiff_t(dy) * rowWords;
            runs.runs.push_back({row + std::ptrdiff_t(hw + 1) * 4, row - std::ptrdiff_t(hw) * 4});
            most += top;
        }
        runs.groupEnds.push_back(int(runs.runs.size()));
        runs.discEnds.push_back(int(runs.groupEnds.size()));
        runs.scales.push_back(float(double(weights[k]) * norm / 255));
    }
    // Column strips narrow enough that the rows of the table one output row reads stay in the
    // nearest cache while the strip goes down the tile.
    constexpr int kStrip = 64; // pixels
    for (int x0 = 0; x0 < w; x0 += kStrip) {
        const int n = std::min(kStrip, w - x0) * 4;
        for (int y = 0; y < rect.height; ++y)
            wholeRow(prefix.data() + std::ptrdiff_t(y + reach) * rowWords + std::ptrdiff_t(x0 + reach) * 4,
                runs, dst + std::ptrdiff_t(y) * dstStride + std::ptrdiff_t(x0) * 4, n);
    }
    return true;
}

} // namespace tx
