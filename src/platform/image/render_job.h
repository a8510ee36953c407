// Inside the image layer: one render of one image over one pixel rectangle. Plans the region
// of interest of every node (the union of what its users need), prepares the nodes that keep
// state for the whole render in dependency order, frees each state after its last reader, and runs the final
// pass tile by tile on the work pool. Created and used on the rendering thread; its tiles run on
// the pool.
#pragma once

#include "platform/image/image_node.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tx {

class FloatBufferPool;
class WorkPool;

class RenderJob : public RegionEvaluator {
public:
    RenderJob(WorkPool& pool, FloatBufferPool& buffers);
    ~RenderJob() override;

    // Plans and prepares; then hands every tile of rect to sink on the pool. sink gets the root's
    // pixels over the tile (valid during the call). Throws RegionTooLarge when a step needs more
    // than kMaxRegionPixels, and std::bad_alloc when memory runs out, on this thread whichever
    // thread met it. With `wholeRows`, the tiles handed to sink span rect's width (for a sink that
    // needs whole rows), as many rows each as the tiles would have.
    void run(const ImageNode& root, const PixelRect& rect, const std::function<void(const TileView&)>& sink,
        bool wholeRows = false);

    // RegionEvaluator
    void evaluateRegion(const ImageNode& node, const TileView& dest) override;
    void evaluateTiles(const ImageNode& node, const PixelRect& rect,
        const std::function<void(const TileView&)>& fn) override;
    void parallelFor(int count, const std::function<void(int)>& fn) override;
    std::shared_ptr<float> buffer(std::size_t floats) override;
    std::optional<TileView> held(const ImageNode& node, const PixelRect& r) override;
    void renderApart(const ImageNode& root, const PixelRect& rect,
        const std::function<void(const TileView&)>& fn) override;

    struct NodeInfo {
        PixelRect needed;
        int users = 0;
        int lastPass = -1;
        std::shared_ptr<const void> prepared;
    };
    const NodeInfo* info(const ImageNode* node) const;

private:
    void plan(const ImageNode& root, const PixelRect& rect);
    // The height of the tiles of a pass over root's rect: taller where each tile reads far
    // around it.
    int tileHeightFor(const ImageNode& root, const PixelRect& rect) const;
    void forTiles(const PixelRect& rect, const std::function<void(const PixelRect&)>& fn, int tileHeight,
        int tileWidth = 0);

    WorkPool& pool_;
    FloatBufferPool& buffers_;
    std::unordered_map<const ImageNode*, NodeInfo> info_;
    std::vector<const ImageNode*> order_; // inputs before their users
};

} // namespace tx
