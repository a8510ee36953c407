#include "platform/image/colour_chain.h"

#include "platform/image/cpu_pick.h"
#include "platform/image/image_node.h"

#include <algorithm>

namespace tx {

namespace {

using ColourStages = std::vector<std::shared_ptr<const ColourStage>>;

// Interleaved premultiplied RGBA to planes and back; built a second time for AVX2 (see picked).
[[gnu::always_inline]] inline void splitIntoPlanes(const float* s, ColourPlanes& p, int m)
{
    for (int j = 0; j < m; ++j)
        for (int c = 0; c < 4; ++c)
            p.c[c][j] = s[j * 4 + c];
}
[[gnu::always_inline]] inline void joinFromPlanes(const ColourPlanes& p, float* d, int m)
{
    for (int j = 0; j < m; ++j)
        for (int c = 0; c < 4; ++c)
            d[j * 4 + c] = p.c[c][j];
}

// p mixed toward q by the dissolve's weights, as the dissolve node mixes (a · v + b · w).
[[gnu::always_inline]] inline void dissolvePlanes(
    ColourPlanes& p, const ColourPlanes& q, float v, float w, int m)
{
    for (int c = 0; c < 4; ++c)
        for (int j = 0; j < m; ++j)
            p.c[c][j] = p.c[c][j] * v + q.c[c][j] * w;
}

// A point node that keeps the stages it runs, so that a stage laid over it can make a longer chain
// over the same input.
class ColourChainNode : public PointNode {
public:
    ColourChainNode(const ImageRect& extent, NodePtr input, std::shared_ptr<const ColourStages> stages)
        : PointNode(extent, {std::move(input)},
            [stages](const float* const* rows, float* o, int n, int, int) {
                ColourPlanes p;
                for (int x0 = 0; x0 < n; x0 += kColourBlock) {
                    const int m = std::min(kColourBlock, n - x0);
                    picked<splitIntoPlanes>(rows[0] + std::ptrdiff_t(x0) * 4, p, m);
                    for (const auto& stage : *stages)
                        (*stage)(p, m);
                    picked<joinFromPlanes>(p, o + std::ptrdiff_t(x0) * 4, m);
                }
            })
        , stages_(std::move(stages))
    {
    }

    const ColourStages& stages() const { return *stages_; }

private:
    std::shared_ptr<const ColourStages> stages_;
};

} // namespace

Image colourStaged(const Image& in, const ImageRect& extent, ColourStage stage)
{
    if (in.isNull())
        return {};
    auto stages = std::make_shared<ColourStages>();
    NodePtr input = in.node();
    // The chain's pixels outside its extent are transparent, as are this stage's: over the same
    // extent the longer chain reads its input exactly where the shorter one did.
    if (const auto* chain = dynamic_cast<const ColourChainNode*>(in.node().get());
        chain && chain->extent() == extent) {
        *stages = chain->stages();
        input = chain->inputs()[0];
    }
    stages->push_back(std::make_shared<const ColourStage>(std::move(stage)));
    return Image(std::make_shared<ColourChainNode>(extent, std::move(input), std::move(stages)));
}

std::optional<Image> colourDissolved(const Image& from, const Image& to, double time)
{
    const auto* chain = dynamic_cast<const ColourChainNode*>(to.node().get());
    if (from.isNull() || !chain || chain->extent() != from.extent())
        return std::nullopt;
    // The stages `to` runs after `from`'s pixels: all of them when `from` is the chain's input,
    // those past `from`'s own when `from` is the shorter chain over the same input.
    std::size_t shared = 0;
    if (from.node() != chain->inputs()[0]) {
        const auto* start = dynamic_cast<const ColourChainNode*>(from.node().get());
        if (!start || start->inputs()[0] != chain->inputs()[0]
            || start->stages().size() >= chain->stages().size()
            || !std::equal(start->stages().begin(), start->stages().end(), chain->stages().begin()))
            return std::nullopt;
        shared = start->stages().size();
    }
    const ColourStages tail(chain->stages().begin() + std::ptrdiff_t(shared), chain->stages().end());
    const float w = float(time), v = float(1 - time);
    ColourStage mixed = [tail, v, w](ColourPlanes& p, int m) {
        ColourPlanes effect = p;
        for (const auto& stage : tail)
            (*stage)(effect, m);
        picked<dissolvePlanes>(p, effect, v, w, m);
    };
    // Over `from`: a new chain on the chain's input, or `from`'s own chain one stage longer.
    return colourStaged(from, from.extent(), std::move(mixed));
}

std::size_t colourStageCount(const Image& picture)
{
    const auto* chain = dynamic_cast<const ColourChainNode*>(picture.node().get());
    return chain ? chain->stages().size() : 0;
}

} // namespace tx
