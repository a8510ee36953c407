// The picture type every frame, effect, transition, mask and key is drawn with: an immutable recipe
// (a graph of operations) with an extent that may be infinite. Nothing is computed until an
// ImageRenderer renders a rectangle of it. Copies are cheap and share the recipe; any thread.
//
// Working space: premultiplied float RGBA holding sRGB-encoded values, pixels, origin at the bottom
// left, y up, pixel centres at +0.5. Outside its extent an image is transparent.
#pragma once

#include "platform/image/affine_transform.h"
#include "platform/image/image_color.h"
#include "platform/image/image_rect.h"
#include "platform/image/yuv420_rows.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

class QImage;

namespace tx {

class ImageNode;
class FilterParams;

class Image {
public:
    // A null image: "no picture" (what a filter without output gives).
    Image() = default;
    explicit Image(std::shared_ptr<const ImageNode> node)
        : node_(std::move(node))
    {
    }

    // An infinite image of one colour.
    static Image color(const ImageColor& c);
    // A transparent image with an empty extent.
    static Image empty();
    // 8-bit BGRA, premultiplied, rows top first (as in video frames and QImage ARGB32_Premultiplied):
    // the picture occupies (0, 0, width, height). The first form copies the pixels; the second
    // keeps `owner` alive and reads the pixels in place (they must not change afterwards).
    // `opaque` says every alpha is 255, which lets renders copy the bytes where nothing covers them.
    static Image fromBgra(const std::uint8_t* data, int width, int height, int bytesPerRow);
    static Image fromBgra(std::shared_ptr<const void> owner, const std::uint8_t* data, int width, int height,
        int bytesPerRow, bool opaque = false);
    // A decoded frame held in place as the second form holds it, whose bytes `makeBytes` makes
    // when something first reads them (any thread, possibly several at once), and whose 4:2:0
    // samples `yuv` (of the same size; none: not known) a look may read instead of the bytes.
    static Image fromDecodedFrame(std::shared_ptr<const void> owner, const std::uint8_t* data, int width,
        int height, int bytesPerRow, bool opaque, std::function<void()> makeBytes,
        std::optional<YuvSource> yuv);
    // Any 8-bit picture; converted to premultiplied BGRA when it is not already.
    static Image fromQImage(const QImage& picture);

    bool isNull() const { return !node_; }
    ImageRect extent() const;

    // The part of this image inside r (pixels whose centres lie in r).
    Image cropped(const ImageRect& r) const;
    // This image extended without end by repeating its edge pixels; an empty image stays empty.
    Image clampedToExtent() const;
    // Moves, scales, rotates, shears; pixels are sampled bilinearly, transparent outside the extent.
    Image transformed(const AffineTransform& t) const;
    // Source-over: this image laid over background.
    Image compositedOver(const Image& background) const;
    // Applies an EXIF orientation (1 to 8) so that the picture stands upright; other values
    // change nothing. The result keeps the extent's origin; orientations 5 to 8 swap its sides.
    Image oriented(int exifOrientation) const;
    // The named filter (its Core Image name and keys) with this image as "inputImage". A name the
    // layer does not know, or a filter without output, gives this image back unchanged.
    Image applyingFilter(std::string_view name, const FilterParams& params) const;
    Image applyingFilter(std::string_view name) const;
    // Gaussian blur; sigma in pixels, bounded at 1000. The extent grows by three sigma on every side.
    Image applyingGaussianBlur(double sigma) const;
    // The same pixels, computed once per render over everything its users need and read from
    // there: for a costly part of a recipe that several steps read over different rectangles.
    // Costs a buffer of that region for the render's length.
    Image materialized() const;

    const std::shared_ptr<const ImageNode>& node() const { return node_; }
    bool sameRecipe(const Image& o) const { return node_ == o.node_; }

private:
    std::shared_ptr<const ImageNode> node_;
};

} // namespace tx
