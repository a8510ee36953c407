#include "platform/image/render_job.h"

#include "platform/image/float_buffer_pool.h"
#include "platform/image/region_limit.h"
#include "platform/image/tile_arena.h"
#include "platform/image/work_pool.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace tx {

namespace {
// Tiles small enough that a chain of intermediates stays in the caches of one core beside what the
// decoders and the encoder keep there (an export's placed, coloured and dissolved 1080p frames cost
// some 3 % less processor time with tiles of 32 rows than of 64), many enough to spread a frame
// over every core.
constexpr int kTileWidth = 256;
constexpr int kTileHeight = 32;
// Taller tiles for a pass whose tiles each read far above and below themselves (a wide
// blur recomputes its margin in every tile): fewer, taller tiles make less of that margin again.
// Only for a render tall enough that they still spread over the cores.
constexpr int kTallTileHeight = 128;
constexpr int kTallTileMargin = kTileHeight / 2; // rows read beyond the tile's own, in all
constexpr int kTallTileMinRows = 4;

// Evaluation of one tile on one thread; its views live in the thread's arena until the tile is done.
class TileContext : public EvalContext {
public:
    explicit TileContext(const RenderJob& job)
        : job_(job)
        , arena_(TileArena::local())
    {
    }
    ~TileContext() override { arena_.reset(); }

    TileView scratch(const PixelRect& r) override
    {
        checkRegionPixels(r.area());
        return {arena_.allocate(std::size_t(std::max<std::int64_t>(r.area(), 1)) * 4), r.width * 4, r};
    }

    TileView input(const ImageNode& node, const PixelRect& r) override
    {
        if (const std::optional<TileView> h = node.held(*this, r))
            return *h;
        const RenderJob::NodeInfo* inf = job_.info(&node);
        const bool memo = inf && inf->users > 1;
        if (memo) {
            for (const auto& [n, v] : memo_)
                if (n == &node && v.rect == r)
                    return v;
        }
        TileView out = scratch(r);
        evaluateInto(node, out);
        if (memo)
            memo_.emplace_back(&node, out);
        return out;
    }

    void evaluateInto(const ImageNode& node, const TileView& dest) override
    {
        const PixelRect inside = dest.rect.intersected(node.bounds());
        if (inside.isEmpty()) {
            dest.clear();
            return;
        }
        if (!(inside == dest.rect))
            dest.clearAround(inside);
        node.evaluate(*this, dest.sub(inside));
    }

    const void* prepared(const ImageNode& node) override
    {
        const RenderJob::NodeInfo* inf = job_.info(&node);
        return inf ? inf->prepared.get() : nullptr;
    }

private:
    const RenderJob& job_;
    TileArena& arena_;
    std::vector<std::pair<const ImageNode*, TileView>> memo_;
};
} // namespace

RenderJob::RenderJob(WorkPool& pool, FloatBufferPool& buffers)
    : pool_(pool)
    , buffers_(buffers)
{
}

RenderJob::~RenderJob() = default;

const RenderJob::NodeInfo* RenderJob::info(const ImageNode* node) const
{
    const auto it = info_.find(node);
    return it == info_.end() ? nullptr : &it->second;
}

void RenderJob::plan(const ImageNode& root, const PixelRect& rect)
{
    // Post-order walk: every node after all of its inputs.
    std::unordered_set<const ImageNode*> seen;
    std::vector<std::pair<const ImageNode*, std::size_t>> stack {{&root, 0}};
    seen.insert(&root);
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next < node->inputs().size()) {
            const ImageNode* in = node->inputs()[next++].get();
            if (seen.insert(in).second)
                stack.emplace_back(in, 0);
            continue;
        }
        order_.push_back(node);
        info_[node];
        stack.pop_back();
    }
    info_[&root].needed = rect.intersected(root.bounds());
    info_[&root].users = 1;
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        const ImageNode* node = *it;
        const PixelRect need = info_[node].needed;
        if (need.isEmpty())
            continue;
        for (std::size_t i = 0; i < node->inputs().size(); ++i) {
            const ImageNode* in = node->inputs()[i].get();
            const PixelRect r = node->inputRoi(i, need).intersected(in->bounds());
            if (r.isEmpty())
                continue;
            NodeInfo& ii = info_[in];
            ii.needed = ii.needed.united(r);
            ++ii.users;
        }
    }
}

