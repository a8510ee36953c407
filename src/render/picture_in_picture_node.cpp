/*
 * Forwards rendering and backdrop queries to the composed picture's node, its single input, so the
 * stored base, inset and rectangle are extra data that never changes the pixels.
 */
#include "render/picture_in_picture_node.h"

namespace tx {

PictureInPictureNode::PictureInPictureNode(
    const Image& picture, Image base, Image inset, const ImageRect& rect)
    : ImageNode(picture.extent(), {picture.node()})
    , base_(std::move(base))
    , inset_(std::move(inset))
    , rect_(rect)
{
}

void PictureInPictureNode::evaluate(EvalContext& ctx, const TileView& out) const
{
    ctx.evaluateInto(*inputs()[0], out);
}

std::optional<ImageNode::Backdrop> PictureInPictureNode::backdrop(const PixelRect& r) const
{
    return inputs()[0]->backdrop(r);
}

} // namespace tx
