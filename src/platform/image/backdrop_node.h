// Inside the image layer: a layer drawn onto the picture beneath it, for operations that leave
// the picture unchanged wherever the layer is transparent (the blend modes). The picture beneath
// is computed straight into the output and the layer is read and drawn only over its own
// bounds, so a small layer costs its own area rather than the whole frame's.
#pragma once

#include "platform/image/image.h"
#include "platform/image/image_node.h"

namespace tx {

class BackdropNode : public ImageNode {
public:
    // Draws n pixels of the layer (premultiplied RGBA) onto n pixels of the picture beneath, in
    // place.
    using RowFunction = std::function<void(const float* layer, float* backdrop, int n)>;
    BackdropNode(const Image& layer, const Image& backdrop, RowFunction fn);
    void evaluate(EvalContext& ctx, const TileView& out) const override;

private:
    RowFunction fn_;
};

} // namespace tx
