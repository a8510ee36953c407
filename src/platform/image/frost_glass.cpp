#include "platform/image/frost_glass.h"

#include "platform/image/cpu_pick.h"
#include "platform/image/displaced_row.h"
#include "platform/image/filter.h"
#include "platform/image/gaussian_region.h"
#include "platform/image/neighbourhood_node.h"
#include "platform/image/tile_gaussian.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tx {

namespace {
// n RGBA pixels from s into the planes r and g (red and green only), eight pixels a step. Built for
// AVX2 too.
[[gnu::always_inline]] inline void frostSplitBody(const float* s, float* r, float* g, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const Planes8 c = loadPixels8(s + std::ptrdiff_t(i) * 4);
        std::memcpy(r + i, &c.r, sizeof c.r);
        std::memcpy(g + i, &c.g, sizeof c.g);
    }
    for (; i < n; ++i) {
        r[i] = s[4 * i];
        g[i] = s[4 * i + 1];
    }
}

// The offsets of one row from the blurred red and green: value − 0.5 inside [from, to), none
// outside (where the blurred noise is transparent).
[[gnu::always_inline]] inline void frostOffsetsBody(float* dx, float* dy, int n, int from, int to)
{
    for (int i = 0; i < n; ++i) {
        const bool shown = i >= from && i < to;
        dx[i] = shown ? dx[i] - 0.5f : 0.0f;
        dy[i] = shown ? dy[i] - 0.5f : 0.0f;
    }
}

// One tile: v[0] the picture over the tile grown by the displacement's reach, v[1] the noise over
// the tile grown by the taps' radius; shown: the pixels whose blurred noise has alpha.
void frostTile(std::span<const TileView> v, const TileView& out, const std::vector<float>& taps,
    const PixelRect& shown, float k)
{
    const TileView& noise = v[1];
    const int r = int(taps.size()) - 1;
    const int w = out.rect.width, h = out.rect.height, wide = w + 2 * r;
    const std::size_t planeRow = std::size_t(2 * wide); // red, then green
    thread_local std::vector<float> planes, down, offsets;
    thread_local std::vector<const float*> rows;
    planes.resize(planeRow * std::size_t(h + 2 * r));
    down.resize(2 * planeRow);
    offsets.resize(std::size_t(2 * w));
    rows.resize(std::size_t(2 * r + 2));
    for (int j = 0; j < h + 2 * r; ++j) {
        float* red = planes.data() + std::size_t(j) * planeRow;
        picked<frostSplitBody>(noise.at(out.rect.x - r, out.rect.y - r + j), red, red + wide, wide);
    }
    float* dx = offsets.data();
    float* dy = dx + w;
    const int from = std::clamp(shown.x - out.rect.x, 0, w), to = std::clamp(shown.maxX() - out.rect.x, 0, w);
    const auto acrossRow = [&](const float* d, int y) {
        const int py = out.rect.y + y;
        for (int j = 0; j <= 2 * r; ++j)
            rows[std::size_t(j)] = d + j;
        symmetricTaps(rows.data(), taps, dx, w);
        for (int j = 0; j <= 2 * r; ++j)
            rows[std::size_t(j)] = d + wide + j;
        symmetricTaps(rows.data(), taps, dy, w);
        const bool rowShown = py >= shown.y && py < shown.maxY();
        picked<frostOffsetsBody>(dx, dy, w, rowShown ? from : 0, rowShown ? to : 0);
        picked<displacedRow<PlaneOffsets>>(v[0], PlaneOffsets {dx, dy}, out.row(py), out.rect.x, py, w, k);
    };
    // Down both planes at once, two rows at a time, then across each.
    for (int y = 0; y < h; y += 2) {
        const bool pair = y + 1 < h;
        for (int j = 0; j <= 2 * r + (pair ? 1 : 0); ++j)
            rows[std::size_t(j)] = planes.data() + std::size_t(y + j) * planeRow;
        if (pair)
            symmetricTapsPair(rows.data(), taps, down.data(), down.data() + planeRow, 2 * wide);
        else
            symmetricTaps(rows.data(), taps, down.data(), 2 * wide);
        acrossRow(down.data(), y);
        if (pair)
            acrossRow(down.data() + planeRow, y + 1);
    }
}

