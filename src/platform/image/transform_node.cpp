// Affine transforms: each output pixel samples the input bilinearly at the inverse-mapped centre.
// Whole-pixel translations pass through without resampling; a picture made from BGRA bytes is
// sampled straight from its bytes, and placed by the separable placing pass (placement_sampler.h)
// where the map only scales and moves it, with or without a quarter turn: also a picture that was
// turned or mirrored upright (an orientation) before being repeated beyond its edges, since such a
// turn only reorders its pixels.
#include "platform/image/bgra_node.h"
#include "platform/image/bilinear.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/image_nodes.h"
#include "platform/image/placement_sampler.h"
#include "platform/image/warp_sampler.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tx {

namespace {
class TransformNode : public ImageNode {
public:
    TransformNode(NodePtr input, const AffineTransform& t)
        : ImageNode(t.mapRect(input->extent()), {input})
        , forward_(t)
        , inverse_(t.inverted())
        , bytesInverse_(inverse_)
        , bgra_(dynamic_cast<const BgraNode*>(input.get()))
    {
        // A picture of bytes repeated beyond its edges is sampled from its bytes too, clamping
        // the taps to its pixels; so is such a picture turned or mirrored onto the pixel grid first
        // (a source frame stood upright), through both maps at once.
        if (!bgra_ && clampedPixels(*input)) {
            const ImageNode* inner = input->inputs()[0].get();
            bgra_ = dynamic_cast<const BgraNode*>(inner);
            if (const auto* turn = dynamic_cast<const TransformNode*>(inner);
                !bgra_ && turn && keepsPixelGrid(turn->forward())) {
                bgra_ = dynamic_cast<const BgraNode*>(turn->inputs()[0].get());
                if (bgra_)
                    bytesInverse_ = turn->forward().concatenating(t).inverted();
            }
            clamped_ = bgra_ != nullptr;
        }
        // A product of maps (fit, then scale back) lands on whole pixels only up to rounding: a
        // shift within a millionth of a pixel of whole pixels is copied as the whole-pixel shift.
        constexpr double kSnap = 1e-6;
        integerShift_ = std::abs(t.a - 1) < 1e-12 && t.b == 0 && t.c == 0 && std::abs(t.d - 1) < 1e-12
            && std::abs(t.tx - std::round(t.tx)) < kSnap && std::abs(t.ty - std::round(t.ty)) < kSnap
            && std::abs(t.tx) < PixelRect::kHuge && std::abs(t.ty) < PixelRect::kHuge;
        if (integerShift_) {
            dx_ = int(std::round(t.tx));
            dy_ = int(std::round(t.ty));
        }
    }

    const AffineTransform& forward() const { return forward_; }
    std::optional<PlacedBytes> placed() const
    {
        if (integerShift_ || !bgra_ || !isPlacement(bytesInverse_))
            return std::nullopt;
        return PlacedBytes {bgra_, bytesInverse_, clamped_};
    }

    PixelRect inputRoi(std::size_t, const PixelRect& out) const override
    {
        if (integerShift_)
            return {out.x - dx_, out.y - dy_, out.width, out.height};
        if (bgra_) // read straight from the bytes: nothing of the input is computed
            return {};
        const ImageRect src = inverse_.mapRect(out.toImageRect());
        const AffineTransform& m = inverse_;
        // The placing pass reads a tent's width around each position where it reduces.
        const bool placed = isPlacement(m), turned = m.a == 0;
        const int reachX = placed ? placementReach(turned ? m.c : m.a) : 1;
        const int reachY = placed ? placementReach(turned ? m.b : m.d) : 1;
        return PixelRect::enclosing(src).outset(reachX, reachY).intersected(inputs()[0]->bounds());
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        if (integerShift_) {
            TileView shifted = out;
            shifted.rect.x -= dx_;
            shifted.rect.y -= dy_;
            ctx.evaluateInto(*inputs()[0], shifted);
            return;
        }
        const AffineTransform& m = inverse_;
        if (bgra_) {
            sampleBytes(out);
            return;
        }
        const TileView in = ctx.input(*inputs()[0], inputRoi(0, out.rect));
        if (isPlacement(m)) {
            placeFloats(in, m, out);
            return;
        }
        for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
            float* o = out.row(y);
            const double cx = out.rect.x + 0.5, cy = y + 0.5;
            double sx = m.a * cx + m.c * cy + m.tx, sy = m.b * cx + m.d * cy + m.ty;
            for (int i = 0; i < out.rect.width; ++i, o += 4, sx += m.a, sy += m.b)
                sampleBilinear(in, sx, sy, o);
        }
    }

private:
    // Narrows [i0, i1) to the i whose coordinate p + i · step lies within a pixel and a half of the
    // picture's span [0, size): a sample at −0.5 or beyond, or at size + 0.5 or beyond, weighs no
    // tap of the picture, and the extra pixel covers the rounding of the bounds found here.
    static void narrowToPicture(double p, double step, int size, int& i0, int& i1)
    {
        const double lo = -1.5, hi = size + 1.5;
        if (step == 0) {
            if (!(p > lo && p < hi))
                i1 = i0;
            return;
        }
        const double t0 = (lo - p) / step, t1 = (hi - p) / step;
        const double first = std::floor(std::min(t0, t1)), last = std::ceil(std::max(t0, t1));
        if (!(first < i1 && last >= i0)) { // also where the bounds are not numbers
            i1 = i0;
            return;
        }
        i0 = std::max(i0, int(std::max(first, double(i0))));
        i1 = std::min(i1, int(std::min(last + 1, double(i1))));
    }

