#include "platform/image/placement_sampler.h"

#include "platform/image/bgra_node.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/pixel_convert.h"
#include "platform/image/yuv420_rows.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tx {

// The taps of a placing, of external linkage: PlacedSamples keeps them.
namespace placement_detail {

// The taps of a run of output pixels along one source axis, `taps` apiece: where each reads (as an
// offset into a line of values, once `lo` is known) and its weight; a weight of zero reads nothing.
struct PlacementTaps {
    int taps = 0;
    std::vector<int> index;
    std::vector<float> weight;
    int lo = INT_MAX, hi = INT_MIN; // the source pixels a weighed tap reads

    bool empty() const { return hi < lo; }
};

// What placementTaps' result depends on. NaN never matches, and is worked out afresh each time.
struct TapsKey {
    double origin = 0, step = 0;
    int n = -1, size = 0;
    bool clamped = false;
    float gain = 0;
    bool operator==(const TapsKey&) const = default;
};

// The taps of an axis in the form a placing pass reads them: along a row, their reads as offsets
// of whole pixels from the first pixel read, and each pair of output pixels' weights four times
// each, for the two-pixel steps.
struct AxisTaps {
    TapsKey key;
    PlacementTaps taps;
    std::vector<float> wide;
};

} // namespace placement_detail

namespace {

using placement_detail::AxisTaps;
using placement_detail::PlacementTaps;
using placement_detail::TapsKey;

// The taps of the n positions origin + step·i (source coordinates of output pixel centres) along an
// axis of `size` pixels, their weights multiplied by `gain`.
void placementTaps(PlacementTaps& t, double origin, double step, int n, int size, bool clamped, float gain)
{
    const double s = std::abs(step);
    const bool reducing = s > 1;
    if (size <= 0) {
        t.taps = 0;
        t.index.clear();
        t.weight.clear();
        t.lo = INT_MAX;
        t.hi = INT_MIN;
        return;
    }
    // A tent of half-width s covers fewer than 2s + 1 pixel centres.
    t.taps = reducing ? int(std::ceil(2 * s)) + 1 : 2;
    t.index.assign(std::size_t(n) * std::size_t(t.taps), 0);
    t.weight.assign(std::size_t(n) * std::size_t(t.taps), 0.0f);
    t.lo = INT_MAX;
    t.hi = INT_MIN;
    for (int i = 0; i < n; ++i) {
        const double p = origin + step * i;
        int* idx = &t.index[std::size_t(i) * std::size_t(t.taps)];
        float* w = &t.weight[std::size_t(i) * std::size_t(t.taps)];
        if (!(std::abs(p) < 1e9))
            continue; // nothing to read there
        double first = 0;
        double raw[2] = {0, 0};
        double sum = 1;
        if (!reducing) {
            // The two pixels whose centres surround p, as bilinear sampling weighs them.
            const double f = p - 0.5;
            first = std::floor(f);
            raw[1] = f - first;
            raw[0] = 1 - raw[1];
        } else {
            first = std::floor(p - s - 0.5) + 1;
            sum = 0;
            for (int k = 0; k < t.taps; ++k) {
                const double j = first + k;
                if (clamped || (j >= 0 && j < size))
                    sum += std::max(0.0, 1 - std::abs(j + 0.5 - p) / s);
            }
            if (!(sum > 0))
                continue;
            if (!clamped) {
                // The tent is wider than the output pixel, so near the picture's edge it is
                // weighed over the pixels inside alone and the output pixel takes the share of its
                // own area the picture covers: a pixel wholly inside stays opaque, as when drawn
                // unscaled, and the edge is antialiased rather than spread over two pixels.
                const double covered
                    = std::clamp(std::min(p + s / 2, double(size)) - std::max(p - s / 2, 0.0), 0.0, s) / s;
                if (!(covered > 0))
                    continue;
                sum /= covered;
            }
        }
        for (int k = 0; k < t.taps; ++k) {
            const double j = first + k;
            double wk = reducing ? std::max(0.0, 1 - std::abs(j + 0.5 - p) / s) : raw[k];
            const bool inside = j >= 0 && j < size;
            if (!inside && !clamped)
                wk = 0; // transparent beyond the picture
            idx[k] = int(std::clamp(j, 0.0, double(size - 1)));
            w[k] = float(wk / sum) * gain;
            if (w[k] != 0) {
                t.lo = std::min(t.lo, idx[k]);
                t.hi = std::max(t.hi, idx[k]);
            }
        }
    }
    if (t.empty())
        return;
    // A tap that weighs nothing for every output pixel is dropped: the tent's last tap, there
    // against a position's rounding, always is. The sums keep their order and lose only additions
    // of zero, so the values stay the same.
    int kLo = t.taps, kHi = -1;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < t.taps; ++k)
            if (t.weight[std::size_t(i) * std::size_t(t.taps) + std::size_t(k)] != 0) {
                kLo = std::min(kLo, k);
                kHi = std::max(kHi, k);
            }
    if (kLo > 0 || kHi < t.taps - 1) {
        const int kept = kHi - kLo + 1;
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < kept; ++k) {
                const std::size_t from = std::size_t(i) * std::size_t(t.taps) + std::size_t(kLo + k);
                const std::size_t to = std::size_t(i) * std::size_t(kept) + std::size_t(k);
                t.index[to] = t.index[from];
                t.weight[to] = t.weight[from];
            }
        t.taps = kept;
        t.index.resize(std::size_t(n) * std::size_t(kept));
        t.weight.resize(std::size_t(n) * std::size_t(kept));
    }
    // Taps that weigh nothing read inside the line too.
    for (std::size_t k = 0; k < t.index.size(); ++k)
        if (t.weight[k] == 0)
            t.index[k] = t.lo;
}

