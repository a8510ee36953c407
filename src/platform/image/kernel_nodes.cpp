// The nodes behind general and warp kernels: each tile asks its inputs for the region of interest
// the kernel declares, then runs the kernel per pixel.
#include "platform/image/bilinear.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/general_kernel.h"
#include "platform/image/image_node.h"
#include "platform/image/image_nodes.h"
#include "platform/image/warp_kernel.h"
#include "platform/image/warp_sampler.h"

#include <algorithm>

namespace tx {

namespace {
PixelRect roiPixels(
    const GeneralKernel::RoiFunction& roi, int i, const PixelRect& out, const PixelRect& bounds)
{
    if (!roi)
        return out.intersected(bounds);
    // One pixel more on every side for the bilinear taps of positions near the declared edge.
    return PixelRect::enclosing(roi(i, out.toImageRect())).outset(1, 1).intersected(bounds);
}

// A kernel whose region of interest reaches far beyond the rectangle it draws (block tearing
// reads 300 px sideways) would compute its inputs several times over, once per tile; such a node
// computes them once over everything the render needs, before the tiles.
class GeneralKernelNode : public ImageNode {
public:
    GeneralKernelNode(const ImageRect& extent, std::vector<NodePtr> inputs, GeneralKernel::Function fn,
        GeneralKernel::RowFunction rows, GeneralKernel::RoiFunction roi, std::vector<ImageVector> args)
        : ImageNode(extent, std::move(inputs))
        , fn_(std::move(fn))
        , rows_(std::move(rows))
        , roi_(std::move(roi))
        , args_(std::move(args))
        , wide_(readsWide())
    {
    }

    PixelRect inputRoi(std::size_t i, const PixelRect& out) const override
    {
        return roiPixels(roi_, int(i), out, inputs()[i]->bounds());
    }

    bool prepares() const override { return wide_; }
    // An input given twice (a page's front and back) is computed once, over what both read.
    std::shared_ptr<const void> prepare(RegionEvaluator& re, const PixelRect& needed) const override
    {
        auto st = std::make_shared<Prepared>();
        const std::size_t n = inputs().size();
        st->inputs.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            st->inputs[i].r = st->inputs[i].held = inputRoi(i, needed);
        for (std::size_t i = 0; i < n; ++i) {
            Prepared::Input& in = st->inputs[i];
            if (in.r.isEmpty() || in.px)
                continue;
            for (std::size_t j = i + 1; j < n; ++j)
                if (inputs()[j] == inputs()[i])
                    in.held = in.held.united(st->inputs[j].r);
            in.px = re.buffer(std::size_t(in.held.width) * std::size_t(in.held.height) * 4);
            re.evaluateRegion(*inputs()[i], TileView {in.px.get(), in.held.width * 4, in.held});
            for (std::size_t j = i + 1; j < n; ++j)
                if (inputs()[j] == inputs()[i] && !st->inputs[j].r.isEmpty()) {
                    st->inputs[j].held = in.held;
                    st->inputs[j].px = in.px;
                }
        }
        return st;
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        const std::size_t n = inputs().size();
        std::vector<KernelSampler> samplers(n);
        const auto* st = wide_ ? static_cast<const Prepared*>(ctx.prepared(*this)) : nullptr;
        for (std::size_t i = 0; i < n; ++i) {
            if (st) {
                const Prepared::Input& in = st->inputs[i];
                if (in.px) {
                    const std::ptrdiff_t at
                        = (std::ptrdiff_t(in.r.y - in.held.y) * in.held.width + (in.r.x - in.held.x)) * 4;
                    samplers[i] = KernelSampler(in.px.get() + at, in.held.width * 4, in.r);
                }
                continue;
            }
            const PixelRect r = inputRoi(i, out.rect);
            if (r.isEmpty())
                continue;
            const TileView v = ctx.input(*inputs()[i], r);
            samplers[i] = KernelSampler(v.data, v.stride, v.rect);
        }
        const std::span<const ImageVector> a(args_);
        if (rows_) {
            for (int y = out.rect.y; y < out.rect.maxY(); ++y)
                rows_(samplers, out.row(y), out.rect.width, out.rect.x, y, a);
            return;
        }
        for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
            float* o = out.row(y);
            for (int x = out.rect.x; x < out.rect.maxX(); ++x, o += 4)
                GeneralKernel::store(fn_(samplers, {x + 0.5, y + 0.5}, a), o);
        }
    }

private:
    struct Prepared {
        struct Input {
            PixelRect r; // what the kernel reads
            PixelRect held; // what px holds: r, or more where the same input is read twice
            std::shared_ptr<float> px;
        };
        std::vector<Input> inputs;
    };