void RenderJob::run(const ImageNode& root, const PixelRect& rect,
    const std::function<void(const TileView&)>& sink, bool wholeRows)
{
    plan(root, rect);

    std::vector<const ImageNode*> passes;
    for (const ImageNode* n : order_)
        if (n->prepares() && !info_[n].needed.isEmpty())
            passes.push_back(n);
    // Which prepared states each pass reads: those reachable from its start without passing
    // through another preparing node. The final pass (index passes.size()) starts at the root.
    const int finalPass = int(passes.size());
    auto markReads = [&](const ImageNode* start, bool includeStart, int pass) {
        std::vector<const ImageNode*> todo;
        std::unordered_set<const ImageNode*> visited;
        if (includeStart)
            todo.push_back(start);
        else
            for (const auto& in : start->inputs())
                todo.push_back(in.get());
        while (!todo.empty()) {
            const ImageNode* n = todo.back();
            todo.pop_back();
            if (!visited.insert(n).second)
                continue;
            if (n->prepares()) {
                NodeInfo& ni = info_[n];
                ni.lastPass = std::max(ni.lastPass, pass);
                continue;
            }
            for (const auto& in : n->inputs())
                todo.push_back(in.get());
        }
    };
    for (int p = 0; p < finalPass; ++p)
        markReads(passes[std::size_t(p)], false, p);
    markReads(&root, true, finalPass);

    for (int p = 0; p < finalPass; ++p) {
        const ImageNode* n = passes[std::size_t(p)];
        NodeInfo& ni = info_[n];
        // A preparing node holds state over all it is needed for: more than a render may hold
        // fails the render before the node starts.
        checkRegionPixels(ni.needed.area());
        ni.prepared = n->prepare(*this, ni.needed);
        for (const ImageNode* m : passes) {
            NodeInfo& mi = info_[m];
            if (mi.lastPass == p)
                mi.prepared.reset();
        }
    }

    if (wholeRows)
        forTiles(
            rect,
            [&](const PixelRect& tile) {
                TileContext ctx(*this);
                sink(ctx.input(root, tile));
            },
            tileHeightFor(root, rect), rect.width);
    else
        evaluateTiles(root, rect, sink);
    for (const ImageNode* m : passes)
        info_[m].prepared.reset();
}

int RenderJob::tileHeightFor(const ImageNode& root, const PixelRect& rect) const
{
    if (rect.height < kTallTileMinRows * kTallTileHeight)
        return kTileHeight;
    // What one tile in the middle of rect reads of every node a pass over root's tiles evaluates
    // (a prepared node's state is read, not made again, so the walk stops there): the most rows
    // any of them needs beyond the tile's own.
    const PixelRect tile {rect.x + std::max(0, (rect.width - kTileWidth) / 2),
        rect.y + (rect.height - kTileHeight) / 2, std::min(kTileWidth, rect.width), kTileHeight};
    std::unordered_map<const ImageNode*, PixelRect> needed {{&root, tile.intersected(root.bounds())}};
    int margin = 0;
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        const ImageNode* node = *it;
        const auto found = needed.find(node);
        if (found == needed.end() || found->second.isEmpty() || node->prepares())
            continue;
        const PixelRect need = found->second;
        margin = std::max(margin, need.height - tile.height);
        for (std::size_t i = 0; i < node->inputs().size(); ++i) {
            const ImageNode* in = node->inputs()[i].get();
            const PixelRect r = node->inputRoi(i, need).intersected(in->bounds());
            if (r.isEmpty())
                continue;
            PixelRect& n = needed[in];
            n = n.isEmpty() ? r : n.united(r);
        }
    }
    return margin >= kTallTileMargin ? kTallTileHeight : kTileHeight;
}

void RenderJob::forTiles(
    const PixelRect& rect, const std::function<void(const PixelRect&)>& fn, int tileHeight, int tileWidth)
{
    if (rect.isEmpty())
        return;
    const int w = tileWidth > 0 ? tileWidth : kTileWidth;
    const int cols = (rect.width + w - 1) / w;
    const int rows = (rect.height + tileHeight - 1) / tileHeight;
    pool_.parallelFor(cols * rows, [&](int i) {
        const int cx = i % cols, cy = i / cols;
        const int x0 = rect.x + cx * w, y0 = rect.y + cy * tileHeight;
        fn({x0, y0, std::min(w, rect.maxX() - x0), std::min(tileHeight, rect.maxY() - y0)});
    });
}

void RenderJob::evaluateRegion(const ImageNode& node, const TileView& dest)
{
    forTiles(
        dest.rect,
        [&](const PixelRect& tile) {
            TileContext ctx(*this);
            ctx.evaluateInto(node, dest.sub(tile));
        },
        tileHeightFor(node, dest.rect));
}

void RenderJob::evaluateTiles(
    const ImageNode& node, const PixelRect& rect, const std::function<void(const TileView&)>& fn)
{
    forTiles(
        rect,
        [&](const PixelRect& tile) {
            TileContext ctx(*this);
            fn(ctx.input(node, tile));
        },
        tileHeightFor(node, rect));
}

void RenderJob::parallelFor(int count, const std::function<void(int)>& fn)
{
    pool_.parallelFor(count, fn);
}

std::optional<TileView> RenderJob::held(const ImageNode& node, const PixelRect& r)
{
    TileContext ctx(*this);
    return node.held(ctx, r);
}

void RenderJob::renderApart(
    const ImageNode& root, const PixelRect& rect, const std::function<void(const TileView&)>& fn)
{
    RenderJob apart(pool_, buffers_);
    apart.run(root, rect, fn);
}

std::shared_ptr<float> RenderJob::buffer(std::size_t floats)
{
    return buffers_.acquire(floats);
}

} // namespace tx