// The taps of `key`'s axis into a, read down or (alongRows) along rows.
void makeAxisTaps(AxisTaps& a, const TapsKey& key, bool alongRows)
{
    a.key = TapsKey {};
    PlacementTaps& t = a.taps;
    placementTaps(t, key.origin, key.step, key.n, key.size, key.clamped, key.gain);
    if (alongRows && !t.empty()) {
        for (int& i : t.index)
            i = (i - t.lo) * 4;
        a.wide.resize(std::size_t(key.n / 2) * std::size_t(t.taps) * 8);
        for (int i = 0; i + 1 < key.n; i += 2)
            for (int k = 0; k < t.taps; ++k)
                for (int l = 0; l < 8; ++l)
                    a.wide[(std::size_t(i / 2) * std::size_t(t.taps) + std::size_t(k)) * 8 + std::size_t(l)]
                        = t.weight[std::size_t(i + l / 4) * std::size_t(t.taps) + std::size_t(k)];
    }
    a.key = key;
}

// The taps of the last few axes a thread placed. The tiles of one render share theirs (the tiles
// of a column their taps along rows, those of a row their taps down), so that each is worked out
// once per frame rather than once per tile. The same key always gives the same taps.
class TapsShelf {
public:
    const AxisTaps& taps(const TapsKey& key, bool alongRows)
    {
        for (AxisTaps& a : shelf_)
            if (a.key == key)
                return a;
        AxisTaps& a = shelf_[next_];
        next_ = (next_ + 1) % shelf_.size();
        makeAxisTaps(a, key, alongRows);
        return a;
    }

private:
    std::array<AxisTaps, 8> shelf_;
    std::size_t next_ = 0;
};

// line[k] = Σ w[t] · rows[t][k] over the `count` rows given, for k < n. A row taken whole (one
// row of weight `whole`) is divided by `divisor` instead, so that bytes read whole give exactly
// their working values (the quotient by 255, as every other reading of bytes).
template <typename Sample>
[[gnu::always_inline]] inline void mixPlacedRows(
    const Sample* const* rows, const float* w, int count, int n, float whole, float divisor, float* line)
{
    if (count == 1 && w[0] == whole) {
        const Sample* p0 = rows[0];
        for (int k = 0; k < n; ++k)
            line[k] = float(p0[k]) / divisor;
        return;
    }
    if (count == 2) {
        const Sample *p0 = rows[0], *p1 = rows[1];
        const float w0 = w[0], w1 = w[1];
        for (int k = 0; k < n; ++k)
            line[k] = float(p0[k]) * w0 + float(p1[k]) * w1;
        return;
    }
    const Sample* p0 = rows[0];
    const float w0 = w[0];
    for (int k = 0; k < n; ++k)
        line[k] = float(p0[k]) * w0;
    for (int t = 1; t < count; ++t) {
        const Sample* p = rows[t];
        const float wt = w[t];
        for (int k = 0; k < n; ++k)
            line[k] += float(p[k]) * wt;
    }
}