// The offsets of a noise blurred over rect: its blurred red − 0.5 (dx) and green − 0.5 (dy),
// rect.width values a row, the lowest row first.
struct FrostOffsets {
    PixelRect rect;
    std::vector<float> dx, dy;
    std::size_t bytes() const { return (dx.size() + dy.size()) * sizeof(float); }
};

// The offsets of the noises drawn lately, by key (the noise's own key, its reach and its blur).
// They are a function of the key alone, the same whenever they are made, so the shelf only spares
// making them again for every frame: a frame reads the same offsets whether they were made for it
// or kept. Bounded by entries and bytes (at least the newest is kept). Render threads, several at
// once; two frames that miss the same key at once both make it.
class FrostShelf {
public:
    static constexpr std::size_t kKept = 4;
    static constexpr std::size_t kBytes = std::size_t(256) << 20; // a few 4K frames' worth

    static FrostShelf& shared()
    {
        static FrostShelf shelf;
        return shelf;
    }

    std::shared_ptr<const FrostOffsets> find(const std::string& key)
    {
        std::lock_guard guard(lock_);
        for (auto it = kept_.begin(); it != kept_.end(); ++it)
            if (it->first == key) {
                kept_.splice(kept_.begin(), kept_, it);
                return kept_.front().second;
            }
        return nullptr;
    }

    // Lets go of every kept offsets (renders reading them keep them until they finish).
    void clear()
    {
        std::lock_guard guard(lock_);
        kept_.clear();
    }

    void keep(const std::string& key, std::shared_ptr<const FrostOffsets> offsets)
    {
        std::lock_guard guard(lock_);
        for (auto it = kept_.begin(); it != kept_.end(); ++it)
            if (it->first == key) {
                kept_.erase(it);
                break;
            }
        kept_.emplace_front(key, std::move(offsets));
        std::size_t bytes = 0;
        for (const auto& k : kept_)
            bytes += k.second->bytes();
        while (kept_.size() > 1 && (kept_.size() > kKept || bytes > kBytes)) {
            bytes -= kept_.back().second->bytes();
            kept_.pop_back();
        }
    }

private:
    std::mutex lock_;
    std::list<std::pair<std::string, std::shared_ptr<const FrostOffsets>>> kept_; // newest first
};

// The blurred noise's offsets over `shown` (the noise's pixels grown by the taps' radius), made as
// frostTile makes them row by row: the noise rendered apart into planes of red and green (a row of
// each side by side), down both at once, then across each, less 0.5.
std::shared_ptr<const FrostOffsets> makeFrostOffsets(
    RegionEvaluator& re, const Image& noise, const std::vector<float>& taps, const PixelRect& shown)
{
    const int r = int(taps.size()) - 1;
    const PixelRect src = shown.outset(r, r);
    const int wide = src.width, w = shown.width;
    const std::size_t planeRow = std::size_t(2 * wide);
    std::vector<float> planes(planeRow * std::size_t(src.height));
    re.renderApart(*noise.node(), src, [&](const TileView& t) {
        for (int y = t.rect.y; y < t.rect.maxY(); ++y) {
            float* red = planes.data() + std::size_t(y - src.y) * planeRow + std::size_t(t.rect.x - src.x);
            picked<frostSplitBody>(t.row(y), red, red + wide, t.rect.width);
        }
    });
    auto kept = std::make_shared<FrostOffsets>();
    kept->rect = shown;
    kept->dx.resize(std::size_t(shown.area()));
    kept->dy.resize(std::size_t(shown.area()));
    constexpr int kBand = 16; // rows a task
    re.parallelFor((shown.height + kBand - 1) / kBand, [&](int band) {
        thread_local std::vector<float> down;
        thread_local std::vector<const float*> rows;
        down.resize(planeRow);
        rows.resize(std::size_t(2 * r + 1));
        for (int y = band * kBand; y < std::min(shown.height, (band + 1) * kBand); ++y) {
            for (int j = 0; j <= 2 * r; ++j)
                rows[std::size_t(j)] = planes.data() + std::size_t(y + j) * planeRow;
            symmetricTaps(rows.data(), taps, down.data(), 2 * wide);
            float* dx = kept->dx.data() + std::ptrdiff_t(y) * w;
            float* dy = kept->dy.data() + std::ptrdiff_t(y) * w;
            for (int j = 0; j <= 2 * r; ++j)
                rows[std::size_t(j)] = down.data() + j;
            symmetricTaps(rows.data(), taps, dx, w);
            for (int j = 0; j <= 2 * r; ++j)
                rows[std::size_t(j)] = down.data() + wide + j;
            symmetricTaps(rows.data(), taps, dy, w);
            picked<frostOffsetsBody>(dx, dy, w, 0, w);
        }
    });
    return kept;
}

