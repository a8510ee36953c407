/*
 * Turns a list of inputs and a window function into one image: applyNeighbourhood splits the
 * inputs into parallel lists for the node, inputRoi tells how much of each is needed, and evaluate
 * gathers one tile's windows and lets the function fill the tile.
 */
#include "platform/image/neighbourhood_node.h"

namespace tx {

namespace {
class NeighbourhoodNode : public ImageNode {
public:
    NeighbourhoodNode(const ImageRect& extent, std::vector<NodePtr> nodes,
        std::vector<std::pair<int, int>> margins, std::vector<bool> clipped, NeighbourhoodFunction fn)
        : ImageNode(extent, std::move(nodes))
        , margins_(std::move(margins))
        , clipped_(std::move(clipped))
        , fn_(std::move(fn))
    {
    }

    PixelRect inputRoi(std::size_t i, const PixelRect& out) const override
    {
        // Cut to the bounds even for an unclipped input: what lies beyond them is transparent.
        return out.outset(margins_[i].first, margins_[i].second).intersected(inputs()[i]->bounds());
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        std::vector<TileView> in;
        in.reserve(inputs().size());
        for (std::size_t i = 0; i < inputs().size(); ++i) {
            const PixelRect grown = out.rect.outset(margins_[i].first, margins_[i].second);
            // With marginX 3, a tile from x = 0, 64 wide, asks for 70 columns from −3; clipped to
            // a wide input starting at 0, 67 from 0.
            in.push_back(
                ctx.input(*inputs()[i], clipped_[i] ? grown.intersected(inputs()[i]->bounds()) : grown));
        }
        fn_(in, out);
    }

private:
    // Indexed like inputs(), as is clipped_.
    std::vector<std::pair<int, int>> margins_;
    std::vector<bool> clipped_;
    NeighbourhoodFunction fn_;
};
} // namespace

Image applyNeighbourhood(
    const ImageRect& extent, std::vector<NeighbourhoodInput> inputs, NeighbourhoodFunction fn)
{
    std::vector<NodePtr> nodes;
    std::vector<std::pair<int, int>> margins;
    std::vector<bool> clipped;
    for (const NeighbourhoodInput& i : inputs) {
        if (i.image.isNull())
            return {};
        nodes.push_back(i.image.node());
        // A negative margin would shrink the window below the tile.
        margins.emplace_back(std::max(i.marginX, 0), std::max(i.marginY, 0));
        clipped.push_back(i.clippedToInput);
    }
    return Image(std::make_shared<NeighbourhoodNode>(
        extent, std::move(nodes), std::move(margins), std::move(clipped), std::move(fn)));
}

} // namespace tx