#if defined(__x86_64__)
// Eight bytes from p as floats.
[[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline __m256 widenedBytesV3(const std::uint8_t* p)
{
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

// mixPlacedRows over two rows of bytes or more, for processors with AVX2: each value summed over
// the rows in one go rather than going over the line once a row, with the multiplies and
// multiply-adds of mixPlacedRows' AVX2 build in the same order, so the same values.
[[gnu::target("arch=x86-64-v3")]] void mixPlacedRowsV3(
    const std::uint8_t* const* rows, const float* w, int count, int n, float* line)
{
    int k = 0;
    if (count == 2) {
        // p0 · w0 + p1 · w1, which the compiler makes a multiply-add onto the second product. The
        // rows and weights are read once: stores to the line could otherwise change them.
        const std::uint8_t *p0 = rows[0], *p1 = rows[1];
        const __m256 w0 = _mm256_set1_ps(w[0]), w1 = _mm256_set1_ps(w[1]);
        for (; k + 8 <= n; k += 8) {
            const __m256 second = _mm256_mul_ps(widenedBytesV3(p1 + k), w1);
            _mm256_storeu_ps(line + k, _mm256_fmadd_ps(widenedBytesV3(p0 + k), w0, second));
        }
        for (; k < n; ++k)
            line[k] = std::fma(float(p0[k]), w[0], float(p1[k]) * w[1]);
        return;
    }
    for (; k + 8 <= n; k += 8) {
        __m256 acc = _mm256_mul_ps(widenedBytesV3(rows[0] + k), _mm256_set1_ps(w[0]));
        for (int t = 1; t < count; ++t)
            acc = _mm256_fmadd_ps(widenedBytesV3(rows[t] + k), _mm256_set1_ps(w[t]), acc);
        _mm256_storeu_ps(line + k, acc);
    }
    for (; k < n; ++k) {
        float acc = float(rows[0][k]) * w[0];
        for (int t = 1; t < count; ++t)
            acc = std::fma(float(rows[t][k]), w[t], acc);
        line[k] = acc;
    }
}
#endif

// mixPlacedRows in the build the processor takes.
template <typename Sample>
void mixRows(
    const Sample* const* rows, const float* w, int count, int n, float whole, float divisor, float* line)
{
#if defined(__x86_64__)
    if constexpr (sizeof(Sample) == 1)
        if (count >= 2 && hasX86_64V3())
            return mixPlacedRowsV3(rows, w, count, n, line);
#endif
    picked<mixPlacedRows<Sample>>(rows, w, count, n, whole, divisor, line);
}

// n output pixels (R, G, B, A) from a line of values (B, G, R, A when `fromBgra`), each the taps'
// weighed sum of the entries at its offsets (in floats).
template <bool fromBgra>
[[gnu::always_inline]] inline void mixPlacedColumns(
    const float* line, const int* offset, const float* weight, int taps, int n, float* o)
{
    constexpr int r = fromBgra ? 2 : 0, b = fromBgra ? 0 : 2;
    if (taps == 2) {
        for (int i = 0; i < n; ++i, o += 4, offset += 2, weight += 2) {
            const float* p = line + offset[0];
            const float* q = line + offset[1];
            const float w0 = weight[0], w1 = weight[1];
            o[0] = p[r] * w0 + q[r] * w1;
            o[1] = p[1] * w0 + q[1] * w1;
            o[2] = p[b] * w0 + q[b] * w1;
            o[3] = p[3] * w0 + q[3] * w1;
        }
        return;
    }
    for (int i = 0; i < n; ++i, o += 4, offset += taps, weight += taps) {
        float acc[4] = {0, 0, 0, 0};
        for (int t = 0; t < taps; ++t) {
            const float* q = line + offset[t];
            const float wt = weight[t];
            for (int c = 0; c < 4; ++c)
                acc[c] += q[c] * wt;
        }
        o[0] = acc[r];
        o[1] = acc[1];
        o[2] = acc[b];
        o[3] = acc[3];
    }
}

#if defined(__x86_64__)
// mixPlacedColumns two output pixels a step, their taps' weights given `wide`: for each pair of
// pixels and each tap, the first pixel's weight four times and the second's four times. Returns
// how many pixels it made (an even number); the plain loop makes the rest.
template <bool fromBgra>
[[gnu::target("arch=x86-64-v3")]] int mixPlacedColumnsV3(
    const float* line, const int* offset, const float* wide, int taps, int n, float* o)
{
    int i = 0;
    // Four pairs a step, each summed over its taps in the same order as one pair alone: the four
    // sums' chains of multiply-adds run side by side rather than each waiting on its last step.
    constexpr int kPairs = 4;
    for (; i + 2 * kPairs <= n;
         i += 2 * kPairs, offset += 2 * kPairs * taps, wide += 8 * kPairs * taps, o += 8 * kPairs) {
        __m256 acc[kPairs];
        for (int q = 0; q < kPairs; ++q)
            acc[q] = _mm256_setzero_ps();
        for (int t = 0; t < taps; ++t)
            for (int q = 0; q < kPairs; ++q) {
                const int* first = offset + 2 * q * taps;
                acc[q] = _mm256_fmadd_ps(_mm256_loadu2_m128(line + first[taps + t], line + first[t]),
                    _mm256_loadu_ps(wide + 8 * (q * taps + t)), acc[q]);
            }
        for (int q = 0; q < kPairs; ++q) {
            if constexpr (fromBgra)
                acc[q] = _mm256_permute_ps(acc[q], _MM_SHUFFLE(3, 0, 1, 2));
            _mm256_storeu_ps(o + 8 * q, acc[q]);
        }
    }
    for (; i + 2 <= n; i += 2, offset += 2 * taps, wide += 8 * taps, o += 8) {
        const int* second = offset + taps;
        __m256 acc = _mm256_setzero_ps();
        for (int t = 0; t < taps; ++t)
            acc = _mm256_fmadd_ps(
                _mm256_loadu2_m128(line + second[t], line + offset[t]), _mm256_loadu_ps(wide + 8 * t), acc);
        if constexpr (fromBgra)
            acc = _mm256_permute_ps(acc, _MM_SHUFFLE(3, 0, 1, 2)); // B, G, R, A to R, G, B, A
        _mm256_storeu_ps(o, acc);
    }
    return i;
}

// Turns 8 × 8 blocks of 32-bit pixels: block row v, column u gets the pixel at `first` + u · step
// + 4 · v bytes, for u < us and v < vs rounded down to whole blocks; rows of the block are `span`
// pixels apart. Returns the blocks' extent in u (the caller turns the rest, and rows past the
// last whole block of v).
[[gnu::target("arch=x86-64-v3")]] int turnPixelsV3(
    const std::uint8_t* first, std::ptrdiff_t step, int us, int vs, std::uint32_t* block, int span)
{
    const int u8 = us / 8 * 8, v8 = vs / 8 * 8;
    for (int u0 = 0; u0 < u8; u0 += 8)
        for (int v0 = 0; v0 < v8; v0 += 8) {
            __m256i r[8];
            for (int k = 0; k < 8; ++k)
                r[k] = _mm256_loadu_si256(
                    reinterpret_cast<const __m256i*>(first + std::ptrdiff_t(u0 + k) * step + 4 * v0));
            const __m256i a0 = _mm256_unpacklo_epi32(r[0], r[1]), a1 = _mm256_unpackhi_epi32(r[0], r[1]);
            const __m256i a2 = _mm256_unpacklo_epi32(r[2], r[3]), a3 = _mm256_unpackhi_epi32(r[2], r[3]);
            const __m256i a4 = _mm256_unpacklo_epi32(r[4], r[5]), a5 = _mm256_unpackhi_epi32(r[4], r[5]);
            const __m256i a6 = _mm256_unpacklo_epi32(r[6], r[7]), a7 = _mm256_unpackhi_epi32(r[6], r[7]);
            const __m256i b0 = _mm256_unpacklo_epi64(a0, a2), b1 = _mm256_unpackhi_epi64(a0, a2);
            const __m256i b2 = _mm256_unpacklo_epi64(a1, a3), b3 = _mm256_unpackhi_epi64(a1, a3);
            const __m256i b4 = _mm256_unpacklo_epi64(a4, a6), b5 = _mm256_unpackhi_epi64(a4, a6);
            const __m256i b6 = _mm256_unpacklo_epi64(a5, a7), b7 = _mm256_unpackhi_epi64(a5, a7);
            // Lanes hold columns v0 … v0 + 3 low and v0 + 4 … v0 + 7 high.
            const __m256i c[8]
                = {_mm256_permute2x128_si256(b0, b4, 0x20), _mm256_permute2x128_si256(b1, b5, 0x20),
                    _mm256_permute2x128_si256(b2, b6, 0x20), _mm256_permute2x128_si256(b3, b7, 0x20),
                    _mm256_permute2x128_si256(b0, b4, 0x31), _mm256_permute2x128_si256(b1, b5, 0x31),
                    _mm256_permute2x128_si256(b2, b6, 0x31), _mm256_permute2x128_si256(b3, b7, 0x31)};
            for (int k = 0; k < 8; ++k)
                _mm256_storeu_si256(
                    reinterpret_cast<__m256i*>(block + std::ptrdiff_t(v0 + k) * span + u0), c[k]);
        }
    return u8;
}
#endif

// The placing pass over out, from a picture of `columns` × `rows` pixels (working space, y up)
// whose pixel (x, y) `pixel` gives as four Samples (B, G, R, A bytes, or R, G, B, A working
// values), divided by `divisor`.
template <typename Sample, bool fromBgra, typename PixelAt>
void placeFrom(const PixelAt& pixel, int columns, int rows, bool clamped, float divisor,
    const AffineTransform& m, const TileView& out)
{
    const PixelRect& r = out.rect;
    const bool turned = m.a == 0 && m.d == 0;
    const float gain = 1.0f / divisor;
    // Output columns run along the picture's x (its y when turned), output rows along the other axis.
    const double colStep = turned ? m.b : m.a, rowStep = turned ? m.c : m.d;
    const double colOrigin = colStep * (r.x + 0.5) + (turned ? m.ty : m.tx);
    const double rowOrigin = rowStep * (r.y + 0.5) + (turned ? m.tx : m.ty);
    // Kept apart, so that the taps of one axis never push out those of the other.
    thread_local TapsShelf acrossShelf, downShelf;
    const AxisTaps& alongRows
        = acrossShelf.taps({colOrigin, colStep, r.width, turned ? rows : columns, clamped, 1.0f}, true);
    const PlacementTaps& down
        = downShelf.taps({rowOrigin, rowStep, r.height, turned ? columns : rows, clamped, gain}, false).taps;
    const PlacementTaps& across = alongRows.taps;
    if (across.empty() || down.empty()) {
        out.clear();
        return;
    }
    const int span = across.hi - across.lo + 1;
    const std::vector<float>& wide = alongRows.wide;

    // Each output pixel of a row reading its own pixel of the line whole, in order (a picture placed
    // on the pixel grid at its size: a phone's picture stood upright): a row taken whole is then its
    // values as they are, with no line between. A turned picture's line reads from the end as
    // often (the turn runs the other way): its pixels are then turned into the block in that order.
    bool inOrder = across.taps == 1, reversed = turned && across.taps == 1 && span == r.width;
    for (int i = 0; (inOrder || reversed) && i < r.width; ++i) {
        const int at = across.index[std::size_t(i)];
        const bool whole = across.weight[std::size_t(i)] == 1.0f;
        inOrder = inOrder && whole && at == 4 * i;
        reversed = reversed && whole && at == 4 * (r.width - 1 - i);
    }
    // Only when every row is taken whole: another row's line is read by the taps as they are.
    for (std::size_t k = 0; reversed && k < down.weight.size(); ++k)
        reversed = down.taps == 1 && down.weight[k] == gain;

    // A turned picture's columns are read as rows: those the tile reads, each holding the pixels
    // of the rows it reads (in the order the line reads them, when it reads them from the end).
    thread_local std::vector<Sample> block;
    if (turned) {
        const int lines = down.hi - down.lo + 1;
        block.resize(std::size_t(lines) * std::size_t(span) * 4);
        const auto columnOf = [&](int u) { return reversed ? across.hi - u : across.lo + u; };
        int turnedU = 0;
#if defined(__x86_64__)
        if constexpr (sizeof(Sample) == 1) {
            const std::uint8_t* first = reinterpret_cast<const std::uint8_t*>(pixel(down.lo, columnOf(0)));
            const std::ptrdiff_t step
                = span > 1 ? reinterpret_cast<const std::uint8_t*>(pixel(down.lo, columnOf(1))) - first : 0;
            if (hasX86_64V3())
                turnedU = turnPixelsV3(
                    first, step, span, lines, reinterpret_cast<std::uint32_t*>(block.data()), span);
        }
#endif
        const int turnedV = turnedU > 0 ? lines / 8 * 8 : 0;
        for (int u = 0; u < span; ++u) {
            const Sample* src = pixel(down.lo, columnOf(u));
            for (int v = u < turnedU ? turnedV : 0; v < lines; ++v)
                std::memcpy(&block[(std::size_t(v) * std::size_t(span) + std::size_t(u)) * 4], src + 4 * v,
                    4 * sizeof(Sample));
        }
    }
    const auto rowOf = [&](int j) -> const Sample* {
        if (turned)
            return &block[std::size_t(j - down.lo) * std::size_t(span) * 4];
        return pixel(across.lo, j);
    };

    thread_local std::vector<float> line;
    thread_local std::vector<const Sample*> mixed;
    thread_local std::vector<float> mixedWeights;
    line.resize(std::size_t(span) * 4);
    mixed.resize(std::size_t(down.taps));
    mixedWeights.resize(std::size_t(down.taps));
    for (int y = 0; y < r.height; ++y) {
        float* o = out.row(r.y + y);
        int count = 0;
        for (int t = 0; t < down.taps; ++t) {
            const std::size_t k = std::size_t(y) * std::size_t(down.taps) + std::size_t(t);
            if (down.weight[k] == 0)
                continue;
            mixed[std::size_t(count)] = rowOf(down.index[k]);
            mixedWeights[std::size_t(count++)] = down.weight[k];
        }
        if (count == 0) {
            std::memset(o, 0, sizeof(float) * 4 * std::size_t(r.width));
            continue;
        }
        if ((inOrder || reversed) && count == 1 && mixedWeights[0] == gain) {
            if constexpr (fromBgra)
                bgraToFloats(mixed[0], o, r.width);
            else
                std::memcpy(o, mixed[0], sizeof(float) * 4 * std::size_t(r.width));
            continue;
        }
        mixRows(mixed.data(), mixedWeights.data(), count, span * 4, gain, divisor, line.data());
        int done = 0;
#if defined(__x86_64__)
        if (hasX86_64V3())
            done = mixPlacedColumnsV3<fromBgra>(
                line.data(), across.index.data(), wide.data(), across.taps, r.width, o);
#endif
        const std::size_t skipped = std::size_t(done) * std::size_t(across.taps);
        mixPlacedColumns<fromBgra>(line.data(), across.index.data() + skipped, across.weight.data() + skipped,
            across.taps, r.width - done, o + std::ptrdiff_t(done) * 4);
    }
}

// A row of a picture's working values resampled across by taps of at most two (enlarging, or
// keeping the size): output pixel i weighs in[first[i]] by w0[i] and in[second[i]] by w1[i], from
// pixel `from` on. The plain form of placeAcrossV3.
[[gnu::always_inline]] inline void placeAcrossRest(const float* in, const int* first, const int* second,
    const float* w0, const float* w1, int from, int n, float* out)
{
    for (int i = from; i < n; ++i)
        out[i] = in[first[i]] * w0[i] + in[second[i]] * w1[i];
}

#if defined(__x86_64__)
// The same eight pixels a step, for processors with AVX2: each tap of eight pixels reads within eight
// pixels from the least it reads (base0 and base1 of each eight), one load permuted into place
// (rel0 and rel1, the reads less their base). in holds eight values past the last it reads. Returns
// how many it made.
[[gnu::target("arch=x86-64-v3")]] int placeAcrossV3(const float* in, const int* base0, const int* base1,
    const int* rel0, const int* rel1, const float* w0, const float* w1, int n, float* out)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const int g = i / 8;
        const __m256 p = _mm256_permutevar8x32_ps(
            _mm256_loadu_ps(in + base0[g]), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rel0 + i)));
        const __m256 q = _mm256_permutevar8x32_ps(
            _mm256_loadu_ps(in + base1[g]), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rel1 + i)));
        _mm256_storeu_ps(
            out + i, _mm256_fmadd_ps(q, _mm256_loadu_ps(w1 + i), _mm256_mul_ps(p, _mm256_loadu_ps(w0 + i))));
    }
    return i;
}
#endif

