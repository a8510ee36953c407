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
// (The vector type is named outside the template: GCC drops a vector_size that depends on a
// template parameter.)
using DiscLanes8 = float __attribute__((vector_size(32)));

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

// Eight lanes, in the plain and the AVX2 build.
[[gnu::always_inline]] inline void discRowBody(
    const float* base, const DiscRun* runs, int count, float norm, float* out, int n)
{
    discRowLanes<DiscLanes8>(base, runs, count, norm, out, n);
}

void discRow(const float* base, const DiscRun* runs, int count, float norm, float* out, int n)
{
    picked<discRowBody>(base, runs, count, norm, out, n);
}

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
    constexpr int kStrip = 32; // pixels
    const int read = w + 2 * reach; // input pixels of a row
    const int pw = read + 1;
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
    // Column strips narrow enough that the prefix rows one output row reads stay in the nearest
    // cache while the strip goes down the tile: the next row reads all but one of them again.
    for (int x0 = 0; x0 < w; x0 += kStrip) {
        const int n = std::min(kStrip, w - x0) * 4;
        const auto from = [&](int y) { return prefixRow(y + reach) + std::ptrdiff_t(x0 + reach) * 4; };
        const auto to = [&](int y) { return dst + std::ptrdiff_t(y) * dstStride + std::ptrdiff_t(x0) * 4; };
        for (int y = 0; y < rect.height; ++y)
            discRow(from(y), runs.data(), int(runs.size()), norm, to(y), n);
    }
}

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
    down.resize(std::size_t(wideStride));
    src.resize(std::size_t(2 * r + 1));
    discSums(in, wide, radii, weights, reach, sums.data(), wideStride);
    for (int y = 0; y < out.rect.height; ++y) {
        for (int j = 0; j <= 2 * r; ++j)
            src[std::size_t(j)] = sums.data() + std::ptrdiff_t(y + j) * wideStride;
        symmetricTaps(src.data(), soft, down.data(), int(wideStride));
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
// channels are independent of its alpha. Built for AVX2 too.
[[gnu::always_inline]] inline void displacementPlanesBody(const float* d, float* dx, float* dy, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const auto [r, g, b, a] = loadPixels8(d + std::ptrdiff_t(i) * 4);
        const auto shown = a > 0.0f;
        const Floats8 ox = shown ? r - 0.5f : Floats8 {}, oy = shown ? g - 0.5f : Floats8 {};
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
                picked<displacementPlanesBody>(
                    v[1].row(y) + std::ptrdiff_t(out.rect.x - v[1].rect.x) * 4, dx, dy, w);
                picked<displacedRow<PlaneOffsets>>(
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