// The offsets of a noise kept across renders (FrostShelf) under key: made while the render
// prepares, then read in place by the displacement (FrostNode). Its own pixels, should anything
// read them, are (dx, dy, 0, 0).
class FrostOffsetsNode : public ImageNode {
public:
    FrostOffsetsNode(const PixelRect& shown, Image noise, std::vector<float> taps, std::string key)
        : ImageNode({double(shown.x), double(shown.y), double(shown.width), double(shown.height)}, {})
        , noise_(std::move(noise))
        , taps_(std::move(taps))
        , key_(std::move(key))
    {
    }

    bool prepares() const override { return true; }

    std::shared_ptr<const void> prepare(RegionEvaluator& re, const PixelRect&) const override
    {
        // The whole of the noise's reach, whatever this render needs: the next frame may need more.
        if (std::shared_ptr<const FrostOffsets> kept = FrostShelf::shared().find(key_))
            return kept;
        std::shared_ptr<const FrostOffsets> made = makeFrostOffsets(re, noise_, taps_, bounds());
        FrostShelf::shared().keep(key_, made);
        return made;
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        const auto* kept = static_cast<const FrostOffsets*>(ctx.prepared(*this));
        for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
            float* o = out.row(y);
            for (int x = out.rect.x; x < out.rect.maxX(); ++x, o += 4) {
                const std::ptrdiff_t i = kept && kept->rect.contains({x, y, 1, 1})
                    ? std::ptrdiff_t(y - kept->rect.y) * kept->rect.width + (x - kept->rect.x)
                    : -1;
                o[0] = i >= 0 ? kept->dx[std::size_t(i)] : 0.0f;
                o[1] = i >= 0 ? kept->dy[std::size_t(i)] : 0.0f;
                o[2] = o[3] = 0;
            }
        }
    }

    const Image& noise() const { return noise_; }

private:
    Image noise_;
    std::vector<float> taps_;
    std::string key_;
};

// The displacement of the picture (input 0) by the kept offsets of input 1 (a FrostOffsetsNode),
// read in place; none outside them. Without kept offsets (a render that did not prepare them) the
// tile blurs the noise itself, as frostTile.
class FrostNode : public ImageNode {
public:
    FrostNode(const ImageRect& extent, NodePtr picture, std::shared_ptr<const FrostOffsetsNode> offsets,
        std::vector<float> taps, int reach, float k)
        : ImageNode(extent, {std::move(picture), offsets})
        , offsets_(std::move(offsets))
        , taps_(std::move(taps))
        , reach_(reach)
        , k_(k)
    {
    }

    PixelRect inputRoi(std::size_t i, const PixelRect& out) const override
    {
        return (i == 0 ? out.outset(reach_, reach_) : out).intersected(inputs()[i]->bounds());
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        const TileView picture = ctx.input(*inputs()[0], out.rect.outset(reach_, reach_));
        const auto* kept = static_cast<const FrostOffsets*>(ctx.prepared(*offsets_));
        if (!kept) {
            const int r = int(taps_.size()) - 1;
            const TileView noise = ctx.input(*offsets_->noise().node(), out.rect.outset(r, r));
            const TileView views[2] = {picture, noise};
            frostTile(views, out, taps_, offsets_->bounds(), k_);
            return;
        }
        const int w = out.rect.width;
        const PixelRect& kr = kept->rect;
        thread_local std::vector<float> offsets;
        for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
            const float* dx;
            const float* dy;
            if (y >= kr.y && y < kr.maxY() && out.rect.x >= kr.x && out.rect.maxX() <= kr.maxX()) {
                const std::ptrdiff_t at = std::ptrdiff_t(y - kr.y) * kr.width + (out.rect.x - kr.x);
                dx = kept->dx.data() + at;
                dy = kept->dy.data() + at;
            } else {
                // A row partly or wholly beyond the noise's reach: no move there.
                offsets.assign(std::size_t(2 * w), 0.0f);
                const int from = std::clamp(kr.x, out.rect.x, out.rect.maxX());
                const int to = std::clamp(kr.maxX(), out.rect.x, out.rect.maxX());
                if (y >= kr.y && y < kr.maxY() && to > from) {
                    const std::ptrdiff_t at = std::ptrdiff_t(y - kr.y) * kr.width + (from - kr.x);
                    std::copy_n(kept->dx.data() + at, to - from, offsets.data() + (from - out.rect.x));
                    std::copy_n(kept->dy.data() + at, to - from, offsets.data() + w + (from - out.rect.x));
                }
                dx = offsets.data();
                dy = dx + w;
            }
            picked<displacedRow<PlaneOffsets>>(
                picture, PlaneOffsets {dx, dy}, out.row(y), out.rect.x, y, w, k_);
        }
    }