// o = a · wa + b · wb over m values: two rows of a placing mixed down, apart from one another.
[[gnu::always_inline]] inline void mixTwoRows(
    const float* __restrict a, const float* __restrict b, float wa, float wb, int m, float* __restrict o)
{
    for (int i = 0; i < m; ++i)
        o[i] = a[i] * wa + b[i] * wb;
}

// A row of n values, any weighed taps (reducing): the plain sum over them in their order.
void placeAcrossTaps(const float* in, const PlacementTaps& t, int n, float* out)
{
    for (int i = 0; i < n; ++i) {
        const int* idx = &t.index[std::size_t(i) * std::size_t(t.taps)];
        const float* w = &t.weight[std::size_t(i) * std::size_t(t.taps)];
        float acc = in[idx[0] - t.lo] * w[0];
        for (int k = 1; k < t.taps; ++k)
            acc += in[idx[k] - t.lo] * w[k];
        out[i] = acc;
    }
}

} // namespace

// A placing across: the taps, and for taps of at most two each pixel's two reads (from the first
// pixel read) and weights, with each eight pixels' bases where every eight read within eight pixels.
struct PlacedSamples::Plan {
    YuvSource picture;
    bool clamped;
    AffineTransform m;
    int x, n;
    PlacementTaps across;
    bool paired = false; // taps of at most two: first, second, w0, w1 hold them
    bool windowed = false; // and every eight read within eight pixels: base0, base1, rel0, rel1
    std::vector<int> first, second, base0, base1, rel0, rel1;
    std::vector<float> w0, w1;
    std::vector<float> alpha; // a row's alpha, resampled across from opaque pixels
    bool opaqueAcross = false; // every one of them 1
    int keptRows = 0; // rows of the picture a reader keeps: more than one output row reads

