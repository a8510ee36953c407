// Inside the image layer: an Image is a handle on an immutable graph of ImageNodes. A node knows
// its extent, which part of each input it needs for an output rectangle (its region of interest)
// and how to compute a rectangle of pixels. ImageRenderer plans a render over the graph and then
// evaluates it tile by tile on the work pool. Not part of the public interface of Image.
#pragma once

#include "platform/image/image_rect.h"
#include "platform/image/pixel.h"
#include "platform/image/pixel_rect.h"

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tx {

class BgraNode;
class Image;
class ImageNode;
using NodePtr = std::shared_ptr<const ImageNode>;

// The nodes of a kernel's inputs, in order; nothing when one of them is empty.
std::optional<std::vector<NodePtr>> nodesOf(const std::vector<Image>& images);

// A window of premultiplied RGBA floats: row j of the view holds the pixels of working-space row
// rect.y + j (rows run upwards), `stride` floats apart.
struct TileView {
    float* data = nullptr;
    int stride = 0;
    PixelRect rect;

    float* row(int y) const { return data + std::ptrdiff_t(y - rect.y) * stride; }
    float* at(int x, int y) const { return row(y) + std::ptrdiff_t(x - rect.x) * 4; }
    TileView sub(const PixelRect& r) const { return {at(r.x, r.y), stride, r}; }
    void clear() const
    {
        for (int y = rect.y; y < rect.maxY(); ++y)
            std::memset(row(y), 0, sizeof(float) * 4 * std::size_t(rect.width));
    }
    // Clears the pixels outside inside (which lies within rect): those inside are about to be
    // written.
    void clearAround(const PixelRect& inside) const
    {
        const std::size_t left = std::size_t(inside.x - rect.x) * 4,
                          right = std::size_t(rect.maxX() - inside.maxX()) * 4;
        for (int y = rect.y; y < rect.maxY(); ++y) {
            float* r = row(y);
            if (y < inside.y || y >= inside.maxY()) {
                std::memset(r, 0, sizeof(float) * 4 * std::size_t(rect.width));
                continue;
            }
            std::memset(r, 0, sizeof(float) * left);
            std::memset(r + std::ptrdiff_t(inside.maxX() - rect.x) * 4, 0, sizeof(float) * right);
        }
    }
};

// What a node may ask of the render that evaluates it. Views it hands out live until the current
// tile is done. Render threads: one context per tile at a time.
class EvalContext {
public:
    virtual ~EvalContext() = default;
    // The values of node over r; pixels outside the node's bounds are transparent. Read only: the
    // view may be pixels the node holds for other tiles.
    virtual TileView input(const ImageNode& node, const PixelRect& r) = 0;
    // Computes node over dest.rect straight into dest.
    virtual void evaluateInto(const ImageNode& node, const TileView& dest) = 0;
    // What node's prepare() made for this render (null when it was not prepared).
    virtual const void* prepared(const ImageNode& node) = 0;
    // Uninitialised scratch pixels for r.
    virtual TileView scratch(const PixelRect& r) = 0;
};

// What a preparing node (one that computes state for the whole render before the tiles run, such
// as a blur) may ask.
class RegionEvaluator {
public:
    virtual ~RegionEvaluator() = default;
    // Computes node over dest.rect into dest, tiles spread over the work pool.
    virtual void evaluateRegion(const ImageNode& node, const TileView& dest) = 0;
    // Hands node's pixels over each tile of rect to fn (tiles start at rect's origin and are
    // multiples of 16 pixels wide and high except at the far edges), on the work pool.
    virtual void evaluateTiles(
        const ImageNode& node, const PixelRect& rect, const std::function<void(const TileView&)>& fn)
        = 0;
    // Runs fn(0) … fn(count − 1) on the work pool.
    virtual void parallelFor(int count, const std::function<void(int)>& fn) = 0;
    // A buffer of width × height pixels from the pixel pool, returned to it when the handle dies.
    virtual std::shared_ptr<float> buffer(std::size_t floats) = 0;
    // node's pixels over r read in place, where it holds them for the render (ImageNode::held);
    // valid while the current step runs. None by default.
    virtual std::optional<TileView> held(const ImageNode& node, const PixelRect& r);
    // Renders a graph that is not part of this render (its own plan and prepared states) over
    // rect, handing its tiles to fn on the work pool: for a node that keeps pixels of a recipe
    // across renders rather than listing it as an input.
    virtual void renderApart(
        const ImageNode& root, const PixelRect& rect, const std::function<void(const TileView&)>& fn)
        = 0;
};

class ImageNode {
public:
    ImageNode(const ImageRect& extent, std::vector<NodePtr> inputs);
    virtual ~ImageNode() = default;

    const ImageRect& extent() const { return extent_; }
    // The pixels whose centres lie in the extent; everything outside is transparent.
    const PixelRect& bounds() const { return bounds_; }
    const std::vector<NodePtr>& inputs() const { return inputs_; }

    // The part of input i needed to compute out (already inside bounds()).
    virtual PixelRect inputRoi(std::size_t i, const PixelRect& out) const;
    // A preparing node computes state once per render, over the union of what its users need
    // (inputs before users), before any tile is evaluated; evaluate() then reads it through
    // EvalContext::prepared().
    virtual bool prepares() const { return false; }
    virtual std::shared_ptr<const void> prepare(RegionEvaluator& re, const PixelRect& needed) const;
    // Computes out.rect, which lies inside bounds().
    virtual void evaluate(EvalContext& ctx, const TileView& out) const = 0;

    // Where this node over r equals one opaque 8-bit picture everywhere outside `changed` (a
    // small layer over a full-frame video), a render can copy that picture's bytes and compute
    // `changed` alone. None when it does not, the default.
    struct Backdrop {
        const BgraNode* picture;
        PixelRect changed; // inside r
    };
    virtual std::optional<Backdrop> backdrop(const PixelRect& r) const;

    // The node's pixels over r where it keeps them for the whole render (prepared state) and r lies
    // inside what it keeps: a view to read in place instead of a copy. None otherwise, the default.
    virtual std::optional<TileView> held(EvalContext& ctx, const PixelRect& r) const;

    // Whether every pixel of r (inside bounds()) is exactly opaque, known from what the node is
    // (an opaque picture, a blur of one) without computing it: a composite then skips the scan of
    // its alpha. False when not known, the default.
    virtual bool opaqueOver(const PixelRect& r) const;

    // The one premultiplied value every pixel of r (inside bounds()) takes, where the node is known
    // to be uniform there from what it is (a colour, a crop of one): a render then writes that
    // value's bytes without computing it. None when not known, the default.
    virtual std::optional<Pixel> uniformOver(const PixelRect& r) const;

private:
    ImageRect extent_;
    PixelRect bounds_;
    std::vector<NodePtr> inputs_;
};

// A node computed pixel by pixel from the pixels of its inputs at the same place (colour filters,
// compositing, generators). The row function gets one row of each input (n pixels starting at
// working-space pixel (x, y)) and writes n output pixels; rows of inputs are premultiplied RGBA.
class PointNode : public ImageNode {
public:
    using RowFunction = std::function<void(const float* const* in, float* out, int n, int x, int y)>;
    PointNode(const ImageRect& extent, std::vector<NodePtr> inputs, RowFunction fn);
    void evaluate(EvalContext& ctx, const TileView& out) const override;

private:
    RowFunction fn_;
};

} // namespace tx
