#include "platform/image/whole_discs.h"

#include "platform/image/bgra_node.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/gaussian_region.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tx {

namespace {
// The vectors, named outside the templates (GCC drops a vector_size that depends on a template
// parameter): sixteen words, and their halves widened.
using Words16 = std::uint16_t __attribute__((vector_size(32)));
using HalfWords16 = std::uint16_t __attribute__((vector_size(16)));
using WholeInts8 = std::int32_t __attribute__((vector_size(32)));
using WholeFloats8 = float __attribute__((vector_size(32)));
using PixelWords = std::uint16_t __attribute__((vector_size(8)));

struct NarrowWords {
    using Words = Words16;
    using Ints = WholeInts8;
    using Floats = WholeFloats8;
    static constexpr int kLanes = 16;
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
            for (; g < r.discEnds[d]; ++g) {
                // A group's runs add up in a word, as the vectors add them (a run may be taken
                // away: its word wraps).
                std::uint16_t sum = 0;
                for (; k < r.groupEnds[std::size_t(g)]; ++k)
                    sum = std::uint16_t(
                        sum + base[i + r.runs[std::size_t(k)].hi] - base[i + r.runs[std::size_t(k)].lo]);
                a += sum;
            }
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

void wholeRow(const std::uint16_t* base, const WholeRuns& r, float* out, int n)
{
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

namespace {
// The total weight of the discs, summed as the float sums sum it (row by row, the discs in turn),
// and into runs the runs of every disc over a table of rows rowWords words apart (output pixel (x,
// y) at row y + reach, column x + reach, pixels pixelWords words apart). Where columnSums is not 0,
// the table's sums down its columns lie that many words after it (row m of them the sum of the
// table's rows before m, rowWords apart too), and three or more rows of one half-width take a
// rectangle of them (four reads) in place of a run each (two reads a row).
void makeWholeRuns(const std::vector<double>& radii, const std::vector<float>& weights, int reach,
    std::ptrdiff_t rowWords, std::ptrdiff_t pixelWords, WholeRuns& runs, std::ptrdiff_t columnSums = 0)
{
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
    runs.runs.clear();
    runs.groupEnds.clear();
    runs.discEnds.clear();
    runs.scales.clear();
    for (std::size_t k = 0; k < radii.size(); ++k) {
        int most = 0; // the largest sum the open group can reach
        for (int dy = -reach; dy <= reach;) {
            const int hw = halfWidth(k, dy);
            if (hw < 0) {
                ++dy;
                continue;
            }
            // Rows of the same half-width from dy on, as many as a rectangle of bytes whose sum
            // fits a word holds.
            int rows = 1;
            while (dy + rows <= reach && halfWidth(k, dy + rows) == hw
                && (rows + 1) * (2 * hw + 1) * 255 <= kWordMax)
                ++rows;
            const bool rect = columnSums != 0 && rows >= 3;
            if (!rect)
                rows = 1;
            const int top = rows * (2 * hw + 1) * 255;
            if (most + top > kWordMax) {
                runs.groupEnds.push_back(int(runs.runs.size()));
                most = 0;
            }
            const std::ptrdiff_t hi = std::ptrdiff_t(hw + 1) * pixelWords,
                                 lo = -std::ptrdiff_t(hw) * pixelWords;
            if (rect) {
                // The rectangle of rows dy … dy + rows − 1 from the sums down the table: those
                // through its last row less those before its first (a run the other way round).
                const std::ptrdiff_t last = columnSums + std::ptrdiff_t(dy + rows) * rowWords;
                const std::ptrdiff_t before = columnSums + std::ptrdiff_t(dy) * rowWords;
                runs.runs.push_back({last + hi, last + lo});
                runs.runs.push_back({before + lo, before + hi});
            } else {
                const std::ptrdiff_t row = std::ptrdiff_t(dy) * rowWords;
                runs.runs.push_back({row + hi, row + lo});
            }
            most += top;
            dy += rows;
        }
        runs.groupEnds.push_back(int(runs.runs.size()));
        runs.discEnds.push_back(int(runs.groupEnds.size()));
        runs.scales.push_back(float(double(weights[k]) * norm / 255));
    }
}

// o = a + b, n words, wrapping.
[[gnu::always_inline]] inline void addWordsBody(
    const std::uint16_t* a, const std::uint16_t* b, std::uint16_t* o, int n)
{
    for (int i = 0; i < n; ++i)
        o[i] = std::uint16_t(a[i] + b[i]);
}

// Lane k of v moved to lane k + K, zeros below.
constexpr int shiftedIndex(int k, int K)
{
    return k < K ? 0 : 16 + k - K;
}

// v += v moved up by K lanes. (Vectors go by reference: by value, a 256-bit vector would change
// the plain build's calling convention.)
template <int K, int... I>
[[gnu::always_inline]] inline void addShiftedUp(Words16& v, std::integer_sequence<int, I...>)
{
    const Words16 zero {};
    v += __builtin_shufflevector(zero, v, shiftedIndex(I, K)...);
}

using BytePixels8 = std::uint32_t __attribute__((vector_size(32)));

// The running sums of n 8-bit BGRA pixels from s in three planes of words, wrapping: red from p,
// green from p + gap, blue from p + 2 gap, each starting with a zero (n + 1 words). Sixteen pixels
// a step: each channel's bytes in sixteen words, summed along in four shifts, plus the sum so far.
[[gnu::always_inline]] inline void bgraPrefixBody(
    const std::uint8_t* s, std::uint16_t* p, std::ptrdiff_t gap, int n)
{
    constexpr auto lanes = std::make_integer_sequence<int, 16>();
    constexpr int kShift[3] = {16, 8, 0}; // red, green and blue within a pixel's little-endian word
    Words16 carry[3] {};
    for (int c = 0; c < 3; ++c)
        p[c * gap] = 0;
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        BytePixels8 a, b;
        std::memcpy(&a, s + std::ptrdiff_t(i) * 4, sizeof a);
        std::memcpy(&b, s + std::ptrdiff_t(i) * 4 + 32, sizeof b);
        for (int c = 0; c < 3; ++c) {
            const BytePixels8 ca = (a >> kShift[c]) & 0xffu, cb = (b >> kShift[c]) & 0xffu;
            Words16 v = __builtin_convertvector(
                __builtin_shufflevector(ca, cb, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                Words16);
            addShiftedUp<1>(v, lanes);
            addShiftedUp<2>(v, lanes);
            addShiftedUp<4>(v, lanes);
            addShiftedUp<8>(v, lanes);
            v += carry[c];
            std::memcpy(p + c * gap + i + 1, &v, sizeof v);
            carry[c] = __builtin_shufflevector(
                v, v, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15);
        }
    }
    std::uint16_t r = carry[0][0], g = carry[1][0], bl = carry[2][0];
    for (; i < n; ++i) {
        bl = std::uint16_t(bl + s[4 * i]);
        g = std::uint16_t(g + s[4 * i + 1]);
        r = std::uint16_t(r + s[4 * i + 2]);
        p[i + 1] = r;
        p[gap + i + 1] = g;
        p[2 * gap + i + 1] = bl;
    }
}

#if defined(__x86_64__)
// bgraPrefixBody with AVX2 by hand, and each plane's sums down its columns (see bgraPrefix) made
// along: each channel's bytes picked into words by byte shuffles within the 128-bit blocks, and
// each vector of sixteen words summed along within its blocks by shifts, the first block's total
// then added into the second. The same words, wrapping.
[[gnu::target("arch=x86-64-v3")]] void bgraPrefixV3(const std::uint8_t* s, std::uint16_t* p,
    std::ptrdiff_t gap, int n, std::ptrdiff_t downGap, std::ptrdiff_t rowWords)
{
    // In each block of four pixels: blue's bytes as words, then green's; red's, then zeros.
    const __m256i blueGreen = _mm256_setr_epi8(0, -1, 4, -1, 8, -1, 12, -1, 1, -1, 5, -1, 9, -1, 13, -1, 0,
        -1, 4, -1, 8, -1, 12, -1, 1, -1, 5, -1, 9, -1, 13, -1);
    const __m256i red = _mm256_setr_epi8(2, -1, 6, -1, 10, -1, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, -1,
        6, -1, 10, -1, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i lastWord = _mm256_set1_epi16(0x0f0e); // a block's last word into all of its words
    __m256i carry[3] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
    for (int c = 0; c < 3; ++c) {
        p[c * gap] = 0;
        p[c * gap + downGap + rowWords] = p[c * gap + downGap];
    }
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + std::ptrdiff_t(i) * 4));
        const __m256i b
            = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + std::ptrdiff_t(i) * 4 + 32));
        const __m256i bga = _mm256_shuffle_epi8(a, blueGreen), bgb = _mm256_shuffle_epi8(b, blueGreen);
        const __m256i ra = _mm256_shuffle_epi8(a, red), rb = _mm256_shuffle_epi8(b, red);
        // Pixels 0–3, 8–11, 4–7, 12–15 in the quarters, put in their order.
        __m256i v[3] = {_mm256_permute4x64_epi64(_mm256_unpacklo_epi64(ra, rb), 0xd8),
            _mm256_permute4x64_epi64(_mm256_unpackhi_epi64(bga, bgb), 0xd8),
            _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(bga, bgb), 0xd8)};
        for (int c = 0; c < 3; ++c) {
            __m256i x = v[c];
            x = _mm256_add_epi16(x, _mm256_slli_si256(x, 2));
            x = _mm256_add_epi16(x, _mm256_slli_si256(x, 4));
            x = _mm256_add_epi16(x, _mm256_slli_si256(x, 8));
            const __m256i totals = _mm256_shuffle_epi8(x, lastWord);
            x = _mm256_add_epi16(x, _mm256_permute2x128_si256(totals, totals, 0x08));
            x = _mm256_add_epi16(x, carry[c]);
            std::uint16_t* o = p + c * gap + i + 1;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), x);
            const __m256i above = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(o + downGap));
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(o + downGap + rowWords), _mm256_add_epi16(above, x));
            carry[c] = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(x, lastWord), 0xff);
        }
    }
    std::uint16_t r = std::uint16_t(_mm256_extract_epi16(carry[0], 0)),
                  g = std::uint16_t(_mm256_extract_epi16(carry[1], 0)),
                  bl = std::uint16_t(_mm256_extract_epi16(carry[2], 0));
    for (; i < n; ++i) {
        bl = std::uint16_t(bl + s[4 * i]);
        g = std::uint16_t(g + s[4 * i + 1]);
        r = std::uint16_t(r + s[4 * i + 2]);
        p[i + 1] = r;
        p[gap + i + 1] = g;
        p[2 * gap + i + 1] = bl;
        for (int c = 0; c < 3; ++c) {
            std::uint16_t* o = p + c * gap + i + 1;
            o[downGap + rowWords] = std::uint16_t(o[downGap] + o[0]);
        }
    }
}
#endif

