// Inside the image layer: the factories of the nodes behind Image's own operations.
#pragma once

#include "platform/image/affine_transform.h"
#include "platform/image/image_node.h"
#include "platform/image/yuv420_rows.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace tx {

class BgraNode;

NodePtr makeBgraNode(std::shared_ptr<const void> owner, const std::uint8_t* data, int width, int height,
    int bytesPerRow, bool opaque = false, std::function<void()> makeBytes = {},
    std::optional<YuvSource> yuv = std::nullopt);
NodePtr makeCropNode(NodePtr input, const ImageRect& r);
NodePtr makeClampNode(NodePtr input);
NodePtr makeTransformNode(NodePtr input, const AffineTransform& t);
NodePtr makeGaussianBlurNode(NodePtr input, double sigma);
NodePtr makeMaterializedNode(NodePtr input);

// The input and the forward map of a node made by makeTransformNode; nullopt for any other node.
std::optional<std::pair<NodePtr, AffineTransform>> transformParts(const ImageNode& node);
// A picture of bytes that a node made by makeTransformNode samples straight through the placing pass
// (placement_sampler.h): the picture, the map from output positions to its own (working space) and
// whether its edges repeat beyond it.
struct PlacedBytes {
    const BgraNode* picture;
    AffineTransform inverse;
    bool clamped;
};
// nullopt for any other node, or one whose map is no placement.
std::optional<PlacedBytes> placedBytes(const ImageNode& node);
// Whether node was made by makeCropNode (its extent is then its crop rectangle).
bool isCropNode(const ImageNode& node);
// Whether node is a source-over composite (Image::compositedOver): its inputs are the layer on top,
// then the picture below.
bool isSourceOverNode(const ImageNode& node);
// The pixels whose edges a node made by makeClampNode repeats without end; nullopt for any other
// node. Whatever such a node shows over a rectangle comes from nearestPart(rectangle, pixels).
std::optional<PixelRect> clampedPixels(const ImageNode& node);
// The part of source nearest to r: r limited to source, one row or column of it when r lies beside
// it; empty when either is.
PixelRect nearestPart(const PixelRect& r, const PixelRect& source);

// 8-bit value → float in 0…1, exact inverse of the render's rounding.
extern const float kByteToFloat[256];

} // namespace tx
