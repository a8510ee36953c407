// The layer stack's picture of a frame that is one opaque source frame over the whole frame with
// another opaque source frame only scaled and moved over it (a picture in picture), marked as such:
// the compositor can then hand both frames to an encoder that places the one in the other's YUV
// planes. It renders as the picture it wraps.
#pragma once

#include "platform/image/image.h"
#include "platform/image/image_node.h"

namespace tx {

class PictureInPictureNode : public ImageNode {
public:
    // `picture`: the composed frame; `base` and `inset`: the two source frames as the sources gave
    // them; `rect`: where the inset is drawn (frame pixels, y up).
    PictureInPictureNode(const Image& picture, Image base, Image inset, const ImageRect& rect);

    void evaluate(EvalContext& ctx, const TileView& out) const override;
    std::optional<Backdrop> backdrop(const PixelRect& r) const override;

    const Image& base() const { return base_; }
    const Image& inset() const { return inset_; }
    const ImageRect& rect() const { return rect_; }

private:
    Image base_, inset_;
    ImageRect rect_;
};

} // namespace tx
