#include "platform/image/colour_chain.h"

#include "platform/image/bgra_node.h"
#include "platform/image/colour_table.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/image_node.h"
#include "platform/image/pixel_convert.h"
#include "platform/image/rgba_transpose.h"
#include "platform/image/yuv420_rows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <utility>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tx {

namespace {

// A stage of a colour alone (`colour`) or one that depends on the place (`placed`): one of the two,
// called as it is rather than through a placed stage that ignores the place (one call a block, not
// two).
struct KeyedStage {
    std::shared_ptr<const ColourStage> colour;
    std::shared_ptr<const PlacedColourStage> placed;
    ColourStageKey key;

    void run(ColourPlanes& p, int m, int x, int y) const
    {
        if (colour)
            (*colour)(p, m);
        else
            (*placed)(p, m, x, y);
    }
    bool sameAs(const KeyedStage& other) const { return colour == other.colour && placed == other.placed; }
};
using ColourStages = std::vector<KeyedStage>;

// Interleaved premultiplied RGBA to planes and back, from pixel j0 on.
[[gnu::always_inline]] inline void splitIntoPlanes(const float* s, ColourPlanes& p, int j0, int m)
{
    for (int j = j0; j < m; ++j)
        for (int c = 0; c < 4; ++c)
            p.c[c][j] = s[j * 4 + c];
}
[[gnu::always_inline]] inline void joinFromPlanes(const ColourPlanes& p, float* d, int j0, int m)
{
    for (int j = j0; j < m; ++j)
        for (int c = 0; c < 4; ++c)
            d[j * 4 + c] = p.c[c][j];
}

#if defined(__x86_64__)
// The same eight pixels at a time as 4 × 8 transposes in registers (the compiler makes the loops
// above into gathers of single lanes), the last few pixels by those loops.
[[gnu::target("arch=x86-64-v3")]] void splitIntoPlanesV3(const float* s, ColourPlanes& p, int m)
{
    int j = 0;
    for (; j + 8 <= m; j += 8) {
        const Planes8 v = loadPlanes8V3(s + std::ptrdiff_t(j) * 4);
        _mm256_store_ps(p.c[0] + j, v.r);
        _mm256_store_ps(p.c[1] + j, v.g);
        _mm256_store_ps(p.c[2] + j, v.b);
        _mm256_store_ps(p.c[3] + j, v.a);
    }
    splitIntoPlanes(s, p, j, m);
}

[[gnu::target("arch=x86-64-v3")]] void joinFromPlanesV3(const ColourPlanes& p, float* d, int m)
{
    int j = 0;
    for (; j + 8 <= m; j += 8)
        storePlanes8V3({_mm256_load_ps(p.c[0] + j), _mm256_load_ps(p.c[1] + j), _mm256_load_ps(p.c[2] + j),
                           _mm256_load_ps(p.c[3] + j)},
            d + std::ptrdiff_t(j) * 4);
    joinFromPlanes(p, d, j, m);
}
#endif

// Planes to 8-bit BGRA rows with floatsToBgra's arithmetic, value by value (clamped to 0…1, not a
// number to 0, colour held to alpha, times 255 plus a half, truncated), from pixel j0 on; whether
// every alpha was exactly 1 before it was clamped. Built for the x86-64 baseline alone: a
// multiply-add would round differently.
[[gnu::noinline]] bool planesToBgraRest(const ColourPlanes& p, std::uint8_t* o, int j0, int m)
{
    bool ones = true;
    for (int j = j0; j < m; ++j) {
        ones &= p.c[3][j] == 1.0f;
        const float a = std::max(0.0f, std::min(p.c[3][j], 1.0f));
        std::uint8_t* px = o + std::ptrdiff_t(j) * 4;
        const float v[4] = {p.c[2][j], p.c[1][j], p.c[0][j], a};
        for (int c = 0; c < 4; ++c)
            px[c] = std::uint8_t(int(std::max(0.0f, std::min(v[c], a)) * 255.0f + 0.5f));
    }
    return ones;
}

#if defined(__x86_64__)
// The same eight pixels at a time, for processors with AVX2, as floatsToBgraV3 does it: the values
// are whole numbers 0…255 once converted, so each pixel's bytes are one word put together by shifts.
// Returns how many it wrote; `ones` is cleared when an alpha among them was not exactly 1.
[[gnu::target("arch=x86-64-v3")]] int planesToBgraV3(
    const ColourPlanes& p, std::uint8_t* o, int m, bool& ones)
{
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f), k255 = _mm256_set1_ps(255.0f),
                 half = _mm256_set1_ps(0.5f);
    __m256 exact = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    int j = 0;
    for (; j + 8 <= m; j += 8) {
        const __m256 alpha = _mm256_load_ps(p.c[3] + j);
        exact = _mm256_and_ps(exact, _mm256_cmp_ps(alpha, one, _CMP_EQ_OQ));
        // max with the constant second: a lane that is not a number becomes 0.
        const __m256 a = _mm256_min_ps(_mm256_max_ps(alpha, zero), one);
        __m256i q[4];
        for (int c = 0; c < 4; ++c) {
            const __m256 v = c == 3
                ? a
                : _mm256_min_ps(_mm256_min_ps(_mm256_max_ps(_mm256_load_ps(p.c[c] + j), zero), one), a);
            __m256 scaled = _mm256_mul_ps(v, k255);
            asm("" : "+x"(scaled)); // not fused with the addition, as in floatsToBgraV3
            q[c] = _mm256_cvttps_epi32(_mm256_add_ps(scaled, half));
        }
        // Bytes B G R A of each pixel: blue lowest.
        const __m256i px = _mm256_or_si256(_mm256_or_si256(q[2], _mm256_slli_epi32(q[1], 8)),
            _mm256_or_si256(_mm256_slli_epi32(q[0], 16), _mm256_slli_epi32(q[3], 24)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + std::ptrdiff_t(j) * 4), px);
    }
    ones = ones && _mm256_movemask_ps(exact) == 0xff;
    return j;
}
#endif