    // A row of the picture (from across.lo on, with eight values past its span) resampled across.
    void acrossRow(const float* in, float* out) const
    {
        if (!paired) {
            placeAcrossTaps(in, across, n, out);
            return;
        }
        int done = 0;
#if defined(__x86_64__)
        if (windowed && hasX86_64V3())
            done = placeAcrossV3(
                in, base0.data(), base1.data(), rel0.data(), rel1.data(), w0.data(), w1.data(), n, out);
#endif
        placeAcrossRest(in, first.data(), second.data(), w0.data(), w1.data(), done, n, out);
    }
};

bool PlacedSamples::reads(const AffineTransform& m)
{
    return isPlacement(m) && m.b == 0 && m.c == 0 && std::abs(m.a) <= kMostReduction
        && std::abs(m.d) <= kMostReduction;
}

PlacedSamples::PlacedSamples(const YuvSource& picture, bool clamped, const AffineTransform& m, int x, int n)
{
    auto plan = std::make_unique<Plan>();
    plan->picture = picture;
    plan->clamped = clamped;
    plan->m = m;
    plan->x = x;
    plan->n = n = std::max(n, 0);
    PlacementTaps& t = plan->across;
    placementTaps(t, m.a * (x + 0.5) + m.tx, m.a, n, picture.width, clamped, 1.0f);
    const double s = std::abs(m.d);
    plan->keptRows = (s > 1 ? int(std::ceil(2 * s)) + 1 : 2) + 1;
    static_assert(int(kMostReduction) * 2 + 2 <= kMostRows);
    if (!t.empty() && t.taps <= 2) {
        plan->paired = true;
        const auto size = std::size_t(n);
        plan->first.resize(size);
        plan->second.resize(size);
        plan->w0.resize(size);
        plan->w1.resize(size);
        for (std::size_t i = 0; i < size; ++i) {
            const std::size_t k = i * std::size_t(t.taps);
            plan->first[i] = t.index[k] - t.lo;
            plan->w0[i] = t.weight[k];
            plan->second[i] = t.taps == 2 ? t.index[k + 1] - t.lo : plan->first[i];
            plan->w1[i] = t.taps == 2 ? t.weight[k + 1] : 0.0f;
        }
        const std::size_t groups = size / 8;
        plan->base0.resize(groups);
        plan->base1.resize(groups);
        plan->rel0.resize(groups * 8);
        plan->rel1.resize(groups * 8);
        bool windowed = true;
        for (std::size_t g = 0; g < groups; ++g) {
            const auto least = [&](const std::vector<int>& v) {
                return *std::min_element(
                    v.begin() + std::ptrdiff_t(8 * g), v.begin() + std::ptrdiff_t(8 * g + 8));
            };
            plan->base0[g] = least(plan->first);
            plan->base1[g] = least(plan->second);
            for (std::size_t l = 8 * g; l < 8 * g + 8; ++l) {
                plan->rel0[l] = plan->first[l] - plan->base0[g];
                plan->rel1[l] = plan->second[l] - plan->base1[g];
                windowed = windowed && plan->rel0[l] < 8 && plan->rel1[l] < 8;
            }
        }
        plan->windowed = windowed;
    }
    if (!t.empty()) {
        const std::vector<float> ones(std::size_t(t.hi - t.lo + 1) + 8, 1.0f);
        plan->alpha.resize(std::size_t(n));
        plan->acrossRow(ones.data(), plan->alpha.data());
        plan->opaqueAcross
            = std::all_of(plan->alpha.begin(), plan->alpha.end(), [](float a) { return a == 1.0f; });
    }
    plan_ = std::move(plan);
}

