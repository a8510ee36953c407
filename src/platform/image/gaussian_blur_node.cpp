// Gaussian blur with the radius as sigma, prepared once per render over what the blur's users need
// (GaussianRegion does the work); the tiles copy or read from there.
#include "platform/image/gaussian_region.h"
#include "platform/image/image_nodes.h"

#include <algorithm>
#include <cmath>

namespace tx {

namespace {
// Sigmas come from documents and keyframes unchecked. Far beyond any control's range a wider blur
// changes nothing visible, while margins and work grow with sigma; bounding it keeps a damaged
// value from exhausting memory or overflowing pixel coordinates.
constexpr double kMaxSigma = 1000;

class GaussianBlurNode : public ImageNode {
public:
    GaussianBlurNode(NodePtr input, double sigma)
        : ImageNode(input->extent().insetBy(-std::ceil(3 * std::min(sigma, kMaxSigma)),
                        -std::ceil(3 * std::min(sigma, kMaxSigma))),
            {input})
        , blur_(std::min(sigma, kMaxSigma))
    {
    }

    bool prepares() const override { return true; }

    PixelRect inputRoi(std::size_t, const PixelRect& out) const override { return blur_.inputRect(out); }

    std::shared_ptr<const void> prepare(RegionEvaluator& re, const PixelRect& needed) const override
    {
        return std::make_shared<GaussianRegion::Blurred>(blur_.blur(re, *inputs()[0], needed));
    }

    // At full resolution the blurred pixels are kept for the whole render.
    std::optional<TileView> held(EvalContext& ctx, const PixelRect& r) const override
    {
        const auto* st = static_cast<const GaussianRegion::Blurred*>(ctx.prepared(*this));
        return st ? GaussianRegion::held(*st, r) : std::nullopt;
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        const auto* st = static_cast<const GaussianRegion::Blurred*>(ctx.prepared(*this));
        if (!st || !st->rect.contains(out.rect)) {
            out.clear();
            return;
        }
        blur_.read(*st, out);
    }

private:
    GaussianRegion blur_;
};
} // namespace

NodePtr makeGaussianBlurNode(NodePtr input, double sigma)
{
    return std::make_shared<GaussianBlurNode>(std::move(input), sigma);
}

} // namespace tx
