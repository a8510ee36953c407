// The planes of the half-size skin smoothing (retouch_smoothing.cpp) and what one render of it
// works on, and the conversion of its source into those planes: unpremultiplied, and where asked
// through the blemish pass on the way. Internal to src/effects/retouch_*.
#pragma once

#include "effects/retouch_blend.h"
#include "effects/retouch_lanes.h"
#include "effects/retouch_taps.h"

#include "platform/image/image_node.h"
#include "platform/image/kept_coverage_node.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace tx::retouch_half {

using namespace retouch_taps;

// Unpremultiplied colour over a whole rectangle in three planes, kPad zeros after each row.
class Planes {
public:
    void reset(const PixelRect& r)
    {
        rect_ = r;
        stride_ = std::size_t(std::max(r.width, 0)) + kPad;
        px_.resize(3 * std::size_t(std::max(r.height, 0)) * stride_);
    }
    const PixelRect& rect() const { return rect_; }
    int x0() const { return rect_.x; }
    std::size_t stride() const { return stride_; }
    // Plane c (0 red, 1 green, 2 blue) of row y, from column x0().
    float* row(int c, int y)
    {
        return px_.data() + (std::size_t(c) * std::size_t(rect_.height) + std::size_t(y - rect_.y)) * stride_;
    }
    const float* row(int c, int y) const { return const_cast<Planes*>(this)->row(c, y); }
    // Zeros the padding after every row.
    void clearPads()
    {
        for (int c = 0; c < 3; ++c)
            for (int y = rect_.y; y < rect_.maxY(); ++y)
                std::fill_n(row(c, y) + rect_.width, kPad, 0.0f);
    }

private:
    PixelRect rect_;
    std::size_t stride_ = kPad;
    std::vector<float> px_;
};

// The planes of the half-resolution smoothing, kept on the rendering thread from frame to frame.
struct HalfPlanes {
    Planes full; // the source, unpremultiplied
    Planes half; // its 2 × 2 block means
    Planes smooth; // the smoothing of the blocks an open pixel reads (0 elsewhere)
    std::vector<std::pair<int, int>> open; // first and last + 1 column the mask opens, per output row
    std::vector<char> opaque; // whether every pixel of a source row is opaque, per row
};

// What one render of the half-resolution smoothing works on; the passes' threads reach the
// rendering thread's planes through it.
struct HalfFrame {
    const TileView& src;
    const CoverageView* mask; // its first channel
    const TileView& out;
    float r, k;
    Planes& full;
    Planes& half;
    Planes& smooth;
    std::vector<std::pair<int, int>>& open;
    std::vector<char>& opaque;
    // When given, the skin blend's texture map over the output widened by KA::blendReach(): the
    // open pixels then take the blend of their smoothing (skinBlend() with amt and tex). Its fine
    // blur is either given over that region too, or taken here from the source with these weights,
    // a band of output rows at a time.
    const TileView* busy = nullptr;
    const TileView* fine = nullptr;
    std::vector<float> fineWeights {};
    float amt = 0, tex = 0;
    // Above 0, the source has not been through the blemish pass: busy is the pass's pair as well
    // (textureMapAndBlur: the blur's colour in green, blue and alpha), and each source pixel is
    // cleaned as blemishPair() cleans it, by this amount, as it is read; the fine blur is then taken
    // here. The cleaned source is never made: where the mask is 0 the pass keeps the pixel.
    float blemish = 0;
};

// The skin blend's fine blur over a band of output rows: premultiplied pixels, or where the band
// and what its blur reads are opaque, the colour in three planes. The same values either way: an
// opaque pixel's colour is its premultiplied one, and the blur's weights add up to exactly 1.
struct FineBand {
    const TileView* px = nullptr;
    const float* plane[3] = {}; // from column x0 of row y0, rows `stride` floats apart
    std::ptrdiff_t stride = 0;
    int x0 = 0, y0 = 0;

    bool given() const { return px || plane[0]; }
    std::ptrdiff_t at(int x, int y) const { return (y - y0) * stride + (x - x0); }
};

// Row y of the source into the full planes, unpremultiplied.
[[gnu::always_inline]] inline void unpremultiplyRowBody(const HalfFrame& f, int y)
{
    const float* p = f.src.row(y);
    float* r = f.full.row(0, y);
    float* g = f.full.row(1, y);
    float* b = f.full.row(2, y);
    int other = 0; // pixels not opaque, counted rather than and-ed so that the loop vectorises
    for (int i = 0; i < f.src.rect.width; ++i) {
        const float inv = 1 / std::max(p[4 * i + 3], 1e-6f);
        r[i] = p[4 * i] * inv;
        g[i] = p[4 * i + 1] * inv;
        b[i] = p[4 * i + 2] * inv;
        other += p[4 * i + 3] != 1.0f;
    }
    f.opaque[std::size_t(y - f.src.rect.y)] = other == 0;
}

