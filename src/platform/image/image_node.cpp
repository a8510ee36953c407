/*
 * Supplies the answers a node gives when its subclass knows nothing special, and the row-by-row
 * evaluation of point nodes. The defaults claim nothing: no prepared state, backdrop, held pixels,
 * opacity or uniform value, so a render falls back to computing the pixels. Point nodes gather
 * their inputs over the output rectangle, then call the row function from the lowest row up.
 */
#include "platform/image/image_node.h"

#include "platform/image/bgra_node.h"
#include "platform/image/image.h"

#include <vector>

namespace tx {

std::optional<std::vector<NodePtr>> nodesOf(const std::vector<Image>& images)
{
    std::vector<NodePtr> nodes;
    nodes.reserve(images.size());
    for (const Image& i : images) {
        if (i.isNull())
            return std::nullopt;
        nodes.push_back(i.node());
    }
    return nodes;
}

ImageNode::ImageNode(const ImageRect& extent, std::vector<NodePtr> inputs)
    : extent_(extent)
    , bounds_(PixelRect::covering(extent))
    , inputs_(std::move(inputs))
{
}

// The same rectangle suits nodes that read their inputs at the same place; one that samples
// elsewhere must override this.
PixelRect ImageNode::inputRoi(std::size_t, const PixelRect& out) const
{
    return out;
}

std::shared_ptr<const void> ImageNode::prepare(RegionEvaluator&, const PixelRect&) const
{
    return nullptr;
}

std::optional<ImageNode::Backdrop> ImageNode::backdrop(const PixelRect&) const
{
    return std::nullopt;
}

std::optional<TileView> ImageNode::held(EvalContext&, const PixelRect&) const
{
    return std::nullopt;
}

bool ImageNode::opaqueOver(const PixelRect&) const
{
    return false;
}

std::optional<Pixel> ImageNode::uniformOver(const PixelRect&) const
{
    return std::nullopt;
}

std::optional<TileView> RegionEvaluator::held(const ImageNode&, const PixelRect&)
{
    return std::nullopt;
}

PointNode::PointNode(const ImageRect& extent, std::vector<NodePtr> inputs, RowFunction fn)
    : ImageNode(extent, std::move(inputs))
    , fn_(std::move(fn))
{
}

void PointNode::evaluate(EvalContext& ctx, const TileView& out) const
{
    const std::size_t n = inputs().size();
    // A function of a picture's bytes alone: each row converted into a small buffer just before
    // the function reads it, rather than the whole tile into a tile of its own first (the same
    // values, without a tile's worth of memory traffic).
    if (n == 1) {
        const auto* bgra = dynamic_cast<const BgraNode*>(inputs()[0].get());
        // Reading the picture directly bypasses ctx.input(), which makes pixels outside a node's
        // bounds transparent, so the whole tile must lie within the picture.
        if (bgra && bgra->bounds().contains(out.rect)) {
            const int w = out.rect.width;
            // One buffer per thread, as tiles are evaluated concurrently; its pointer is taken
            // after resize, which may move the storage.
            thread_local std::vector<float> row;
            row.resize(std::size_t(w) * 4);
            const float* r = row.data();
            for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
                if (y + 1 < out.rect.maxY())
                    bgra->fetchRow(out.rect.x, y + 1, w);
                bgra->readRow(out.rect.x, y, w, row.data());
                fn_(&r, out.row(y), w, out.rect.x, y);
            }
            return;
        }
    }
    TileView views[4];
    std::vector<TileView> more;
    TileView* in = views;
    if (n > 4) {
        more.resize(n);
        in = more.data();
    }
    for (std::size_t i = 0; i < n; ++i)
        in[i] = ctx.input(*inputs()[i], out.rect);
    // Row pointers outgrow the stack later than views: 6 inputs use the heap for views but not for
    // these. With no inputs they stay unset, so a generator's function must not read them.
    const float* rows[8];
    std::vector<const float*> moreRows(n > 8 ? n : 0);
    const float** r = n > 8 ? moreRows.data() : rows;
    for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
        for (std::size_t i = 0; i < n; ++i)
            r[i] = in[i].row(y);
        fn_(r, out.row(y), out.rect.width, out.rect.x, y);
    }
}

} // namespace tx