// Whether every alpha was exactly 1 before it was clamped (such a pixel laid over anything shows as
// it is).
bool planesToBgra(const ColourPlanes& p, std::uint8_t* o, int m)
{
    int j = 0;
    bool ones = true;
#if defined(__x86_64__)
    if (hasX86_64V3())
        j = planesToBgraV3(p, o, m, ones);
#endif
    if (j < m)
        ones &= planesToBgraRest(p, o, j, m);
    return ones;
}

void splitIntoPlanesPicked(const float* s, ColourPlanes& p, int m)
{
#if defined(__x86_64__)
    if (hasX86_64V3())
        return splitIntoPlanesV3(s, p, m);
#endif
    splitIntoPlanes(s, p, 0, m);
}

void joinFromPlanesPicked(const ColourPlanes& p, float* d, int m)
{
#if defined(__x86_64__)
    if (hasX86_64V3())
        return joinFromPlanesV3(p, d, m);
#endif
    joinFromPlanes(p, d, 0, m);
}

// p mixed toward q by the dissolve's weights, as the dissolve node mixes (a · v + b · w).
[[gnu::always_inline]] inline void dissolvePlanes(
    ColourPlanes& p, const ColourPlanes& q, float v, float w, int m)
{
    for (int c = 0; c < 4; ++c)
        for (int j = 0; j < m; ++j)
            p.c[c][j] = p.c[c][j] * v + q.c[c][j] * w;
}

void runStages(const ColourStages& stages, ColourPlanes& p, int m, int x, int y)
{
    for (const KeyedStage& stage : stages)
        stage.run(p, m, x, y);
}

// The chain's key: its stages' keys in order, each behind its length; empty when one is unknown.
ColourStageKey chainKey(const ColourStages& stages)
{
    ColourStageKey key;
    for (const KeyedStage& stage : stages) {
        if (stage.key.empty())
            return {};
        const std::size_t size = stage.key.size();
        key.append(reinterpret_cast<const char*>(&size), sizeof size);
        key += stage.key;
    }
    return key;
}

// What one chain runs: its stages, and the table it reads through once looked for (on the first
// row rendered, by whichever thread renders it): a chain that qualifies reads its table from its
// first frame on, baked then if no render before baked it, so that every frame of a look is read
// the same way whatever was rendered before it.
class ColourChainPlan {
public:
    ColourChainPlan(ColourStages stages, bool large)
        : stages_(std::move(stages))
        , key_(large && stages_.size() >= kColourTableStages ? chainKey(stages_) : ColourStageKey {})
    {
    }

    const ColourStages& stages() const { return stages_; }