private:
    std::shared_ptr<const FrostOffsetsNode> offsets_;
    std::vector<float> taps_;
    int reach_;
    float k_;
};
} // namespace

Image frostedDisplacement(const Image& picture, const Image& noise, double sigma, double scale)
{
    if (picture.isNull())
        return {};
    if (noise.isNull() || scale == 0 || !std::isfinite(scale))
        return picture;
    if (!(sigma >= 0.1) || GaussianRegion(sigma).factor() != 1 || noise.extent().isInfinite())
        return Filter::apply("CIDisplacementDistortion",
            {{"inputImage", picture}, {"inputDisplacementImage", tileGaussianBlur(noise, sigma)},
                {"inputScale", scale}});
    // The taps and reach of tileGaussianBlur (whose picture grows by the same radius from 0.1 on)
    // and of the displacement filter.
    const int r = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<float> taps = gaussianHalfWeights(sigma, r);
    const int reach = int(std::ceil(std::min(std::abs(scale) / 2, FilterParams::kMaxRadius))) + 1;
    const float k = float(std::clamp(scale, -2 * FilterParams::kMaxRadius, 2 * FilterParams::kMaxRadius));
    const PixelRect covered = PixelRect::covering(noise.extent());
    const PixelRect shown = covered.isEmpty() ? PixelRect {} : covered.outset(r, r);
    return applyNeighbourhood(picture.extent().insetBy(-reach, -reach),
        {{picture, reach, reach}, {noise, r, r}},
        [taps = std::move(taps), shown, k](
            std::span<const TileView> v, const TileView& out) { frostTile(v, out, taps, shown, k); });
}

void clearFrostOffsets()
{
    FrostShelf::shared().clear();
}

Image frostedDisplacement(
    const Image& picture, const Image& noise, double sigma, double scale, const std::string& noiseKey)
{
    if (noiseKey.empty() || picture.isNull() || noise.isNull() || scale == 0 || !std::isfinite(scale)
        || !(sigma >= 0.1) || GaussianRegion(sigma).factor() != 1 || noise.extent().isInfinite())
        return frostedDisplacement(picture, noise, sigma, scale);
    const PixelRect covered = PixelRect::covering(noise.extent());
    if (covered.isEmpty())
        return frostedDisplacement(picture, noise, sigma, scale);
    const int r = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<float> taps = gaussianHalfWeights(sigma, r);
    const int reach = int(std::ceil(std::min(std::abs(scale) / 2, FilterParams::kMaxRadius))) + 1;
    const float k = float(std::clamp(scale, -2 * FilterParams::kMaxRadius, 2 * FilterParams::kMaxRadius));
    const PixelRect shown = covered.outset(r, r);
    char where[96];
    std::snprintf(where, sizeof where, "|%d,%d,%d,%d|%.17g", covered.x, covered.y, covered.width,
        covered.height, sigma);
    auto offsets = std::make_shared<const FrostOffsetsNode>(shown, noise, taps, noiseKey + where);
    return Image(std::make_shared<FrostNode>(picture.extent().insetBy(-reach, -reach), picture.node(),
        std::move(offsets), std::move(taps), reach, k));
}

} // namespace tx
