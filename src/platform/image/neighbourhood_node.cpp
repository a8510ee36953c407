#include "platform/image/neighbourhood_node.h"

namespace tx {

namespace {
class NeighbourhoodNode : public ImageNode {
public:
    NeighbourhoodNode(const ImageRect& extent, std::vector<NodePtr> nodes,
        std::vector<std::pair<int, int>> margins, NeighbourhoodFunction fn)
        : ImageNode(extent, std::move(nodes))
        , margins_(std::move(margins))
        , fn_(std::move(fn))
    {
    }

    PixelRect inputRoi(std::size_t i, const PixelRect& out) const override
    {
        return out.outset(margins_[i].first, margins_[i].second).intersected(inputs()[i]->bounds());
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        std::vector<TileView> in;
        in.reserve(inputs().size());
        for (std::size_t i = 0; i < inputs().size(); ++i)
            in.push_back(ctx.input(*inputs()[i], out.rect.outset(margins_[i].first, margins_[i].second)));
        fn_(in, out);
    }

private:
    std::vector<std::pair<int, int>> margins_;
    NeighbourhoodFunction fn_;
};
} // namespace

Image applyNeighbourhood(
    const ImageRect& extent, std::vector<NeighbourhoodInput> inputs, NeighbourhoodFunction fn)
{
    std::vector<NodePtr> nodes;
    std::vector<std::pair<int, int>> margins;
    for (const NeighbourhoodInput& i : inputs) {
        if (i.image.isNull())
            return {};
        nodes.push_back(i.image.node());
        margins.emplace_back(std::max(i.marginX, 0), std::max(i.marginY, 0));
    }
    return Image(
        std::make_shared<NeighbourhoodNode>(extent, std::move(nodes), std::move(margins), std::move(fn)));
}

} // namespace tx
