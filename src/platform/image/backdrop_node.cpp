/*
 * Fills the tile with the picture beneath, then has fn_ blend the layer into it row by row where
 * the two overlap.
 */
#include "platform/image/backdrop_node.h"

namespace tx {

BackdropNode::BackdropNode(const Image& layer, const Image& backdrop, RowFunction fn)
    : ImageNode(layer.extent().united(backdrop.extent()), {layer.node(), backdrop.node()})
    , fn_(std::move(fn))
{
}

void BackdropNode::evaluate(EvalContext& ctx, const TileView& out) const
{
    // Must come first: fn_ reads these pixels as its backdrop and overwrites them.
    ctx.evaluateInto(*inputs()[1], out);
    const PixelRect r = out.rect.intersected(inputs()[0]->bounds());
    if (r.isEmpty())
        return;
    const TileView layer = ctx.input(*inputs()[0], r);
    for (int y = r.y; y < r.maxY(); ++y)
        fn_(layer.row(y), out.at(r.x, y), r.width);
}

} // namespace tx