    const ColourTable* table() const
    {
        std::call_once(looked_, [this] {
            // A keyed chain holds no stage that depends on the place.
            if (!key_.empty())
                table_ = ColourTableShelf::shared().tableFor(
                    key_, [this](ColourPlanes& p, int m) { runStages(stages_, p, m, 0, 0); });
        });
        return table_.get();
    }
    std::shared_ptr<const ColourTable> sharedTable() const
    {
        table();
        return table_;
    }

    // The n pixels from working-space (x, y) on, read from a row of working values…
    template <class Out> bool run(const float* in, const Out& out, int n, int x, int y) const
    {
        const auto split = [in](ColourPlanes& p, int x0, int m) {
            splitIntoPlanesPicked(in + std::ptrdiff_t(x0) * 4, p, m);
        };
        return runBlocks(split, out, n, x, y);
    }
    // …or straight from a picture's BGRA bytes, one pass into the planes with the same values;
    // written as working values, as the 8-bit BGRA a render ends in, or as a row of the encoder's
    // 4:2:0 planes. Written as bytes or planes, whether every alpha written was exactly 1 before its
    // conversion.
    template <class Out> bool runBytes(const std::uint8_t* in, const Out& out, int n, int x, int y) const
    {
        const auto convert = [in](ColourPlanes& p, int x0, int m) {
            bgraToPlanes(in + std::ptrdiff_t(x0) * 4, p.c[0], p.c[1], p.c[2], p.c[3], m);
        };
        return runBlocks(convert, out, n, x, y);
    }

    // …or from a decoded picture's 4:2:0 samples, its stored row `row`.
    template <class Out> bool runYuv(const YuvSource& in, int row, const Out& out, int n, int x, int y) const
    {
        const auto convert = [&in, row, x](ColourPlanes& p, int x0, int m) {
            yuvToPlanesRow(in, x + x0, row, m, p.c[0], p.c[1], p.c[2], p.c[3]);
        };
        return runBlocks(convert, out, n, x, y);
    }

    // …or from what a reader writes into the blocks' planes.
    template <class Out>
    bool runReader(const ColourChainToBytes::PlanesReader& in, const Out& out, int n, int x, int y) const
    {
        const auto read = [&in](ColourPlanes& p, int x0, int m) {
            float* const c[4] = {p.c[0], p.c[1], p.c[2], p.c[3]};
            in(c, x0, m);
        };
        return runBlocks(read, out, n, x, y);
    }

private:
    // read(p, x0, m) fills p with the m pixels from x + x0 on.
    template <class Read, class Out>
    bool runBlocks(const Read& read, const Out& out, int n, int x, int y) const
    {
        const ColourTable* t = table();
        ColourPlanes p;
        int notOne = 0;
        for (int x0 = 0; x0 < n; x0 += kColourBlock) {
            const int m = std::min(kColourBlock, n - x0);
            read(p, x0, m);
            if (t && ColourTable::holds(p, m))
                t->apply(p, m);
            else
                runStages(stages_, p, m, x + x0, y);
            if constexpr (std::is_same_v<Out, float*>) {
                joinFromPlanesPicked(p, out + std::ptrdiff_t(x0) * 4, m);
            } else if constexpr (std::is_same_v<Out, std::uint8_t*>) {
                notOne |= !planesToBgra(p, out + std::ptrdiff_t(x0) * 4, m);
            } else if constexpr (std::is_same_v<Out, ColourChainToBytes::RowPlanes>) {
                for (int c = 0; c < 4; ++c)
                    std::memcpy(out.c[c] + x0, p.c[c], sizeof(float) * std::size_t(m));
            } else {
                notOne |= !planesToYuvRow(p.c[0], p.c[1], p.c[2], p.c[3], m, *out.k,
                    {out.row.luma ? out.row.luma + x0 : nullptr, out.row.u + x0, out.row.v + x0});
            }
        }
        return notOne == 0;
    }

    ColourStages stages_;
    ColourStageKey key_;
    mutable std::once_flag looked_;
    mutable std::shared_ptr<const ColourTable> table_;
};

