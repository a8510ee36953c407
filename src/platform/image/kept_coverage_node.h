// Inside the image layer: the node of a mask kept by a CoverageCache. Exposed so that the mask
// blend and region kernels can read the kept green values in place instead of a copy widened to
// four channels.
#pragma once

#include "platform/image/coverage_cache.h"
#include "platform/image/image_node.h"

#include <memory>
#include <optional>
#include <string>

namespace tx {

// One value per pixel, row j holding working-space row rect.y + j, `stride` floats apart.
struct CoverageView {
    const float* data = nullptr;
    int stride = 0;
    PixelRect rect;

    const float* at(int x, int y) const { return data + std::ptrdiff_t(y - rect.y) * stride + (x - rect.x); }
};

class KeptCoverageNode : public ImageNode {
public:
    // The coverage over region; the node lists no inputs: the coverage is rendered apart (or
    // computed by `fill`), once, while preparing.
    KeptCoverageNode(std::shared_ptr<CoverageCache::Store> store, Image coverage, std::string key,
        const ImageRect& region, std::string owner, CoverageCache::DirectFill fill = {});

    bool prepares() const override { return true; }
    std::shared_ptr<const void> prepare(RegionEvaluator& re, const PixelRect& needed) const override;
    void evaluate(EvalContext& ctx, const TileView& out) const override;

    // The kept values over r, which lies inside bounds(); none when this render did not prepare
    // the node.
    std::optional<CoverageView> green(EvalContext& ctx, const PixelRect& r) const;
    // The same for a user preparing its own state, which has no EvalContext: the values the cache
    // keeps when they cover r (once this render has prepared the node, unless the cache has let them
    // go since), `hold` keeping them alive while they are read.
    std::optional<CoverageView> green(const PixelRect& r, std::shared_ptr<const void>& hold) const;

private:
    std::shared_ptr<CoverageCache::Store> store_;
    Image coverage_;
    std::string key_;
    std::string owner_;
    CoverageCache::DirectFill fill_; // when set, computes the coverage in place of rendering it
};

} // namespace tx