// The running sums of a row of bytes in planes (see bgraPrefixBody), and each plane's sums down
// its columns through the row: those before it lie downGap words after the row, and those through
// it rowWords words after them (n + 1 words each).
void bgraPrefix(const std::uint8_t* s, std::uint16_t* p, std::ptrdiff_t gap, int n, std::ptrdiff_t downGap,
    std::ptrdiff_t rowWords)
{
#if defined(__x86_64__)
    if (hasX86_64V3())
        return bgraPrefixV3(s, p, gap, n, downGap, rowWords);
#endif
    picked<bgraPrefixBody>(s, p, gap, n);
    for (int c = 0; c < 3; ++c) {
        std::uint16_t* row = p + c * gap;
        picked<addWordsBody>(row + downGap, row, row + downGap + rowWords, n + 1);
    }
}
} // namespace

namespace {
// The runs makeWholeRuns made last (pixels one word apart), and what it made them for: every tile
// of a frame but the last row's asks for the same.
struct RunsCache {
    std::vector<double> radii;
    std::vector<float> weights;
    int reach = -1;
    std::ptrdiff_t rowWords = 0, columnSums = 0;
    WholeRuns runs;
};

const WholeRuns& cachedWholeRuns(RunsCache& cache, const std::vector<double>& radii,
    const std::vector<float>& weights, int reach, std::ptrdiff_t rowWords, std::ptrdiff_t columnSums)
{
    if (cache.reach != reach || cache.rowWords != rowWords || cache.columnSums != columnSums
        || cache.radii != radii || cache.weights != weights) {
        makeWholeRuns(radii, weights, reach, rowWords, 1, cache.runs, columnSums);
        cache.radii = radii;
        cache.weights = weights;
        cache.reach = reach;
        cache.rowWords = rowWords;
        cache.columnSums = columnSums;
    }
    return cache.runs;
}

// The disc sums of a picture whose values are all 255 over 255, made as the sums of a picture's
// bytes make them: from a small table of such bytes with room for a vector of sums.
float opaqueSum(const std::vector<double>& radii, const std::vector<float>& weights, int reach)
{
    const std::ptrdiff_t alphaWords = 2 * reach + 1 + NarrowWords::kLanes * 2;
    thread_local std::vector<std::uint16_t> alphas;
    alphas.resize(std::size_t(alphaWords * (2 * reach + 1)));
    for (int j = 0; j <= 2 * reach; ++j)
        for (std::ptrdiff_t i = 0; i < alphaWords; ++i)
            alphas[std::size_t(j * alphaWords + i)] = std::uint16_t(255 * i);
    thread_local RunsCache alphaCache;
    const WholeRuns& alphaRuns = cachedWholeRuns(alphaCache, radii, weights, reach, alphaWords, 0);
    float sums[NarrowWords::kLanes * 2];
    wholeRow(alphas.data() + reach * alphaWords + reach, alphaRuns, sums, NarrowWords::kLanes * 2);
    return sums[0];
}
} // namespace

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
    thread_local WholeRuns runs;
    makeWholeRuns(radii, weights, reach, rowWords, 4, runs);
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

