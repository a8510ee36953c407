#include "platform/image/masked_blur.h"

#include "platform/image/gaussian_region.h"
#include "platform/image/image_node.h"
#include "platform/image/pixel4.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace tx {

namespace {
constexpr int kLevels = 3;
// Runs of rows needing one blur are joined across shorter gaps: a blur's margin would cover most of
// such a gap anyway.
constexpr int kJoinRows = 64;

// The blend's place for one mask pixel, 0 … kLevels: the luma of its unpremultiplied colour.
inline float placeOf(const float* m)
{
    const float a = m[3];
    const float k = a > 0 ? (0.2126f * m[0] + 0.7152f * m[1] + 0.0722f * m[2]) / a : 0.0f;
    return k > 0 ? std::min(k, 1.0f) * kLevels : 0.0f; // a damaged mask (NaN) counts as 0
}

// The level below a place and the weight of the one above it.
inline int lowerLevel(float u)
{
    return std::min(int(u), kLevels - 1);
}

// Which levels (bit k for level k) one place reads.
std::uint8_t levelsOf(float u)
{
    const int lo = lowerLevel(u);
    return std::uint8_t((1 << lo) | (u > float(lo) ? 2 << lo : 0));
}

// Whether u[0 … n − 1] are all one place (the mask's ramps mostly run across rows).
bool uniform(const float* u, int n)
{
    int other = 0; // counted rather than and-ed, so that the loop vectorises
    for (int i = 1; i < n; ++i)
        other += u[i] != u[0];
    return other == 0;
}

// Which levels (bit k for level k) the places u[0 … n − 1] read.
std::uint8_t levelsRead(const float* u, int n)
{
    if (uniform(u, n))
        return levelsOf(u[0]);
    std::uint8_t bits = 0;
    for (int i = 0; i < n; ++i)
        bits |= levelsOf(u[i]);
    return bits;
}

// Prepared once per render: every pixel's place, the input over everything read, and each blur
// over the runs of rows that read it.
class MaskedBlurNode : public ImageNode {
public:
    MaskedBlurNode(const ImageRect& extent, NodePtr in, NodePtr mask, double radius)
        : ImageNode(extent, {std::move(in), std::move(mask)})
    {
        for (int k = 1; k <= kLevels; ++k)
            levels_.emplace_back(radius * k / kLevels);
    }

    MaskedBlurNode(const ImageRect& extent, NodePtr in, const PixelRect& cover,
        std::function<float(int)> rowLuma, double radius)
        : ImageNode(extent, {std::move(in)})
        , cover_(cover)
        , rowLuma_(std::move(rowLuma))
    {
        for (int k = 1; k <= kLevels; ++k)
            levels_.emplace_back(radius * k / kLevels);
    }

    bool prepares() const override { return true; }

    PixelRect inputRoi(std::size_t i, const PixelRect& out) const override
    {
        PixelRect r = out;
        if (i == 0)
            for (const GaussianRegion& l : levels_)
                r = r.united(l.inputRect(out));
        return r.intersected(inputs()[i]->bounds());
    }

    std::shared_ptr<const void> prepare(RegionEvaluator& re, const PixelRect& needed) const override
    {
        auto st = std::make_shared<State>();
        st->rect = needed;
        const int w = needed.width, h = needed.height;
        st->place = re.buffer(std::size_t(w) * std::size_t(h));
        float* place = st->place.get();
        if (rowLuma_)
            placeRows(needed, place);
        else
            re.evaluateTiles(*inputs()[1], needed, [&](const TileView& m) {
                for (int y = m.rect.y; y < m.rect.maxY(); ++y) {
                    const float* p = m.row(y);
                    float* u = place + std::size_t(y - needed.y) * std::size_t(w)
                        + std::size_t(m.rect.x - needed.x);
                    for (int x = 0; x < m.rect.width; ++x)
                        u[x] = placeOf(p + 4 * x);
                }
            });
        std::vector<std::uint8_t> rowLevels(std::size_t(h), 0);
        st->uniformRows.assign(std::size_t(h), 0);
        re.parallelFor((h + 63) / 64, [&](int band) {
            for (int j = band * 64; j < std::min(h, band * 64 + 64); ++j) {
                const float* u = place + std::size_t(j) * std::size_t(w);
                st->uniformRows[std::size_t(j)] = uniform(u, w);
                rowLevels[std::size_t(j)]
                    = st->uniformRows[std::size_t(j)] ? levelsOf(u[0]) : levelsRead(u, w);
            }
        });
        // The runs of rows of each blur, and everything of the input they and the blend read.
        std::array<std::vector<PixelRect>, kLevels> runs;
        PixelRect span = needed;
        for (int k = 1; k <= kLevels; ++k) {
            std::vector<PixelRect>& list = runs[std::size_t(k - 1)];
            for (int j = 0; j < h; ++j) {
                if (!(rowLevels[std::size_t(j)] & (1 << k)))
                    continue;
                if (!list.empty() && needed.y + j - list.back().maxY() <= kJoinRows)
                    list.back().height = needed.y + j + 1 - list.back().y;
                else
                    list.push_back({needed.x, needed.y + j, w, 1});
            }
            for (const PixelRect& r : list)
                span = span.united(levels_[std::size_t(k - 1)].inputRect(r));
        }
        st->span = span;
        st->input = re.buffer(std::size_t(span.width) * std::size_t(span.height) * 4);
        const TileView in {st->input.get(), span.width * 4, span};
        re.evaluateRegion(*inputs()[0], in);
        for (int k = 1; k <= kLevels; ++k) {
            const GaussianRegion& level = levels_[std::size_t(k - 1)];
            for (const PixelRect& r : runs[std::size_t(k - 1)])
                st->blurred[std::size_t(k - 1)].push_back(level.blur(re, in.sub(level.inputRect(r)), r));
        }
        return st;
    }

