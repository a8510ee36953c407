// Cropping: the input inside a rectangle, transparent outside. Evaluates straight into the output.
#include "platform/image/image_nodes.h"

namespace tx {

namespace {
// Answers each question about a rectangle from the input, but only when the rectangle lies wholly
// inside the crop. One that straddles the edge also covers transparent pixels, which the input
// knows nothing of.
class CropNode : public ImageNode {
public:
    CropNode(NodePtr input, const ImageRect& r)
        : ImageNode(input->extent().intersected(r), {input})
    {
    }
    // Inside the crop the pixels are the input's.
    std::optional<TileView> held(EvalContext& ctx, const PixelRect& r) const override
    {
        return bounds().contains(r) ? inputs()[0]->held(ctx, r) : std::nullopt;
    }
    bool opaqueOver(const PixelRect& r) const override
    {
        return bounds().contains(r) && inputs()[0]->opaqueOver(r);
    }
    std::optional<Pixel> uniformOver(const PixelRect& r) const override
    {
        // With a crop 10 wide, a rectangle from 8 to 12 gets nothing even over a single-coloured
        // input, since its right half is transparent.
        return bounds().contains(r) ? inputs()[0]->uniformOver(r) : std::nullopt;
    }
    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        ctx.evaluateInto(*inputs()[0], out);
    }
    std::optional<Backdrop> backdrop(const PixelRect& r) const override
    {
        if (!bounds().contains(r))
            return std::nullopt;
        return inputs()[0]->backdrop(r);
    }
};
} // namespace

NodePtr makeCropNode(NodePtr input, const ImageRect& r)
{
    return std::make_shared<CropNode>(std::move(input), r);
}

bool isCropNode(const ImageNode& node)
{
    // CropNode is local to this file, so code elsewhere can't make this cast itself.
    return dynamic_cast<const CropNode*>(&node) != nullptr;
}

} // namespace tx
