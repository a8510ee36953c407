// A picture held as 8-bit premultiplied BGRA rows, top row first, occupying (0, 0, width, height).
#include "platform/image/bgra_node.h"
#include "platform/image/image_nodes.h"
#include "platform/image/pixel_convert.h"

namespace tx {

const float kByteToFloat[256] = {
#define TX_B(i) float(i) / 255.0f
#define TX_B4(i) TX_B(i), TX_B(i + 1), TX_B(i + 2), TX_B(i + 3)
#define TX_B16(i) TX_B4(i), TX_B4(i + 4), TX_B4(i + 8), TX_B4(i + 12)
#define TX_B64(i) TX_B16(i), TX_B16(i + 16), TX_B16(i + 32), TX_B16(i + 48)
    TX_B64(0), TX_B64(64), TX_B64(128), TX_B64(192)
#undef TX_B64
#undef TX_B16
#undef TX_B4
#undef TX_B
};

BgraNode::BgraNode(std::shared_ptr<const void> owner, const std::uint8_t* data, int width, int height,
    int bytesPerRow, bool opaque)
    : ImageNode({0, 0, double(width), double(height)}, {})
    , owner_(std::move(owner))
    , data_(data)
    , width_(width)
    , height_(height)
    , bytesPerRow_(bytesPerRow)
    , opaque_(opaque)
{
}

std::optional<ImageNode::Backdrop> BgraNode::backdrop(const PixelRect& r) const
{
    // Opaque bytes survive the trip to working values and back unchanged, so copying them is
    // the same as rendering them.
    if (!opaque_ || !bounds().contains(r))
        return std::nullopt;
    return Backdrop {this, {}};
}

void BgraNode::readRow(int x, int y, int n, float* o) const
{
    bgraToFloats(pixelAt(x, y), o, n);
}

void BgraNode::fetchRow(int x, int y, int n) const
{
    const char* row = reinterpret_cast<const char*>(pixelAt(x, y));
    for (std::ptrdiff_t b = 0; b < std::ptrdiff_t(n) * 4; b += 64)
        __builtin_prefetch(row + b);
}

void BgraNode::evaluate(EvalContext&, const TileView& out) const
{
    // Each row's successor is asked for while the row converts.
    for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
        if (y + 1 < out.rect.maxY())
            fetchRow(out.rect.x, y + 1, out.rect.width);
        readRow(out.rect.x, y, out.rect.width, out.row(y));
    }
}

NodePtr makeBgraNode(std::shared_ptr<const void> owner, const std::uint8_t* data, int width, int height,
    int bytesPerRow, bool opaque)
{
    return std::make_shared<BgraNode>(std::move(owner), data, width, height, bytesPerRow, opaque);
}

} // namespace tx