    // Whether an input read for a 256 × 64 rectangle covers more than twice its area.
    bool readsWide() const
    {
        if (!roi_)
            return false;
        const PixelRect probe {0, 0, 256, 64};
        for (std::size_t i = 0; i < inputs().size(); ++i) {
            const PixelRect r = PixelRect::enclosing(roi_(int(i), probe.toImageRect()));
            if (double(r.width) * double(r.height) > 2.0 * double(probe.area()))
                return true;
        }
        return false;
    }

    GeneralKernel::Function fn_;
    GeneralKernel::RowFunction rows_;
    GeneralKernel::RoiFunction roi_;
    std::vector<ImageVector> args_;
    bool wide_;
};

// Over a picture clamped to its extent (the usual input of a distortion) only the part of the
// picture nearest the region of interest is computed, and reads inside the region but beyond that
// part take its edge pixels: the same values, held in a region no larger than the picture however
// far the warp reaches. Reads outside the region stay transparent, as over any other input.
class WarpKernelNode : public ImageNode {
public:
    WarpKernelNode(const ImageRect& extent, NodePtr input, WarpKernel::Function fn,
        WarpKernel::RowFunction rows, WarpKernel::RoiFunction roi, std::vector<ImageVector> args)
        : ImageNode(extent, {input})
        , fn_(std::move(fn))
        , rows_(std::move(rows))
        , roi_(std::move(roi))
        , args_(std::move(args))
        , edges_(clampedPixels(*input))
        , bytes_(rows_ ? bytesOf(*input) : nullptr)
    {
    }

    PixelRect inputRoi(std::size_t, const PixelRect& out) const override
    {
        const PixelRect r = reach(out);
        return edges_ ? nearestPart(r, *edges_) : r;
    }

    // The input over everything the render's tiles read, computed once: a warp's region of
    // interest may be the whole picture for every tile (mirrors, tiling).
    bool prepares() const override { return true; }
    std::shared_ptr<const void> prepare(RegionEvaluator& re, const PixelRect& needed) const override
    {
        auto st = std::make_shared<Prepared>();
        st->reach = reach(needed);
        st->r = inputRoi(0, needed);
        if (st->r.isEmpty() || bytes_)
            return st;
        // An input that holds its pixels for the render (materialised) is read in place.
        if (const std::optional<TileView> h = re.held(*inputs()[0], st->r)) {
            st->in = *h;
            return st;
        }
        st->px = re.buffer(std::size_t(st->r.width) * std::size_t(st->r.height) * 4);
        st->in = TileView {st->px.get(), st->r.width * 4, st->r};
        re.evaluateRegion(*inputs()[0], st->in);
        return st;
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        const auto* st = static_cast<const Prepared*>(ctx.prepared(*this));
        TileView in;
        if (st)
            in = st->in;
        const std::span<const ImageVector> a(args_);
        if (rows_ && st && (in.data || (bytes_ && !st->r.isEmpty()))) {
            evaluateRows(in, *st, out);
            return;
        }
        for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
            float* o = out.row(y);
            for (int x = out.rect.x; x < out.rect.maxX(); ++x, o += 4) {
                if (!in.data) {
                    o[0] = o[1] = o[2] = o[3] = 0;
                    continue;
                }
                const ImagePoint s = fn_({x + 0.5, y + 0.5}, a);
                if (edges_)
                    sampleBilinearEdges(in, st->reach, s.x, s.y, o);
                else
                    sampleBilinear(in, s.x, s.y, o);
            }
        }
    }

private:
    struct Prepared {
        PixelRect reach; // what the kernel declared it reads
        PixelRect r; // what was computed
        std::shared_ptr<float> px;
        TileView in; // r's pixels: px, or where the input holds them
    };

    // The input pixels the kernel declares it reads for out.
    PixelRect reach(const PixelRect& out) const { return roiPixels(roi_, 0, out, inputs()[0]->bounds()); }