PlacedSamples::~PlacedSamples() = default;

struct PlacedSamples::Rows::State {
    const Plan& plan;
    std::vector<float> lines; // the kept rows resampled across, each three planes of n values
    std::vector<int> kept; // the picture's row each slot holds; −1: none
    std::vector<float> source; // a row of the picture as planes, each eight values longer
    PlacementTaps down;
    // The selected output row: the rows it mixes and their weights (none: transparent), and its
    // alpha where every alpha across is 1 (the weights' sum, as the mix makes it).
    std::vector<const float*> rows;
    std::vector<float> weights;
    float alpha = 0;

    // Row j of the picture (working space, y up) resampled across: its r, g and b planes.
    const float* line(int j)
    {
        const int slot = j % plan.keptRows;
        const std::ptrdiff_t n = plan.n;
        float* o = lines.data() + std::ptrdiff_t(slot) * n * 3;
        if (kept[std::size_t(slot)] == j)
            return o;
        const PlacementTaps& t = plan.across;
        const int span = t.hi - t.lo + 1;
        const std::ptrdiff_t stride = span + 8;
        float* const c = source.data();
        yuvToPlanesRow(plan.picture, t.lo, plan.picture.height - 1 - j, span, c, c + stride, c + 2 * stride,
            c + 3 * stride);
        for (int k = 0; k < 3; ++k)
            plan.acrossRow(c + k * stride, o + k * n);
        kept[std::size_t(slot)] = j;
        return o;
    }
};

