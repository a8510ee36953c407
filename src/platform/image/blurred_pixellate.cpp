// A pixellated picture is the same along every row of one block row, so its blur along x is
// worked out once per block row, and the blur along y only weighs the block rows each output row's
// kernel reaches (one, or two near a block edge).
#include "platform/image/blurred_pixellate.h"

#include "platform/image/filter.h"
#include "platform/image/gaussian_region.h"
#include "platform/image/image_node.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tx {

namespace {

class BlurredBlocksNode : public ImageNode {
public:
    // pixellated: "CIPixellate" of rows laid out from cy every `scale`.
    BlurredBlocksNode(const NodePtr& pixellated, double cy, double scale, double sigma)
        : ImageNode(pixellated->extent().insetBy(-std::ceil(3 * sigma), -std::ceil(3 * sigma)), {pixellated})
        , cy_(cy)
        , s_(scale)
        , radius_(std::max(1, int(std::ceil(3 * sigma))))
        , taps_(gaussianHalfWeights(sigma, radius_))
    {
    }

    bool prepares() const override { return true; }

    PixelRect inputRoi(std::size_t, const PixelRect& out) const override
    {
        return out.outset(radius_, radius_).intersected(inputs()[0]->bounds());
    }

    std::shared_ptr<const void> prepare(RegionEvaluator& re, const PixelRect& needed) const override
    {
        auto st = std::make_shared<State>();
        st->out = needed;
        st->r = needed.outset(radius_, radius_);
        const PixelRect pb = inputs()[0]->bounds();
        // Rows whose block-row seed is the same hold the same pixels: one representative each.
        std::vector<int> reps;
        st->keyOf.assign(std::size_t(st->r.height), -1);
        int last = 0;
        for (int y = std::max(st->r.y, pb.y); y < std::min(st->r.maxY(), pb.maxY()); ++y) {
            const int sy = seed(y + 0.5);
            if (reps.empty() || sy != last)
                reps.push_back(y);
            last = sy;
            st->keyOf[std::size_t(y - st->r.y)] = int(reps.size()) - 1;
        }
        if (reps.empty() || needed.isEmpty())
            return st;
        const int rw = st->r.width, w = needed.width;
        const int x0 = std::max(st->r.x, pb.x), x1 = std::min(st->r.maxX(), pb.maxX());
        const std::shared_ptr<float> raw = re.buffer(std::size_t(rw) * reps.size() * 4);
        st->h = re.buffer(std::size_t(w) * reps.size() * 4);
        for (std::size_t k = 0; k < reps.size(); ++k) {
            float* line = raw.get() + k * std::size_t(rw) * 4;
            std::fill(line, line + std::size_t(rw) * 4, 0.0f);
            if (x1 > x0)
                re.evaluateRegion(*inputs()[0],
                    TileView {line + std::ptrdiff_t(x0 - st->r.x) * 4, rw * 4, {x0, reps[k], x1 - x0, 1}});
        }
        re.parallelFor(int(reps.size()), [&](int k) {
            // Along x: a held row starts radius pixels left of the output's first column.
            const float* c = raw.get() + std::size_t(k) * std::size_t(rw) * 4 + std::ptrdiff_t(radius_) * 4;
            float* h = st->h.get() + std::size_t(k) * std::size_t(w) * 4;
            const int n = w * 4;
            for (int j = 0; j < n; ++j)
                h[j] = taps_[0] * c[j];
            for (int i = 1; i <= radius_; ++i) {
                const float t = taps_[std::size_t(i)];
                const float* l = c - std::ptrdiff_t(i) * 4;
                const float* r = c + std::ptrdiff_t(i) * 4;
                for (int j = 0; j < n; ++j)
                    h[j] += t * (l[j] + r[j]);
            }
        });
        return st;
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        const auto* st = static_cast<const State*>(ctx.prepared(*this));
        if (!st || !st->h) {
            out.clear();
            return;
        }
        const int n = out.rect.width * 4;
        const std::size_t w4 = std::size_t(st->out.width) * 4;
        const std::ptrdiff_t dx = std::ptrdiff_t(out.rect.x - st->out.x) * 4;
        for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
            // The kernel's rows grouped by block row: at most a few (key, weight) pairs.
            int keys[kMaxRows];
            float weights[kMaxRows];
            int groups = 0;
            for (int j = -radius_; j <= radius_; ++j) {
                const int key = st->keyOf[std::size_t(y + j - st->r.y)];
                const float t = taps_[std::size_t(std::abs(j))];
                if (groups > 0 && keys[groups - 1] == key)
                    weights[groups - 1] += t;
                else {
                    keys[groups] = key;
                    weights[groups++] = t;
                }
            }
            float* o = out.row(y);
            std::fill(o, o + n, 0.0f);
            for (int g = 0; g < groups; ++g) {
                if (keys[g] < 0)
                    continue;
                const float* h = st->h.get() + std::size_t(keys[g]) * w4 + dx;
                const float k = weights[g];
                for (int j = 0; j < n; ++j)
                    o[j] += k * h[j];
            }
        }
    }

private:
    struct State {
        PixelRect out; // what the users need; h's columns
        PixelRect r; // out grown by the radius; keyOf's rows
        std::vector<int> keyOf; // per row of r, its row of h, or −1 outside the picture
        std::shared_ptr<float> h; // per block row, the blur along x over out's columns
    };

    // The row under the middle of the block row holding pixel centre v, as the pixellate lays it.
    int seed(double v) const { return int(std::floor(cy_ + (std::floor((v - cy_) / s_) + 0.5) * s_)); }

    // The kernel's rows at most (sigma below 4, where the blur runs at full resolution).
    static constexpr int kMaxRows = 32;

    double cy_, s_;
    int radius_;
    std::vector<float> taps_;
};

} // namespace

Image blurredPixellate(const Image& in, ImagePoint centre, double scale, double sigma)
{
    const Image pixellated = Filter::apply("CIPixellate",
        {{"inputImage", in}, {"inputCenter", ImageVector(centre.x, centre.y)}, {"inputScale", scale}});
    const bool narrow = sigma > 0.1 && GaussianRegion(sigma).factor() == 1;
    if (pixellated.isNull() || !narrow || !(scale >= 1 && scale <= 500) || !std::isfinite(centre.y)
        || pixellated.extent().isEmpty() || pixellated.extent().isInfinite())
        return pixellated.isNull() ? pixellated : pixellated.applyingGaussianBlur(sigma);
    return Image(std::make_shared<BlurredBlocksNode>(pixellated.node(), centre.y, scale, sigma));
}

} // namespace tx
