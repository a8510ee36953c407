// The nodes behind general and warp kernels: each tile asks its inputs for the region of interest
// the kernel declares, then runs the kernel per pixel.
#include "platform/image/bilinear.h"
#include "platform/image/general_kernel.h"
#include "platform/image/image_node.h"
#include "platform/image/warp_kernel.h"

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

class GeneralKernelNode : public ImageNode {
public:
    GeneralKernelNode(const ImageRect& extent, std::vector<NodePtr> inputs, GeneralKernel::Function fn,
        GeneralKernel::RoiFunction roi, std::vector<ImageVector> args)
        : ImageNode(extent, std::move(inputs))
        , fn_(std::move(fn))
        , roi_(std::move(roi))
        , args_(std::move(args))
    {
    }

    PixelRect inputRoi(std::size_t i, const PixelRect& out) const override
    {
        return roiPixels(roi_, int(i), out, inputs()[i]->bounds());
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        const std::size_t n = inputs().size();
        std::vector<KernelSampler> samplers(n);
        for (std::size_t i = 0; i < n; ++i) {
            const PixelRect r = inputRoi(i, out.rect);
            if (r.isEmpty())
                continue;
            const TileView v = ctx.input(*inputs()[i], r);
            samplers[i] = KernelSampler(v.data, v.stride, v.rect);
        }
        const std::span<const ImageVector> a(args_);
        for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
            float* o = out.row(y);
            for (int x = out.rect.x; x < out.rect.maxX(); ++x, o += 4) {
                const Pixel p = fn_(samplers, {x + 0.5, y + 0.5}, a);
                o[0] = p.r;
                o[1] = p.g;
                o[2] = p.b;
                o[3] = p.a;
            }
        }
    }

private:
    GeneralKernel::Function fn_;
    GeneralKernel::RoiFunction roi_;
    std::vector<ImageVector> args_;
};

class WarpKernelNode : public ImageNode {
public:
    WarpKernelNode(const ImageRect& extent, NodePtr input, WarpKernel::Function fn,
        WarpKernel::RoiFunction roi, std::vector<ImageVector> args)
        : ImageNode(extent, {std::move(input)})
        , fn_(std::move(fn))
        , roi_(std::move(roi))
        , args_(std::move(args))
    {
    }

    PixelRect inputRoi(std::size_t, const PixelRect& out) const override
    {
        return roiPixels(roi_, 0, out, inputs()[0]->bounds());
    }

    // The input over everything the render's tiles read, computed once: a warp's region of
    // interest may be the whole picture for every tile (mirrors, tiling).
    bool prepares() const override { return true; }
    std::shared_ptr<const void> prepare(RegionEvaluator& re, const PixelRect& needed) const override
    {
        auto st = std::make_shared<Prepared>();
        st->r = inputRoi(0, needed);
        if (st->r.isEmpty())
            return st;
        st->px = re.buffer(std::size_t(st->r.width) * std::size_t(st->r.height) * 4);
        re.evaluateRegion(*inputs()[0], TileView {st->px.get(), st->r.width * 4, st->r});
        return st;
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        const auto* st = static_cast<const Prepared*>(ctx.prepared(*this));
        TileView in;
        if (st && st->px)
            in = TileView {st->px.get(), st->r.width * 4, st->r};
        const std::span<const ImageVector> a(args_);
        for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
            float* o = out.row(y);
            for (int x = out.rect.x; x < out.rect.maxX(); ++x, o += 4) {
                if (!in.data) {
                    o[0] = o[1] = o[2] = o[3] = 0;
                    continue;
                }
                const ImagePoint s = fn_({x + 0.5, y + 0.5}, a);
                sampleBilinear(in, s.x, s.y, o);
            }
        }
    }

private:
    struct Prepared {
        PixelRect r;
        std::shared_ptr<float> px;
    };

    WarpKernel::Function fn_;
    WarpKernel::RoiFunction roi_;
    std::vector<ImageVector> args_;
};
} // namespace

Image GeneralKernel::apply(const ImageRect& extent, RoiFunction roi, const std::vector<Image>& inputs,
    std::vector<ImageVector> args) const
{
    std::vector<NodePtr> nodes;
    for (const Image& i : inputs) {
        if (i.isNull())
            return {};
        nodes.push_back(i.node());
    }
    return Image(
        std::make_shared<GeneralKernelNode>(extent, std::move(nodes), fn_, std::move(roi), std::move(args)));
}

Image WarpKernel::apply(
    const ImageRect& extent, RoiFunction roi, const Image& input, std::vector<ImageVector> args) const
{
    if (input.isNull())
        return {};
    return Image(
        std::make_shared<WarpKernelNode>(extent, input.node(), fn_, std::move(roi), std::move(args)));
}

} // namespace tx