    // Where the mask is 0 on every row of r the input shows unchanged: read in place.
    std::optional<TileView> held(EvalContext& ctx, const PixelRect& r) const override
    {
        const auto* st = static_cast<const State*>(ctx.prepared(*this));
        if (!st || r.isEmpty() || !st->rect.contains(r))
            return std::nullopt;
        for (int y = r.y; y < r.maxY(); ++y)
            if (!st->uniformRows[std::size_t(y - st->rect.y)]
                || st->place.get()[std::size_t(y - st->rect.y) * std::size_t(st->rect.width)] != 0)
                return std::nullopt;
        return TileView {st->input.get(), st->span.width * 4, st->span}.sub(r);
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        const auto* st = static_cast<const State*>(ctx.prepared(*this));
        if (!st || !st->rect.contains(out.rect)) {
            out.clear();
            return;
        }
        const int n = out.rect.width;
        const TileView in {st->input.get(), st->span.width * 4, st->span};
        thread_local std::vector<float> rows;
        rows.resize(std::size_t(kLevels) * std::size_t(n) * 4);
        for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
            const float* u = st->place.get() + std::size_t(y - st->rect.y) * std::size_t(st->rect.width)
                + std::size_t(out.rect.x - st->rect.x);
            const bool same = st->uniformRows[std::size_t(y - st->rect.y)] || uniform(u, n);
            const std::uint8_t bits = same ? levelsOf(u[0]) : levelsRead(u, n);
            const float* level[kLevels + 1] = {in.at(out.rect.x, y), nullptr, nullptr, nullptr};
            for (int k = 1; k <= kLevels; ++k)
                if (bits & (1 << k))
                    level[k]
                        = levelRow(*st, k, {out.rect.x, y, n, 1}, rows.data() + std::size_t(k - 1) * n * 4);
            float* o = out.row(y);
            if (same) {
                // One place along the run: one blend of two rows.
                const int lo = lowerLevel(u[0]);
                const float t = u[0] - float(lo);
                const float* a = level[lo];
                if (!(t > 0)) {
                    std::copy_n(a, std::size_t(n) * 4, o);
                    continue;
                }
                const float* b = level[lo + 1];
                for (int i = 0; i < n * 4; ++i)
                    o[i] = a[i] + (b[i] - a[i]) * t;
                continue;
            }
            for (int i = 0; i < n; ++i) {
                const int lo = lowerLevel(u[i]);
                const float t = u[i] - float(lo);
                Pixel4 v = loadPixel(level[lo] + 4 * i);
                if (t > 0)
                    v += (loadPixel(level[lo + 1] + 4 * i) - v) * splatPixel(t);
                storePixel(o + 4 * i, v);
            }
        }
    }

private:
    struct State {
        PixelRect rect, span;
        std::shared_ptr<float> place, input;
        std::vector<std::uint8_t> uniformRows; // rows of needed whose pixels share one place
        std::array<std::vector<GaussianRegion::Blurred>, kLevels> blurred;
    };

    // The places of a mask constant along rows: the row's luma over the cover, 0 beside it.
    void placeRows(const PixelRect& needed, float* place) const
    {
        const int w = needed.width;
        const int x0 = std::clamp(cover_.x - needed.x, 0, w),
                  x1 = std::clamp(cover_.maxX() - needed.x, x0, w);
        for (int j = 0; j < needed.height; ++j) {
            const int y = needed.y + j;
            float p = 0;
            if (y >= cover_.y && y < cover_.maxY()) {
                const float k = rowLuma_(y);
                p = k > 0 ? std::min(k, 1.0f) * kLevels : 0.0f;
            }
            float* u = place + std::size_t(j) * std::size_t(w);
            std::fill(u, u + x0, 0.0f);
            std::fill(u + x0, u + x1, p);
            std::fill(u + x1, u + w, 0.0f);
        }
    }

    // Row r of blur k: in place at full resolution, else read back into `scratch`.
    const float* levelRow(const State& st, int k, const PixelRect& r, float* scratch) const
    {
        for (const GaussianRegion::Blurred& b : st.blurred[std::size_t(k - 1)]) {
            if (!b.rect.contains(r))
                continue;
            if (const std::optional<TileView> h = GaussianRegion::held(b, r))
                return h->data;
            levels_[std::size_t(k - 1)].read(b, TileView {scratch, r.width * 4, r});
            return scratch;
        }
        return nullptr; // never: every row reading a blur lies in one of its runs
    }

    std::vector<GaussianRegion> levels_;
    PixelRect cover_;
    std::function<float(int)> rowLuma_; // set for a mask constant along rows, in place of input 1
};
} // namespace

Image maskedVariableBlurByRows(
    const Image& in, const ImageRect& maskExtent, std::function<float(int)> rowLuma, double radius)
{
    if (in.isNull())
        return {};
    const PixelRect cover = PixelRect::covering(maskExtent);
    if (!rowLuma || cover.isEmpty() || !(radius > 0))
        return in;
    const double m = std::ceil(3 * radius);
    return Image(std::make_shared<MaskedBlurNode>(
        in.extent().insetBy(-m, -m), in.node(), cover, std::move(rowLuma), radius));
}

Image maskedVariableBlur(const Image& in, const Image& mask, double radius)
{
    if (in.isNull())
        return {};
    if (mask.isNull() || !(radius > 0))
        return in;
    const double m = std::ceil(3 * radius);
    return Image(
        std::make_shared<MaskedBlurNode>(in.extent().insetBy(-m, -m), in.node(), mask.node(), radius));
}

} // namespace tx