PlacedSamples::Rows::Rows(const PlacedSamples& placed)
    : s_(std::make_unique<State>(State {*placed.plan_, {}, {}, {}, {}, {}, {}, 0}))
{
    const Plan& plan = *placed.plan_;
    if (plan.across.empty())
        return;
    const std::size_t n = std::size_t(plan.n);
    const auto span = std::size_t(plan.across.hi - plan.across.lo + 1);
    s_->lines.resize(n * 3 * std::size_t(plan.keptRows));
    s_->kept.assign(std::size_t(plan.keptRows), -1);
    s_->source.assign((span + 8) * 4, 0.0f);
}

PlacedSamples::Rows::~Rows() = default;

void PlacedSamples::Rows::select(int y)
{
    State& s = *s_;
    const Plan& plan = s.plan;
    const AffineTransform& m = plan.m;
    s.rows.clear();
    s.weights.clear();
    if (plan.across.empty())
        return;
    placementTaps(s.down, m.d * (y + 0.5) + m.ty, m.d, 1, plan.picture.height, plan.clamped, 1.0f);
    if (s.down.empty())
        return;
    for (int t = 0; t < s.down.taps; ++t)
        if (const float w = s.down.weight[std::size_t(t)]; w != 0) {
            s.rows.push_back(s.line(s.down.index[std::size_t(t)]));
            s.weights.push_back(w);
        }
    // The alpha the mix below makes of ones: the first weight, then each added in turn.
    s.alpha = 0;
    for (std::size_t t = 0; t < s.weights.size(); ++t)
        s.alpha = t == 0 ? s.weights[0] : s.alpha + s.weights[t];
}