    // A picture made from bytes, read straight from them (itself or clamped), on processors that
    // have the instructions of the byte sampler; null otherwise.
    static const BgraNode* bytesOf(const ImageNode& input)
    {
#if defined(__x86_64__)
        if (!hasX86_64V3())
            return nullptr;
        const ImageNode* n = clampedPixels(input) ? input.inputs()[0].get() : &input;
        return dynamic_cast<const BgraNode*>(n);
#else
        return nullptr;
#endif
    }

    // Positions a run of a row at a time, then their samples: from the bytes of the picture over
    // st.r, or from the computed window in. The positions at the start and the end of a run that
    // are their pixels' own centres (a warp that moves only part of the picture) read those pixels
    // whole: copied, where they lie in what is held (and, clamped, within reach).
    void evaluateRows(const TileView& in, const Prepared& st, const TileView& out) const
    {
        constexpr int kRun = kWarpRun;
        double sx[kRun], sy[kRun];
        const std::span<const ImageVector> a(args_);
        const bool edges = edges_.has_value();
        const PixelRect whole = edges ? st.r.intersected(st.reach) : st.r;
        const auto sample = [&](int x, int y, int i0, int i1) {
            if (i1 <= i0)
                return;
            const int n = i1 - i0;
            float* o = out.at(x + i0, y);
#if defined(__x86_64__)
            if (bytes_) {
                sampleBytesRunV3(*bytes_, st.r, st.reach, edges, sx + i0, sy + i0, o, n);
                return;
            }
            if (hasX86_64V3()) {
                sampleRunV3(in, st.reach, edges, sx + i0, sy + i0, o, n);
                return;
            }
#endif
            sampleRun(in, st.reach, edges, sx + i0, sy + i0, o, n);
        };
        const auto copy = [&](int x, int y, int i0, int i1) {
            if (i1 <= i0)
                return;
            float* o = out.at(x + i0, y);
            if (bytes_)
                bytes_->readRow(x + i0, y, i1 - i0, o);
            else
                std::copy_n(in.at(x + i0, y), std::size_t(i1 - i0) * 4, o);
        };
        for (int y = out.rect.y; y < out.rect.maxY(); ++y)
            for (int x = out.rect.x; x < out.rect.maxX(); x += kRun) {
                const int n = std::min(kRun, out.rect.maxX() - x);
                rows_(sx, sy, n, x, y, a);
                // [first, last): the pixels of the run that lie in `whole`.
                const bool rowHeld = y >= whole.y && y < whole.maxY();
                const int first = rowHeld ? std::clamp(whole.x - x, 0, n) : n;
                const int last = rowHeld ? std::clamp(whole.maxX() - x, first, n) : n;
                const double py = y + 0.5;
                const auto own = [&](int i) { return sx[i] == x + i + 0.5 && sy[i] == py; };
                int lo = first, hi = last;
                while (lo < hi && own(lo))
                    ++lo;
                while (hi > lo && own(hi - 1))
                    --hi;
                sample(x, y, 0, first);
                copy(x, y, first, lo);
                sample(x, y, lo, hi);
                copy(x, y, hi, last);
                sample(x, y, last, n);
            }
    }

    WarpKernel::Function fn_;
    WarpKernel::RowFunction rows_;
    WarpKernel::RoiFunction roi_;
    std::vector<ImageVector> args_;
    std::optional<PixelRect> edges_; // the clamped input's own pixels
    const BgraNode* bytes_; // the bytes sampled in place of the input's computed pixels
};
} // namespace

Image GeneralKernel::apply(const ImageRect& extent, RoiFunction roi, const std::vector<Image>& inputs,
    std::vector<ImageVector> args) const
{
    std::optional<std::vector<NodePtr>> found = nodesOf(inputs);
    if (!found)
        return {};
    std::vector<NodePtr> nodes = std::move(*found);
    return Image(std::make_shared<GeneralKernelNode>(
        extent, std::move(nodes), fn_, row_, std::move(roi), std::move(args)));
}

Image WarpKernel::apply(
    const ImageRect& extent, RoiFunction roi, const Image& input, std::vector<ImageVector> args) const
{
    if (input.isNull())
        return {};
    return Image(
        std::make_shared<WarpKernelNode>(extent, input.node(), fn_, rows_, std::move(roi), std::move(args)));
}

} // namespace tx
