#include "platform/image/masked_blur.h"

#include "platform/image/bgra_node.h"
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

// Prepared once per render: the places (every pixel's, or for a mask constant along rows each
// row's), each blur over the runs of rows that read it, and the input over everything read of it
// unless it is a decoded frame, which the blurs and the tiles read themselves.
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
        std::vector<std::uint8_t> rowLevels(std::size_t(h), 0);
        st->uniformRows.assign(std::size_t(h), 0);
        if (rowLuma_) {
            placeRows(needed, *st);
            for (int j = 0; j < h; ++j) {
                const float p = st->rowPlace[std::size_t(j)];
                const bool whole = p == 0 || (st->coverX0 == 0 && st->coverX1 == w);
                st->uniformRows[std::size_t(j)] = whole;
                // A row partly covered reads its place and 0 beside the cover.
                rowLevels[std::size_t(j)] = std::uint8_t(levelsOf(p) | (whole ? 0 : 1));
            }
        } else {
            st->place = re.buffer(std::size_t(w) * std::size_t(h));
            float* place = st->place.get();
            re.evaluateTiles(*inputs()[1], needed, [&](const TileView& m) {
                for (int y = m.rect.y; y < m.rect.maxY(); ++y) {
                    const float* p = m.row(y);
                    float* u = place + std::size_t(y - needed.y) * std::size_t(w)
                        + std::size_t(m.rect.x - needed.x);
                    for (int x = 0; x < m.rect.width; ++x)
                        u[x] = placeOf(p + 4 * x);
                }
            });
            re.parallelFor((h + 63) / 64, [&](int band) {
                for (int j = band * 64; j < std::min(h, band * 64 + 64); ++j) {
                    const float* u = place + std::size_t(j) * std::size_t(w);
                    st->uniformRows[std::size_t(j)] = uniform(u, w);
                    rowLevels[std::size_t(j)]
                        = st->uniformRows[std::size_t(j)] ? levelsOf(u[0]) : levelsRead(u, w);
                }
            });
        }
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
        // A decoded frame with its edges repeated costs little to read again: each blur reads the
        // rows it needs a band at a time and the tiles read their own, so that the frame's working
        // values are never held whole. Any other input (which may itself read prepared state that
        // is gone once the tiles run) is evaluated once, over all that is read of it.
        if (!clampedOpaqueBytes(*inputs()[0])) {
            st->span = span;
            st->input = re.buffer(std::size_t(span.width) * std::size_t(span.height) * 4);
            re.evaluateRegion(*inputs()[0], inputView(*st));
        }
        for (int k = 1; k <= kLevels; ++k) {
            const GaussianRegion& level = levels_[std::size_t(k - 1)];
            for (const PixelRect& r : runs[std::size_t(k - 1)])
                st->blurred[std::size_t(k - 1)].push_back(st->input
                        ? level.blur(re, inputView(*st).sub(level.inputRect(r)), r)
                        : level.blur(re, *inputs()[0], r));
        }
        return st;
    }

    // Where the mask is 0 on every row of r the input shows unchanged: read in place where it holds
    // its pixels.
    std::optional<TileView> held(EvalContext& ctx, const PixelRect& r) const override
    {
        const auto* st = static_cast<const State*>(ctx.prepared(*this));
        if (!st || r.isEmpty() || !st->rect.contains(r) || !unchanged(*st, r))
            return std::nullopt;
        return st->input ? inputView(*st).sub(r) : inputs()[0]->held(ctx, r);
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        const auto* st = static_cast<const State*>(ctx.prepared(*this));
        if (!st || !st->rect.contains(out.rect)) {
            out.clear();
            return;
        }
        if (unchanged(*st, out.rect) && !st->input) {
            ctx.evaluateInto(*inputs()[0], out);
            return;
        }
        const int n = out.rect.width;
        thread_local std::vector<float> rows, places;
        rows.resize(std::size_t(kLevels) * std::size_t(n) * 4);
        places.resize(std::size_t(n));
        // The input, read once for the tile where a row of it shows unblurred.
        std::optional<TileView> in;
        for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
            const float* u = placesOf(*st, out.rect.x, y, n, places.data());
            const bool same = st->uniformRows[std::size_t(y - st->rect.y)] || uniform(u, n);
            const std::uint8_t bits = same ? levelsOf(u[0]) : levelsRead(u, n);
            if ((bits & 1) && !in)
                in = st->input ? inputView(*st).sub(out.rect) : ctx.input(*inputs()[0], out.rect);
            float* o = out.row(y);
            const PixelRect row {out.rect.x, y, n, 1};
            if (same) {
                // One place along the run: the lower level straight into the row, the upper one
                // blended over it.
                const int lo = lowerLevel(u[0]);
                const float t = u[0] - float(lo);
                if (lo == 0)
                    std::copy_n(in->row(y), std::size_t(n) * 4, o);
                else if (const float* a = levelRow(*st, lo, row, o); a != o)
                    std::copy_n(a, std::size_t(n) * 4, o);
                if (!(t > 0))
                    continue;
                const float* b = levelRow(*st, lo + 1, row, rows.data());
                for (int i = 0; i < n * 4; ++i)
                    o[i] = o[i] + (b[i] - o[i]) * t;
                continue;
            }
            const float* level[kLevels + 1] = {in ? in->row(y) : nullptr, nullptr, nullptr, nullptr};
            for (int k = 1; k <= kLevels; ++k)
                if (bits & (1 << k))
                    level[k] = levelRow(*st, k, row, rows.data() + std::size_t(k - 1) * std::size_t(n) * 4);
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
        std::shared_ptr<float> input; // the input over span, where it is evaluated whole
        std::shared_ptr<float> place; // every pixel's place, for a mask picture
        std::vector<float> rowPlace; // each row's place over the cover, for a mask constant along rows
        int coverX0 = 0, coverX1 = 0; // the cover's columns, counted from rect.x
        std::vector<std::uint8_t> uniformRows; // rows of rect whose pixels share one place
        std::array<std::vector<GaussianRegion::Blurred>, kLevels> blurred;
    };

    static TileView inputView(const State& st) { return {st.input.get(), st.span.width * 4, st.span}; }

    // The places of a mask constant along rows: the row's luma over the cover, 0 beside it.
    void placeRows(const PixelRect& needed, State& st) const
    {
        const int w = needed.width;
        st.coverX0 = std::clamp(cover_.x - needed.x, 0, w);
        st.coverX1 = std::clamp(cover_.maxX() - needed.x, st.coverX0, w);
        st.rowPlace.assign(std::size_t(needed.height), 0.0f);
        if (st.coverX1 == st.coverX0)
            return;
        for (int j = 0; j < needed.height; ++j) {
            const int y = needed.y + j;
            if (y >= cover_.y && y < cover_.maxY()) {
                const float k = rowLuma_(y);
                st.rowPlace[std::size_t(j)] = k > 0 ? std::min(k, 1.0f) * kLevels : 0.0f;
            }
        }
    }

    // The places of n pixels of row y from column x: in place for a mask picture, else written to
    // scratch.
    static const float* placesOf(const State& st, int x, int y, int n, float* scratch)
    {
        const auto j = std::size_t(y - st.rect.y);
        if (st.place)
            return st.place.get() + j * std::size_t(st.rect.width) + std::size_t(x - st.rect.x);
        const float p = st.rowPlace[j];
        const int x0 = std::clamp(st.coverX0 - (x - st.rect.x), 0, n),
                  x1 = std::clamp(st.coverX1 - (x - st.rect.x), x0, n);
        std::fill(scratch, scratch + x0, 0.0f);
        std::fill(scratch + x0, scratch + x1, p);
        std::fill(scratch + x1, scratch + n, 0.0f);
        return scratch;
    }

    // Whether every row of r (inside st.rect) is the input unchanged: uniform rows of place 0.
    static bool unchanged(const State& st, const PixelRect& r)
    {
        for (int y = r.y; y < r.maxY(); ++y) {
            const auto j = std::size_t(y - st.rect.y);
            if (!st.uniformRows[j])
                return false;
            const float p = st.place ? st.place.get()[j * std::size_t(st.rect.width)] : st.rowPlace[j];
            if (p != 0)
                return false;
        }
        return true;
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
