// Materialising: the input computed once per render over the union of what its users need, and
// read from there by every tile. A sub-graph that several users read over different rectangles
// (a kernel reading around each tile, a blur preparing its whole region, a blend reading the tile
// itself) would otherwise be computed again for each user and each tile.
#include "platform/image/image_nodes.h"

#include <algorithm>

namespace tx {

namespace {
class MaterializedNode : public ImageNode {
public:
    explicit MaterializedNode(NodePtr input)
        : ImageNode(input->extent(), {input})
    {
    }

    bool prepares() const override { return true; }

    std::shared_ptr<const void> prepare(RegionEvaluator& re, const PixelRect& needed) const override
    {
        auto st = std::make_shared<State>();
        st->rect = needed;
        st->pixels = re.buffer(std::size_t(needed.width) * std::size_t(needed.height) * 4);
        re.evaluateRegion(*inputs()[0], TileView {st->pixels.get(), needed.width * 4, needed});
        return st;
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        const auto* st = static_cast<const State*>(ctx.prepared(*this));
        if (!st || !st->rect.contains(out.rect)) {
            // Not planned for this rectangle: the input computed in place gives the same pixels.
            ctx.evaluateInto(*inputs()[0], out);
            return;
        }
        const TileView held {st->pixels.get(), st->rect.width * 4, st->rect};
        for (int y = out.rect.y; y < out.rect.maxY(); ++y)
            std::copy_n(held.at(out.rect.x, y), std::size_t(out.rect.width) * 4, out.row(y));
    }

    std::optional<Backdrop> backdrop(const PixelRect& r) const override { return inputs()[0]->backdrop(r); }
    bool opaqueOver(const PixelRect& r) const override { return inputs()[0]->opaqueOver(r); }

    std::optional<TileView> held(EvalContext& ctx, const PixelRect& r) const override
    {
        const auto* st = static_cast<const State*>(ctx.prepared(*this));
        if (!st || r.isEmpty() || !st->rect.contains(r))
            return std::nullopt;
        return TileView {st->pixels.get(), st->rect.width * 4, st->rect}.sub(r);
    }

private:
    struct State {
        PixelRect rect;
        std::shared_ptr<float> pixels;
    };
};
} // namespace

NodePtr makeMaterializedNode(NodePtr input)
{
    return std::make_shared<MaterializedNode>(std::move(input));
}

} // namespace tx