// Pixels from … to − 1 of row y (counted from the source's first column) into the full planes,
// unpremultiplied as unpremultiplyRowBody does them, through the blemish pass where `clean` says: the
// colours blemishPair() gives. Whether all of them are opaque.
[[gnu::always_inline]] inline bool cleanSpan(const HalfFrame& f, int y, int from, int to, bool clean)
{
    using retouch_blend::Rgb3;
    const int x0 = f.src.rect.x;
    const float* p = f.src.row(y);
    const float* m = f.mask->at(x0, y);
    float* r = f.full.row(0, y);
    float* g = f.full.row(1, y);
    float* b = f.full.row(2, y);
    const auto natural = [](Lanes t) { return __builtin_shufflevector(t, t, 0, 4, 1, 5, 2, 6, 3, 7); };
    IntLanes other {}; // lanes of pixels not opaque
    int i = from;
    for (; i + kLanes <= to; i += kLanes) {
        const Channels px = takeEight(p + 4 * i);
        Lanes cr = px.r, cg = px.g, cb = px.b;
        const Lanes mask = inTakenOrder(load(m + i));
        if (const auto open = mask > 0.0f; clean && anyLane(open)) {
            const Channels around = takeEight(f.busy->at(x0 + i, y));
            const Lanes own = px.a > 0.0f ? 1.0f / px.a : splat(1.0f);
            const Rgb3<Lanes> c
                = retouch_blend::blemishColour(Rgb3<Lanes> {px.r * own, px.g * own, px.b * own},
                    Rgb3<Lanes> {around.g, around.b, around.a}, around.r, mask, f.blemish);
            cr = open ? c.r * px.a : px.r;
            cg = open ? c.g * px.a : px.g;
            cb = open ? c.b * px.a : px.b;
        }
        const Lanes inv = 1 / (px.a < 1e-6f ? splat(1e-6f) : px.a);
        store(natural(cr * inv), r + i);
        store(natural(cg * inv), g + i);
        store(natural(cb * inv), b + i);
        other |= px.a != 1.0f;
    }
    bool opaque = !anyLane(other);
    for (; i < to; ++i) {
        const float* q = p + 4 * i;
        const float a = q[3];
        Rgb3<float> c {q[0], q[1], q[2]};
        if (clean && m[i] > 0) {
            const float own = a > 0 ? 1 / a : 1.0f;
            const float* around = f.busy->at(x0 + i, y);
            c = retouch_blend::blemishColour(Rgb3<float> {c.r * own, c.g * own, c.b * own},
                Rgb3<float> {around[1], around[2], around[3]}, around[0], m[i], f.blemish);
            c = {c.r * a, c.g * a, c.b * a};
        }
        const float inv = 1 / std::max(a, 1e-6f);
        r[i] = c.r * inv;
        g[i] = c.g * inv;
        b[i] = c.b * inv;
        opaque = opaque && a == 1.0f;
    }
    return opaque;
}

// Row y of the source through the blemish pass into the full planes, unpremultiplied. The pass
// reads its pair where the frame has it (the mask is 0 beyond).
[[gnu::always_inline]] inline void cleanRowBody(const HalfFrame& f, int y)
{
    const PixelRect& s = f.src.rect;
    const PixelRect& pair = f.busy->rect;
    int c0 = 0, c1 = 0;
    if (y >= pair.y && y < pair.maxY()) {
        c0 = std::clamp(pair.x - s.x, 0, s.width);
        c1 = std::clamp(pair.maxX() - s.x, c0, s.width);
    }
    bool opaque = cleanSpan(f, y, 0, c0, false);
    opaque = cleanSpan(f, y, c0, c1, true) && opaque;
    opaque = cleanSpan(f, y, c1, s.width, false) && opaque;
    f.opaque[std::size_t(y - s.y)] = opaque;
}

// Row y of the source into the full planes, through the blemish pass where the frame asks for it.
[[gnu::always_inline]] inline void convertRowBody(const HalfFrame& f, int y)
{
    if (f.blemish > 0)
        cleanRowBody(f, y);
    else
        unpremultiplyRowBody(f, y);
}

} // namespace tx::retouch_half
