// Affine transforms: each output pixel samples the input bilinearly at the inverse-mapped centre.
// Whole-pixel translations pass through without resampling; a picture made from BGRA bytes is
// sampled straight from its bytes.
#include "platform/image/bgra_node.h"
#include "platform/image/bilinear.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/image_nodes.h"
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
        , bgra_(dynamic_cast<const BgraNode*>(input.get()))
    {
        // A picture of bytes repeated beyond its edges is sampled from its bytes too, clamping
        // the taps to its pixels.
        if (!bgra_ && clampedPixels(*input)) {
            bgra_ = dynamic_cast<const BgraNode*>(input->inputs()[0].get());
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

    PixelRect inputRoi(std::size_t, const PixelRect& out) const override
    {
        if (integerShift_)
            return {out.x - dx_, out.y - dy_, out.width, out.height};
        if (bgra_) // read straight from the bytes: nothing of the input is computed
            return {};
        const ImageRect src = inverse_.mapRect(out.toImageRect());
        return PixelRect::enclosing(src).outset(1, 1).intersected(inputs()[0]->bounds());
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
        if (m.b == 0 && m.c == 0) {
            sampleFloatsAxisAligned(in, out);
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
    // Scale and translation only, from computed input pixels (transparent outside in.rect).
    void sampleFloatsAxisAligned(const TileView& in, const TileView& out) const
    {
        const AffineTransform& m = inverse_;
        const PixelRect& r = in.rect;
        const int n = out.rect.width;
        if (r.isEmpty()) {
            out.clear();
            return;
        }
        thread_local std::vector<int> cols;
        thread_local std::vector<float> colW;
        cols.resize(std::size_t(n) * 2);
        colW.resize(std::size_t(n) * 2);
        for (int i = 0; i < n; ++i) {
            const double sx = m.a * (out.rect.x + i + 0.5) + m.tx - 0.5;
            const double fl = std::floor(sx);
            const int ix = int(fl);
            const float tx = float(sx - fl);
            const bool in0 = ix >= r.x && ix < r.maxX(), in1 = ix + 1 >= r.x && ix + 1 < r.maxX();
            cols[std::size_t(2 * i)] = in0 ? (ix - r.x) * 4 : 0;
            cols[std::size_t(2 * i + 1)] = in1 ? (ix + 1 - r.x) * 4 : 0;
            colW[std::size_t(2 * i)] = in0 ? 1 - tx : 0;
            colW[std::size_t(2 * i + 1)] = in1 ? tx : 0;
        }
        for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
            float* o = out.row(y);
            const double sy = m.d * (y + 0.5) + m.ty - 0.5;
            const double fl = std::floor(sy);
            const int iy = int(fl);
            const float ty = float(sy - fl);
            const bool in0 = iy >= r.y && iy < r.maxY(), in1 = iy + 1 >= r.y && iy + 1 < r.maxY();
            if (!in0 && !in1) {
                std::fill(o, o + std::size_t(n) * 4, 0.0f);
                continue;
            }
            const float* p0 = in.row(in0 ? iy : iy + 1);
            const float* p1 = in.row(in1 ? iy + 1 : iy);
            const float w0 = in0 ? 1 - ty : 0, w1 = in1 ? ty : 0;
            const int* cp = cols.data();
            const float* wp = colW.data();
            for (int i = 0; i < n; ++i, o += 4, cp += 2, wp += 2) {
                const float k00 = wp[0] * w0, k10 = wp[1] * w0, k01 = wp[0] * w1, k11 = wp[1] * w1;
                for (int c = 0; c < 4; ++c)
                    o[c] = p0[cp[0] + c] * k00 + p0[cp[1] + c] * k10 + p1[cp[0] + c] * k01
                        + p1[cp[1] + c] * k11;
            }
        }
    }

    // Bilinear sampling of 8-bit BGRA, transparent outside the picture (or, clamped, repeating its
    // edge pixels).
    void sampleBytes(const TileView& out) const
    {
        const AffineTransform& m = inverse_;
        if (m.b == 0 && m.c == 0) {
            sampleBytesAxisAligned(out);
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
                    double px = m.a * cx + m.c * cy + m.tx, py = m.b * cx + m.d * cy + m.ty;
                    for (int i = 0; i < n; ++i, px += m.a, py += m.b) {
                        sx[i] = px;
                        sy[i] = py;
                    }
                    sampleBytesRunV3(
                        src, picture, PixelRect::unbounded(), clamped_, sx, sy, out.at(x0, y), n);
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

    // Scale and translation only (the usual fit of a frame), separably: per output row, the two
    // source rows are mixed once into a float line, then each output pixel mixes two entries of it.
    void sampleBytesAxisAligned(const TileView& out) const
    {
        const AffineTransform& m = inverse_;
        const BgraNode& src = *bgra_;
        const int w = src.width(), h = src.height();
        const int n = out.rect.width;
        thread_local std::vector<int> cols;
        thread_local std::vector<float> colW;
        thread_local std::vector<float> line;
        cols.resize(std::size_t(n) * 2);
        colW.resize(std::size_t(n) * 2);
        int cmin = w, cmax = -1;
        for (int i = 0; i < n; ++i) {
            const double sx = m.a * (out.rect.x + i + 0.5) + m.tx - 0.5;
            if (clamped_) {
                // Every position reads the picture: its nearest columns beyond its sides.
                const double fl = std::floor(sx);
                cmin = std::min(cmin, int(std::clamp(fl, 0.0, double(w - 1))));
                cmax = std::max(cmax, int(std::clamp(fl + 1, 0.0, double(w - 1))));
                continue;
            }
            const int ix = int(std::floor(sx));
            if (ix + 1 >= 0 && ix < w) {
                cmin = std::min(cmin, std::max(ix, 0));
                cmax = std::max(cmax, std::min(ix + 1, w - 1));
            }
        }
        if (cmax < cmin) {
            out.clear();
            return;
        }
        for (int i = 0; i < n; ++i) {
            const double sx = m.a * (out.rect.x + i + 0.5) + m.tx - 0.5;
            const double fl = std::floor(sx);
            const float tx = float(sx - fl);
            if (clamped_) {
                // Each tap reads the picture's nearest column.
                const double c0 = std::clamp(fl, 0.0, double(w - 1)),
                             c1 = std::clamp(fl + 1, 0.0, double(w - 1));
                cols[std::size_t(2 * i)] = (int(c0) - cmin) * 4;
                cols[std::size_t(2 * i + 1)] = (int(c1) - cmin) * 4;
                colW[std::size_t(2 * i)] = 1 - tx;
                colW[std::size_t(2 * i + 1)] = tx;
                continue;
            }
            const int ix = int(fl);
            // A tap outside the picture reads a valid entry with weight 0.
            const bool in0 = ix >= 0 && ix < w, in1 = ix + 1 >= 0 && ix + 1 < w;
            cols[std::size_t(2 * i)] = in0 ? (ix - cmin) * 4 : 0;
            cols[std::size_t(2 * i + 1)] = in1 ? (ix + 1 - cmin) * 4 : 0;
            colW[std::size_t(2 * i)] = in0 ? 1 - tx : 0;
            colW[std::size_t(2 * i + 1)] = in1 ? tx : 0;
        }
        const int span = (cmax - cmin + 1) * 4;
        line.resize(std::size_t(span));
        float* ln = line.data();
        for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
            float* o = out.row(y);
            const double sy = m.d * (y + 0.5) + m.ty - 0.5;
            const double fl = std::floor(sy);
            const float ty = float(sy - fl);
            const std::uint8_t *p0, *p1;
            float w0, w1;
            if (clamped_) {
                // Each tap reads the picture's nearest row.
                p0 = src.pixelAt(cmin, int(std::clamp(fl, 0.0, double(h - 1))));
                p1 = src.pixelAt(cmin, int(std::clamp(fl + 1, 0.0, double(h - 1))));
                w0 = (1 - ty) * (1.0f / 255.0f);
                w1 = ty * (1.0f / 255.0f);
            } else {
                const int iy = int(fl);
                const bool in0 = iy >= 0 && iy < h, in1 = iy + 1 >= 0 && iy + 1 < h;
                if (!in0 && !in1) {
                    std::fill(o, o + std::size_t(n) * 4, 0.0f);
                    continue;
                }
                p0 = src.pixelAt(cmin, in0 ? iy : iy + 1);
                p1 = src.pixelAt(cmin, in1 ? iy + 1 : iy);
                w0 = (in0 ? 1 - ty : 0) * (1.0f / 255.0f);
                w1 = (in1 ? ty : 0) * (1.0f / 255.0f);
            }
            for (int k = 0; k < span; ++k)
                ln[k] = float(p0[k]) * w0 + float(p1[k]) * w1;
            const int* cp = cols.data();
            const float* wp = colW.data();
            for (int i = 0; i < n; ++i, o += 4, cp += 2, wp += 2) {
                const float* a = ln + cp[0];
                const float* b = ln + cp[1];
                const float a0 = wp[0], a1 = wp[1];
                // The line holds B, G, R, A.
                o[0] = a[2] * a0 + b[2] * a1;
                o[1] = a[1] * a0 + b[1] * a1;
                o[2] = a[0] * a0 + b[0] * a1;
                o[3] = a[3] * a0 + b[3] * a1;
            }
        }
    }

    AffineTransform forward_;
    AffineTransform inverse_;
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

} // namespace tx