// A point node that keeps the stages it runs, so that a stage laid over it can make a longer chain
// over the same input.
class ColourChainNode : public PointNode {
public:
    ColourChainNode(const ImageRect& extent, NodePtr input, std::shared_ptr<const ColourChainPlan> plan)
        : PointNode(extent, {std::move(input)},
            [plan](
                const float* const* rows, float* o, int n, int x, int y) { plan->run(rows[0], o, n, x, y); })
        , plan_(std::move(plan))
        , picture_(dynamic_cast<const BgraNode*>(inputs()[0].get()))
    {
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        // Over a decoded picture that covers the tile, each row's bytes go straight into the
        // blocks' planes, rather than through a row of working values first.
        if (!picture_ || !picture_->bounds().contains(out.rect)) {
            PointNode::evaluate(ctx, out);
            return;
        }
        const int w = out.rect.width;
        if (const YuvSource* yuv = picture_->yuv()) {
            for (int y = out.rect.y; y < out.rect.maxY(); ++y)
                plan_->runYuv(*yuv, picture_->height() - 1 - y, out.row(y), w, out.rect.x, y);
            return;
        }
        for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
            // A tile's rows are short runs far apart: the next one is asked for while this one runs.
            if (y + 1 < out.rect.maxY())
                picture_->fetchRow(out.rect.x, y + 1, w);
            plan_->runBytes(picture_->pixelAt(out.rect.x, y), out.row(y), w, out.rect.x, y);
        }
    }

    const ColourStages& stages() const { return plan_->stages(); }
    const ColourChainPlan& plan() const { return *plan_; }
    const std::shared_ptr<const ColourChainPlan>& sharedPlan() const { return plan_; }

private:
    std::shared_ptr<const ColourChainPlan> plan_;
    const BgraNode* picture_; // the input, when it is one; kept alive with it
};

Image chainOver(const ImageRect& extent, NodePtr input, ColourStages stages)
{
    const bool large = extent.width * extent.height >= kColourTablePixels;
    return Image(std::make_shared<ColourChainNode>(
        extent, std::move(input), std::make_shared<const ColourChainPlan>(std::move(stages), large)));
}

} // namespace

ColourStageKey colourStageKey(const void* kind, const void* bytes, std::size_t size)
{
    ColourStageKey key(reinterpret_cast<const char*>(&kind), sizeof kind);
    key.append(static_cast<const char*>(bytes), size);
    return key;
}

namespace {

Image stagedOver(const Image& in, const ImageRect& extent, KeyedStage stage)
{
    if (in.isNull())
        return {};
    ColourStages stages;
    NodePtr input = in.node();
    // The chain's pixels outside its extent are transparent, as are this stage's: over the same
    // extent the longer chain reads its input exactly where the shorter one did.
    if (const auto* chain = dynamic_cast<const ColourChainNode*>(in.node().get());
        chain && chain->extent() == extent) {
        stages = chain->stages();
        input = chain->inputs()[0];
    }
    stages.push_back(std::move(stage));
    return chainOver(extent, std::move(input), std::move(stages));
}

} // namespace

Image colourStaged(const Image& in, const ImageRect& extent, ColourStage stage, ColourStageKey key)
{
    return stagedOver(
        in, extent, {std::make_shared<const ColourStage>(std::move(stage)), nullptr, std::move(key)});
}

Image colourStagedAt(const Image& in, const ImageRect& extent, PlacedColourStage stage)
{
    return stagedOver(in, extent, {nullptr, std::make_shared<const PlacedColourStage>(std::move(stage)), {}});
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
            || !std::equal(start->stages().begin(), start->stages().end(), chain->stages().begin(),
                [](const KeyedStage& a, const KeyedStage& b) { return a.sameAs(b); }))
            return std::nullopt;
        shared = start->stages().size();
    }
    const ColourStages tail(chain->stages().begin() + std::ptrdiff_t(shared), chain->stages().end());
    const float w = float(time), v = float(1 - time);
    // Known when every stage of the tail is: the mix's weights, then the tail's key.
    ColourStageKey key;
    if (const ColourStageKey tailKey = chainKey(tail); !tailKey.empty()) {
        static const char dissolveKind = 0;
        const float weights[2] = {v, w};
        key = colourStageKey(&dissolveKind, weights, sizeof weights) + tailKey;
    }
    auto mixed
        = std::make_shared<const PlacedColourStage>([tail, v, w](ColourPlanes& p, int m, int x, int y) {
              ColourPlanes effect = p;
              runStages(tail, effect, m, x, y);
              picked<dissolvePlanes>(p, effect, v, w, m);
          });
    // Over `from`: a new chain on the chain's input, or `from`'s own chain one stage longer.
    return stagedOver(from, from.extent(), {nullptr, std::move(mixed), std::move(key)});
}