    // Bilinear sampling of 8-bit BGRA, transparent outside the picture (or, clamped, repeating its
    // edge pixels).
    void sampleBytes(const TileView& out) const
    {
        const AffineTransform& m = bytesInverse_;
        if (isPlacement(m)) {
            placeBytes(*bgra_, clamped_, m, out);
            return;
        }
        const BgraNode& src = *bgra_;
#if defined(__x86_64__)
        // Runs of positions through the warps' byte sampler, in strips a few dozen pixels wide: a
        // turned picture is read across its rows, and a strip's next row reads the same bytes' cache
        // lines again (a whole tile's width of rows would not stay in the cache).
        if (hasX86_64V3()) {
            constexpr int kStrip = 32;
            const PixelRect picture = src.bounds();
            double sx[kStrip], sy[kStrip];
            for (int x0 = out.rect.x; x0 < out.rect.maxX(); x0 += kStrip)
                for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
                    const int n = std::min(kStrip, out.rect.maxX() - x0);
                    const double cx = x0 + 0.5, cy = y + 0.5;
                    const double px0 = m.a * cx + m.c * cy + m.tx, py0 = m.b * cx + m.d * cy + m.ty;
                    // Unclamped, the positions whose taps all miss the picture are transparent.
                    int i0 = 0, i1 = n;
                    if (!clamped_) {
                        narrowToPicture(px0, m.a, src.width(), i0, i1);
                        narrowToPicture(py0, m.b, src.height(), i0, i1);
                    }
                    float* o = out.at(x0, y);
                    std::fill(o, o + 4 * std::ptrdiff_t(i0), 0.0f);
                    std::fill(o + 4 * std::ptrdiff_t(std::max(i0, i1)), o + 4 * std::ptrdiff_t(n), 0.0f);
                    if (i1 <= i0)
                        continue;
                    double px = px0, py = py0;
                    for (int i = 0; i < i1; ++i, px += m.a, py += m.b) {
                        sx[i] = px;
                        sy[i] = py;
                    }
                    sampleBytesRunV3(src, picture, PixelRect::unbounded(), clamped_, sx + i0, sy + i0,
                        o + 4 * std::ptrdiff_t(i0), i1 - i0);
                }
            return;
        }
#endif
        if (clamped_) {
            for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
                float* o = out.row(y);
                const double cx = out.rect.x + 0.5, cy = y + 0.5;
                double sx = m.a * cx + m.c * cy + m.tx, sy = m.b * cx + m.d * cy + m.ty;
                for (int i = 0; i < out.rect.width; ++i, o += 4, sx += m.a, sy += m.b)
                    sampleBytesAnywhere(src, src.bounds(), PixelRect::unbounded(), true, sx, sy, o);
            }
            return;
        }
        const int w = src.width(), h = src.height();
        for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
            float* o = out.row(y);
            const double cx = out.rect.x + 0.5, cy = y + 0.5;
            double sx = m.a * cx + m.c * cy + m.tx - 0.5, sy = m.b * cx + m.d * cy + m.ty - 0.5;
            for (int i = 0; i < out.rect.width; ++i, o += 4, sx += m.a, sy += m.b) {
                const double flx = std::floor(sx), fly = std::floor(sy);
                const int ix = int(flx), iy = int(fly);
                const float tx = float(sx - flx), ty = float(sy - fly);
                const float wx[2] = {1 - tx, tx}, wy[2] = {1 - ty, ty};
                float acc[4] = {0, 0, 0, 0};
                for (int j = 0; j < 2; ++j) {
                    const int yy = iy + j;
                    if (yy < 0 || yy >= h || wy[j] == 0)
                        continue;
                    for (int k = 0; k < 2; ++k) {
                        const int xx = ix + k;
                        if (xx < 0 || xx >= w || wx[k] == 0)
                            continue;
                        const std::uint8_t* p = src.pixelAt(xx, yy);
                        const float wt = wx[k] * wy[j];
                        for (int c = 0; c < 4; ++c)
                            acc[c] += kByteToFloat[p[c]] * wt;
                    }
                }
                // Bytes are B, G, R, A.
                o[0] = acc[2];
                o[1] = acc[1];
                o[2] = acc[0];
                o[3] = acc[3];
            }
        }
    }

    AffineTransform forward_;
    AffineTransform inverse_;
    AffineTransform bytesInverse_; // output positions to those of bgra_'s pixels
    const BgraNode* bgra_; // the bytes sampled, the input's or (clamped_) those its clamp repeats
    bool clamped_ = false;
    bool integerShift_ = false;
    int dx_ = 0, dy_ = 0;
};
} // namespace

NodePtr makeTransformNode(NodePtr input, const AffineTransform& t)
{
    return std::make_shared<TransformNode>(std::move(input), t);
}

std::optional<std::pair<NodePtr, AffineTransform>> transformParts(const ImageNode& node)
{
    const auto* t = dynamic_cast<const TransformNode*>(&node);
    if (!t)
        return std::nullopt;
    return std::pair {t->inputs()[0], t->forward()};
}

std::optional<PlacedBytes> placedBytes(const ImageNode& node)
{
    const auto* t = dynamic_cast<const TransformNode*>(&node);
    return t ? t->placed() : std::nullopt;
}

} // namespace tx
