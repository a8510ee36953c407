#include "platform/image/region_kernel.h"

#include <algorithm>

namespace tx {

namespace {
class RegionKernelNode : public ImageNode {
public:
    RegionKernelNode(const ImageRect& extent, std::vector<NodePtr> inputs, RegionKernel::Function fn,
        int margin, std::vector<ImageVector> args)
        : ImageNode(extent, std::move(inputs))
        , fn_(std::move(fn))
        , margin_(std::max(margin, 0))
        , args_(std::move(args))
    {
    }

    PixelRect inputRoi(std::size_t i, const PixelRect& out) const override
    {
        return out.outset(margin_, margin_).intersected(inputs()[i]->bounds());
    }

    bool prepares() const override { return true; }
    std::shared_ptr<const void> prepare(RegionEvaluator& re, const PixelRect& needed) const override
    {
        auto st = std::make_shared<State>();
        st->rect = needed;
        const PixelRect wide = needed.outset(margin_, margin_);
        std::vector<std::shared_ptr<float>> held;
        std::vector<TileView> in;
        for (const NodePtr& input : inputs()) {
            if (const std::optional<TileView> h = re.held(*input, wide)) {
                in.push_back(*h); // read in place
                continue;
            }
            std::shared_ptr<float> px = re.buffer(std::size_t(wide.width) * std::size_t(wide.height) * 4);
            const TileView v {px.get(), wide.width * 4, wide};
            // What lies outside the input's bounds is transparent.
            const PixelRect inside = wide.intersected(input->bounds());
            if (inside.isEmpty())
                v.clear();
            else if (!(inside == wide))
                v.clearAround(inside);
            if (!inside.isEmpty())
                re.evaluateRegion(*input, v.sub(inside));
            held.push_back(std::move(px));
            in.push_back(v);
        }
        st->pixels = re.buffer(std::size_t(needed.width) * std::size_t(needed.height) * 4);
        const RegionKernel::ParallelFor parallelFor
            = [&re](int count, const std::function<void(int)>& body) { re.parallelFor(count, body); };
        fn_(in, TileView {st->pixels.get(), needed.width * 4, needed}, args_, parallelFor);
        return st;
    }

    std::optional<TileView> held(EvalContext& ctx, const PixelRect& r) const override
    {
        const auto* st = static_cast<const State*>(ctx.prepared(*this));
        if (!st || r.isEmpty() || !st->rect.contains(r))
            return std::nullopt;
        return TileView {st->pixels.get(), st->rect.width * 4, st->rect}.sub(r);
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        if (const std::optional<TileView> h = held(ctx, out.rect)) {
            for (int y = out.rect.y; y < out.rect.maxY(); ++y)
                std::copy_n(h->row(y), std::size_t(out.rect.width) * 4, out.row(y));
            return;
        }
        // Not planned for this rectangle: computed for it alone, on this thread.
        const PixelRect wide = out.rect.outset(margin_, margin_);
        std::vector<TileView> in;
        for (const NodePtr& input : inputs())
            in.push_back(ctx.input(*input, wide));
        const RegionKernel::ParallelFor serial = [](int count, const std::function<void(int)>& body) {
            for (int i = 0; i < count; ++i)
                body(i);
        };
        fn_(in, out, args_, serial);
    }

private:
    struct State {
        PixelRect rect;
        std::shared_ptr<float> pixels;
    };

    RegionKernel::Function fn_;
    int margin_;
    std::vector<ImageVector> args_;
};
} // namespace

Image RegionKernel::apply(const ImageRect& extent, int margin, const std::vector<Image>& inputs,
    std::vector<ImageVector> args) const
{
    std::optional<std::vector<NodePtr>> found = nodesOf(inputs);
    if (!found)
        return {};
    std::vector<NodePtr> nodes = std::move(*found);
    return Image(std::make_shared<RegionKernelNode>(extent, std::move(nodes), fn_, margin, std::move(args)));
}

} // namespace tx