bool opaqueDiscPlanes(const BgraNode& picture, const PixelRect& rect, const std::vector<double>& radii,
    const std::vector<float>& weights, int reach, float* dst, std::ptrdiff_t planeStride,
    std::ptrdiff_t dstStride, float& alpha)
{
    if (reach < 0 || reach > kMaxWholeReach || rect.isEmpty())
        return false;
    const int w = rect.width, read = w + 2 * reach, rows = rect.height + 2 * reach;
    // A table for each of red, green and blue, one after the other, so that the rows of one plane
    // an output row reads lie close together, each followed by its sums down the columns (rows + 1
    // rows).
    const std::ptrdiff_t planeWords = read + 1, planeSize = planeWords * (2 * rows + 1);
    thread_local std::vector<std::uint16_t> prefix;
    thread_local std::vector<std::uint8_t> clamped;
    prefix.resize(std::size_t(3 * planeSize));
    const int pw = picture.width(), ph = picture.height();
    const int x0 = rect.x - reach;
    const bool inside = x0 >= 0 && x0 + read <= pw;
    if (!inside)
        clamped.resize(std::size_t(read) * 4);
    const int fetchX = std::clamp(x0, 0, pw - 1), fetchN = std::clamp(x0 + read, 1, pw) - fetchX;
    for (int c = 0; c < 3; ++c) // the sums down the columns before the first row
        std::fill_n(prefix.data() + c * planeSize + rows * planeWords, planeWords, std::uint16_t(0));
    for (int j = 0; j < rows; ++j) {
        const int sy = std::clamp(rect.y - reach + j, 0, ph - 1);
        if (j + 1 < rows) // the next row's bytes asked for while this one is summed
            picture.fetchRow(fetchX, std::clamp(sy + 1, 0, ph - 1), fetchN);
        const std::uint8_t* src = picture.pixelAt(inside ? x0 : 0, sy);
        if (!inside) {
            // The row with its edge pixels repeated beyond the picture.
            const int left = std::clamp(-x0, 0, read), right = std::clamp(x0 + read - pw, 0, read - left);
            std::uint8_t* o = clamped.data();
            for (int i = 0; i < left; ++i)
                std::memcpy(o + std::ptrdiff_t(i) * 4, src, 4);
            if (read - left - right > 0)
                std::memcpy(o + std::ptrdiff_t(left) * 4, src + std::ptrdiff_t(x0 + left) * 4,
                    std::size_t(read - left - right) * 4);
            for (int i = read - right; i < read; ++i)
                std::memcpy(o + std::ptrdiff_t(i) * 4, src + std::ptrdiff_t(pw - 1) * 4, 4);
            src = o;
        }
        bgraPrefix(src, prefix.data() + std::ptrdiff_t(j) * planeWords, planeSize, read,
            std::ptrdiff_t(rows) * planeWords, planeWords);
    }
    thread_local RunsCache runsCache;
    const WholeRuns& runs
        = cachedWholeRuns(runsCache, radii, weights, reach, planeWords, std::ptrdiff_t(rows) * planeWords);
    // Column strips narrow enough that the rows of one plane's table that an output row reads stay
    // in the nearest cache while the strip goes down the tile, one plane after the other. A
    // remainder narrower than a strip joins the last one, which keeps every row at least a vector
    // long.
    constexpr int kStrip = 128; // pixels
    for (int s0 = 0; s0 < w;) {
        const int n = w - s0 < 2 * kStrip ? w - s0 : kStrip;
        for (int c = 0; c < 3; ++c)
            for (int y = 0; y < rect.height; ++y)
                wholeRow(prefix.data() + c * planeSize + std::ptrdiff_t(y + reach) * planeWords + s0 + reach,
                    runs, dst + std::ptrdiff_t(y) * dstStride + c * planeStride + s0, n);
        s0 += n;
    }
    alpha = opaqueSum(radii, weights, reach);
    return true;
}

std::optional<float> opaqueDiscSum(
    const std::vector<double>& radii, const std::vector<float>& weights, int reach)
{
    if (reach < 0 || reach > kMaxWholeReach)
        return std::nullopt;
    return opaqueSum(radii, weights, reach);
}

} // namespace tx
