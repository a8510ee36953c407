// A picture held as 8-bit premultiplied BGRA rows, top row first, occupying (0, 0, width, height).
#include "platform/image/bgra_node.h"
#include "platform/image/image_nodes.h"
#include "platform/image/pixel_convert.h"

#include <algorithm>
#include <cstring>

namespace tx {

// Serves 8-bit BGRA pixels to the image graph as float rows, and holds the table of byte values
// divided by 255. evaluate() converts row by row through readRow(), which reaches the bytes
// through pixelAt(); that call makes deferred bytes on first use. Blurs can bypass the conversion
// through clampedOpaqueBytes().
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

// Keeps yuv only when its dimensions equal the picture's, so yuv() never describes another size.
// No bytes are read here, so deferred ones may still be unmade.
BgraNode::BgraNode(std::shared_ptr<const void> owner, const std::uint8_t* data, int width, int height,
    int bytesPerRow, bool opaque, std::function<void()> makeBytes, std::optional<YuvSource> yuv)
    : ImageNode({0, 0, double(width), double(height)}, {})
    , owner_(std::move(owner))
    , data_(data)
    , width_(width)
    , height_(height)
    , bytesPerRow_(bytesPerRow)
    , opaque_(opaque)
    , makeBytes_(std::move(makeBytes))
    , yuv_(yuv && yuv->width == width && yuv->height == height ? yuv : std::nullopt)
{
}

void BgraNode::makeDeferredBytes() const
{
    makeBytes_();
    // Set only after the bytes exist. The release pairs with the acquire in ensureBytes(), so a
    // thread that sees true also sees the bytes; threads that see false may each call makeBytes_.
    made_.store(true, std::memory_order_release);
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

void BgraNode::readClampedRow(int x, int y, int n, float* o) const
{
    const int sy = std::clamp(y, 0, height_ - 1);
    // Splits the run into left overhang, interior and right overhang. For width 10, x = -3 and n =
    // 16 that is 3, 10 and 3; a run wholly outside has no interior and repeats one edge pixel. The
    // picture must be at least one pixel in each direction.
    const int left = std::clamp(-x, 0, n), right = std::clamp(x + n - width_, 0, n - left);
    if (n - left - right > 0)
        readRow(x + left, sy, n - left - right, o + std::ptrdiff_t(left) * 4);
    if (left > 0) {
        float first[4];
        readRow(0, sy, 1, first);
        for (int i = 0; i < left; ++i)
            std::memcpy(o + std::ptrdiff_t(i) * 4, first, sizeof first);
    }
    if (right > 0) {
        float last[4];
        readRow(width_ - 1, sy, 1, last);
        for (int i = n - right; i < n; ++i)
            std::memcpy(o + std::ptrdiff_t(i) * 4, last, sizeof last);
    }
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
        // Rows are stored top first, so y + 1 lies one stride earlier in memory. The tile's last
        // row has no successor to fetch.
        if (y + 1 < out.rect.maxY())
            fetchRow(out.rect.x, y + 1, out.rect.width);
        readRow(out.rect.x, y, out.rect.width, out.row(y));
    }
}

const BgraNode* clampedOpaqueBytes(const ImageNode& node)
{
    const std::optional<PixelRect> source = clampedPixels(node);
    if (!source || node.inputs().empty())
        return nullptr;
    const auto* picture = dynamic_cast<const BgraNode*>(node.inputs()[0].get());
    // The clamp must cover exactly the picture's bounds: a smaller one would repeat inner pixels,
    // not the picture's edge. The returned pointer does not own the picture; node's input keeps it
    // alive.
    return picture && picture->opaque() && *source == picture->bounds() ? picture : nullptr;
}

NodePtr makeBgraNode(std::shared_ptr<const void> owner, const std::uint8_t* data, int width, int height,
    int bytesPerRow, bool opaque, std::function<void()> makeBytes, std::optional<YuvSource> yuv)
{
    return std::make_shared<BgraNode>(
        std::move(owner), data, width, height, bytesPerRow, opaque, std::move(makeBytes), yuv);
}

} // namespace tx
