// Inside the image layer: the node of a picture made from 8-bit BGRA pixels. Exposed so that
// transforms can sample its bytes directly instead of converting them first.
#pragma once

#include "platform/image/image_node.h"
#include "platform/image/yuv420_rows.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

namespace tx {

class BgraNode : public ImageNode {
public:
    // `opaque`: the creator knows every alpha is 255. A decoded frame's bytes may be made only when
    // first read: `makeBytes` (any thread, possibly several at once) makes them before the first
    // read. `yuv`: the same picture's 4:2:0 samples, which a look may read instead of the bytes.
    BgraNode(std::shared_ptr<const void> owner, const std::uint8_t* data, int width, int height,
        int bytesPerRow, bool opaque = false, std::function<void()> makeBytes = {},
        std::optional<YuvSource> yuv = std::nullopt);
    void evaluate(EvalContext& ctx, const TileView& out) const override;
    std::optional<Backdrop> backdrop(const PixelRect& r) const override;

    // Working-space pixel (x, y) with y up; rows are stored top first. Makes deferred bytes first.
    const std::uint8_t* pixelAt(int x, int y) const
    {
        ensureBytes();
        return data_ + std::ptrdiff_t(height_ - 1 - y) * bytesPerRow_ + std::ptrdiff_t(x) * 4;
    }
    // Working values of the n pixels from (x, y) on, into o.
    void readRow(int x, int y, int n, float* o) const;
    // readRow with the picture's edge pixels repeated beyond it, in rows and columns: what a clamp
    // to its extent shows.
    void readClampedRow(int x, int y, int n, float* o) const;
    // Whether every alpha is 255, as its creator said.
    bool opaque() const { return opaque_; }
    bool opaqueOver(const PixelRect& r) const override { return opaque_ && bounds().contains(r); }
    // Asks for the bytes of the n pixels from (x, y) on ahead of reading them: a tile's rows are
    // short runs far apart in the picture, too short for the processor to see them coming.
    void fetchRow(int x, int y, int n) const;
    int width() const { return width_; }
    int height() const { return height_; }
    int bytesPerRow() const { return bytesPerRow_; }
    // What keeps the pixels alive, and their first stored row (its bytes made first when deferred);
    // where that row lies, without making them.
    const std::shared_ptr<const void>& owner() const { return owner_; }
    const std::uint8_t* data() const
    {
        ensureBytes();
        return data_;
    }
    const std::uint8_t* address() const { return data_; }
    // The picture's 4:2:0 samples, when its creator gave them; null otherwise.
    const YuvSource* yuv() const { return yuv_ ? &*yuv_ : nullptr; }

private:
    void ensureBytes() const
    {
        if (makeBytes_ && !made_.load(std::memory_order_acquire))
            makeDeferredBytes();
    }
    void makeDeferredBytes() const;

    std::shared_ptr<const void> owner_;
    const std::uint8_t* data_;
    int width_, height_, bytesPerRow_;
    bool opaque_;
    std::function<void()> makeBytes_;
    mutable std::atomic<bool> made_ {false};
    std::optional<YuvSource> yuv_;
};

// The opaque picture `node` shows with its edge pixels repeated without end (a node of
// makeClampNode over an opaque BgraNode: a decoded frame clamped to its extent), whose bytes a
// blur may read straight; null for any other node.
const BgraNode* clampedOpaqueBytes(const ImageNode& node);

} // namespace tx