std::optional<ColourChainToBytes> colourChainToBytes(const ImageNode& picture)
{
    const auto* chain = dynamic_cast<const ColourChainNode*>(&picture);
    if (!chain)
        return std::nullopt;
    // The plan outlives the functions: they hold it.
    std::shared_ptr<const ColourChainPlan> plan = chain->sharedPlan();
    return ColourChainToBytes {chain->inputs()[0],
        [plan](
            const float* in, std::uint8_t* out, int n, int x, int y) { return plan->run(in, out, n, x, y); },
        [plan](const std::uint8_t* in, std::uint8_t* out, int n, int x, int y) {
            return plan->runBytes(in, out, n, x, y);
        },
        [plan](const float* in, const ColourChainToBytes::YuvRow& out, int n, int x, int y) {
            return plan->run(in, out, n, x, y);
        },
        [plan](const std::uint8_t* in, const ColourChainToBytes::YuvRow& out, int n, int x, int y) {
            return plan->runBytes(in, out, n, x, y);
        },
        [plan](const YuvSource& in, int row, std::uint8_t* out, int n, int x, int y) {
            return plan->runYuv(in, row, out, n, x, y);
        },
        [plan](const YuvSource& in, int row, const ColourChainToBytes::YuvRow& out, int n, int x, int y) {
            return plan->runYuv(in, row, out, n, x, y);
        },
        [plan](const ColourChainToBytes::PlanesReader& in, const ColourChainToBytes::YuvRow& out, int n,
            int x, int y) { return plan->runReader(in, out, n, x, y); },
        [plan](const std::uint8_t* in, const ColourChainToBytes::RowPlanes& out, int n, int x, int y) {
            plan->runBytes(in, out, n, x, y);
        },
        [plan](const YuvSource& in, int row, const ColourChainToBytes::RowPlanes& out, int n, int x, int y) {
            plan->runYuv(in, row, out, n, x, y);
        },
        [plan](const ColourChainToBytes::PlanesReader& in, const ColourChainToBytes::RowPlanes& out, int n,
            int x, int y) { plan->runReader(in, out, n, x, y); }};
}

namespace {

// The chain's pixels laid over an opaque colour, each channel as the source-over composite's pairs
// make it (the same multiply-adds in each build), alpha last. A block whose alpha is exactly 1
// throughout (a decoded frame under a look) shows as it is: the colour below weighs nothing there.
[[gnu::always_inline]] inline void overOpaqueColour(ColourPlanes& p, float r, float g, float b, int m)
{
    int notOne = 0;
    for (int j = 0; j < m; ++j)
        notOne |= p.c[3][j] != 1.0f;
    if (notOne == 0)
        return;
    const float below[3] = {r, g, b};
    for (int c = 0; c < 3; ++c)
        for (int j = 0; j < m; ++j)
            p.c[c][j] = p.c[c][j] + below[c] * (1.0f - p.c[3][j]);
    for (int j = 0; j < m; ++j)
        p.c[3][j] = p.c[3][j] + 1.0f * (1.0f - p.c[3][j]);
}

} // namespace

std::optional<Image> colourChainOver(const Image& in, const float (&below)[3], const ImageRect& frame)
{
    const auto* chain = dynamic_cast<const ColourChainNode*>(in.node().get());
    if (!chain || !(in.extent().intersected(frame) == frame) || frame.isEmpty())
        return std::nullopt;
    static const char overKind = 0;
    ColourStageKey key = colourStageKey(&overKind, below, sizeof below);
    Image over = colourStaged(
        in, in.extent(),
        [r = below[0], g = below[1], b = below[2]](
            ColourPlanes& p, int m) { picked<overOpaqueColour>(p, r, g, b, m); },
        std::move(key));
    return over.cropped(frame);
}

std::size_t colourStageCount(const Image& picture)
{
    const auto* chain = dynamic_cast<const ColourChainNode*>(picture.node().get());
    return chain ? chain->stages().size() : 0;
}

std::shared_ptr<const ColourTable> colourTableOf(const Image& picture)
{
    const auto* chain = dynamic_cast<const ColourChainNode*>(picture.node().get());
    return chain ? chain->plan().sharedTable() : nullptr;
}

} // namespace tx