void PlacedSamples::Rows::mix(float* const c[4], int x0, int m) const
{
    const State& s = *s_;
    const Plan& plan = s.plan;
    const std::size_t count = s.weights.size();
    if (count == 0) {
        for (int k = 0; k < 4; ++k)
            std::fill(c[k], c[k] + m, 0.0f);
        return;
    }
    const std::ptrdiff_t n = plan.n;
    if (count == 1 && s.weights[0] == 1.0f) {
        for (int k = 0; k < 3; ++k) {
            const float* from = s.rows[0] + k * n + x0;
            for (int i = 0; i < m; ++i)
                c[k][i] = from[i];
        }
    } else if (count == 2) {
        for (int k = 0; k < 3; ++k)
            picked<mixTwoRows>(
                s.rows[0] + k * n + x0, s.rows[1] + k * n + x0, s.weights[0], s.weights[1], m, c[k]);
    } else {
        const float* rows[kMostRows];
        for (int k = 0; k < 3; ++k) {
            for (std::size_t t = 0; t < count; ++t)
                rows[t] = s.rows[t] + k * n + x0;
            mixRows(rows, s.weights.data(), int(count), m, 1.0f, 1.0f, c[k]);
        }
    }
    const float* alpha = plan.alpha.data() + x0;
    if (plan.opaqueAcross) {
        std::fill(c[3], c[3] + m, s.alpha);
    } else {
        const float* rows[kMostRows];
        for (std::size_t t = 0; t < count; ++t)
            rows[t] = alpha;
        mixRows(rows, s.weights.data(), int(count), m, 1.0f, 1.0f, c[3]);
    }
}

bool isPlacement(const AffineTransform& m)
{
    const bool finite = std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d)
        && std::isfinite(m.tx) && std::isfinite(m.ty);
    const bool aligned = m.b == 0 && m.c == 0 && m.a != 0 && m.d != 0;
    const bool turned = m.a == 0 && m.d == 0 && m.b != 0 && m.c != 0;
    return finite && (aligned || turned);
}

int placementReach(double scale)
{
    const double s = std::abs(scale);
    return s > 1 && s < 1e6 ? int(std::ceil(s / 2)) + 1 : 1;
}

bool keepsPixelGrid(const AffineTransform& t)
{
    const auto unit = [](double v) { return v == 1 || v == -1; };
    const auto whole = [](double v) { return std::abs(v) < 1e9 && v == std::round(v); };
    const bool aligned = t.b == 0 && t.c == 0 && unit(t.a) && unit(t.d);
    const bool turned = t.a == 0 && t.d == 0 && unit(t.b) && unit(t.c);
    return (aligned || turned) && whole(t.tx) && whole(t.ty);
}

void placeBytes(const BgraNode& picture, bool clamped, const AffineTransform& inverse, const TileView& out)
{
    placeFrom<std::uint8_t, true>([&](int x, int y) { return picture.pixelAt(x, y); }, picture.width(),
        picture.height(), clamped, 255.0f, inverse, out);
}

void placeFloats(const TileView& in, const AffineTransform& inverse, const TileView& out)
{
    // Positions counted from the window's corner; beyond it the input is transparent.
    const AffineTransform fromCorner = inverse.translatedBy(-in.rect.x, -in.rect.y);
    placeFrom<float, false>([&](int x, int y) -> const float* { return in.at(in.rect.x + x, in.rect.y + y); },
        in.rect.width, in.rect.height, false, 1, fromCorner, out);
}

} // namespace tx
