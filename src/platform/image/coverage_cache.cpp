/*
 * Shares one buffer of green values per key between renders. Store guards a table of slots with a
 * mutex; the first render to miss a key computes the mask outside the lock, while others asking
 * for that key wait on the slot's shared future. KeptCoverageNode::prepare acquires the mask over
 * the node's whole bounds, and green and evaluate then read it, evaluate falling back to a
 * look-up, the direct fill or the recipe. Finished masks leave by recency when a limit is passed,
 * or when frameDrawn finds them idle; shared pointers keep a buffer alive for whoever still reads
 * it.
 */
#include "platform/image/coverage_cache.h"

#include "platform/image/float_buffer_pool.h"
#include "platform/image/kept_coverage_node.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tx {

struct CoverageCache::Store {
    // One kept mask: the green values over rect, rect.width apart.
    struct Entry {
        PixelRect rect;
        std::shared_ptr<FloatBufferPool> pool; // outlives `green`, which returns to it
        std::shared_ptr<float> green;
        std::size_t bytes = 0;
    };
    using EntryPtr = std::shared_ptr<const Entry>;
    using Fill = std::function<void(float* green, const PixelRect& rect)>;

    explicit Store(Limits l)
        : limits(l)
        , pool(std::make_shared<FloatBufferPool>(l.bytes))
    {
    }

    // The mask kept under key when it covers rect; else computed by fill, kept, and handed out. A
    // render that finds the mask being computed for another frame waits for it.
    EntryPtr acquire(
        const std::string& key, const std::string& owner, const PixelRect& rect, const Fill& fill);
    // The mask kept under key when it is ready and covers rect; never computes.
    EntryPtr find(const std::string& key, const PixelRect& rect);
    void clear();
    void frameDrawn();

    const Limits limits;
    const std::shared_ptr<FloatBufferPool> pool;
    // Atomic because make runs without the mutex.
    std::atomic<std::uint64_t> computed {0};

    // A slot enters the table before its mask exists. Until done is set it counts towards neither
    // bytes nor done, and evict, clear and frameDrawn pass over it.
    struct Slot {
        std::shared_future<EntryPtr> ready;
        std::string owner;
        std::uint64_t id = 0; // tells a slot from a later one under the same key
        // A reading of clock, which orders the slots for eviction; lastFrame is a reading of
        // frames and serves only the idle test.
        std::uint64_t lastUse = 0;
        std::uint64_t lastFrame = 0; // frames drawn when it was last asked for
        std::size_t bytes = 0;
        bool done = false;
    };
    mutable std::mutex mutex;
    std::unordered_map<std::string, Slot> table; // guarded by mutex, as are the counts below
    std::size_t bytes = 0;
    int done = 0;
    std::uint64_t clock = 0;
    std::uint64_t frames = 0;
    std::uint64_t nextId = 0;

private:
    EntryPtr make(const PixelRect& rect, const Fill& fill);
    // With mutex held: drops the kept masks used longest ago among those `keep` allows while
    // `over` holds.
    template <class Keep, class Over> void evict(const Keep& keep, const Over& over);
    void erase(std::unordered_map<std::string, Slot>::iterator it); // with mutex held
};

// Called without the mutex, so a slow fill holds up no other key. An exception from fill goes to
// the caller before anything is counted.
CoverageCache::Store::EntryPtr CoverageCache::Store::make(const PixelRect& rect, const Fill& fill)
{
    auto e = std::make_shared<Entry>();
    e->rect = rect;
    e->pool = pool;
    e->green = pool->acquire(std::size_t(rect.area()));
    e->bytes = std::size_t(rect.area()) * sizeof(float);
    fill(e->green.get(), rect);
    computed.fetch_add(1, std::memory_order_relaxed);
    return e;
}

// Only a finished slot has added to the counts, so only that kind is subtracted.
void CoverageCache::Store::erase(std::unordered_map<std::string, Slot>::iterator it)
{
    if (it->second.done) {
        bytes -= it->second.bytes;
        --done;
    }
    table.erase(it);
}

// Rescans the table for each mask dropped, testing `over` again every time. It gives up when no
// finished slot passes `keep`, even if `over` still holds; otherwise the loop would have nothing
// to erase and no end.
template <class Keep, class Over> void CoverageCache::Store::evict(const Keep& keep, const Over& over)
{
    while (over()) {
        auto oldest = table.end();
        for (auto it = table.begin(); it != table.end(); ++it)
            if (it->second.done && keep(it->second)
                && (oldest == table.end() || it->second.lastUse < oldest->second.lastUse))
                oldest = it;
        if (oldest == table.end())
            return;
        erase(oldest);
    }
}

CoverageCache::Store::EntryPtr CoverageCache::Store::acquire(
    const std::string& key, const std::string& owner, const PixelRect& rect, const Fill& fill)
{
    std::optional<std::promise<EntryPtr>> promise; // made on a miss only: a hit allocates nothing
    std::shared_future<EntryPtr> other;
    std::uint64_t id = 0;
    {
        std::lock_guard guard(mutex);
        if (const auto it = table.find(key); it != table.end()) {
            it->second.lastUse = ++clock;
            it->second.lastFrame = frames;
            other = it->second.ready;
        } else {
            // The slot goes in under the same lock as the failed look-up, so two renders missing
            // one key cannot both set out to compute it.
            promise.emplace();
            id = ++nextId;
            table.emplace(key, Slot {promise->get_future().share(), owner, id, ++clock, frames, 0, false});
        }
    }
    // Waited for with the mutex released: the computing thread needs it to record its result, and
    // would never get there if a waiter held it.
    if (other.valid()) {
        const EntryPtr e = other.get(); // rethrows what stopped the other frame's render
        if (e->rect.contains(rect))
            return e;
        return make(rect, fill); // a region the kept mask does not cover: for this render alone
    }
    try {
        const EntryPtr e = make(rect, fill);
        {
            std::lock_guard guard(mutex);
            if (const auto it = table.find(key); it != table.end() && it->second.id == id) {
                // Marking the slot done and adding its bytes happen under one lock, so the counts
                // match the finished slots. The fresh lastUse makes this mask the newest, hence
                // the last that evict would pick.
                it->second.done = true;
                it->second.bytes = e->bytes;
                it->second.lastUse = ++clock;
                bytes += e->bytes;
                ++done;
                if (!owner.empty()) {
                    const auto mine = [&](const Slot& slot) { return slot.owner == owner; };
                    // Applies the owner's limit before the shared ones. With perOwner 4, a fifth
                    // finished mask makes n 5, the owner's least recently used one goes, n is 4
                    // and the loop ends.
                    evict(mine, [&] {
                        int n = 0;
                        for (const auto& [k, slot] : table)
                            n += slot.done && mine(slot);
                        return n > limits.perOwner;
                    });
                }
                // A mask larger than limits.bytes pushes out every other finished one and then
                // itself; this render still gets it through e.
                evict([](const Slot&) { return true; },
                    [&] { return bytes > limits.bytes || done > limits.entries; });
            }
        }
        // Waiters hold the future's shared state, so they receive the mask even if its slot has
        // just been evicted.
        promise->set_value(e);
        return e;
    } catch (...) {
        {
            // The failed slot goes before the exception is handed on, so a later request starts
            // afresh, while renders already waiting get the failure. It was never counted, so it
            // is erased directly.
            std::lock_guard guard(mutex);
            if (const auto it = table.find(key); it != table.end() && it->second.id == id)
                table.erase(it);
        }
        promise->set_exception(std::current_exception());
        throw;
    }
}

CoverageCache::Store::EntryPtr CoverageCache::Store::find(const std::string& key, const PixelRect& rect)
{
    std::lock_guard guard(mutex);
    const auto it = table.find(key);
    if (it == table.end() || !it->second.done)
        return nullptr;
    const EntryPtr e = it->second.ready.get(); // ready: returns at once
    // Leaves lastUse and lastFrame as they were; acquire is what renews them.
    return e->rect.contains(rect) ? e : nullptr;
}

void CoverageCache::Store::frameDrawn()
{
    std::lock_guard guard(mutex);
    ++frames;
    for (auto it = table.begin(); it != table.end();) {
        // With idleFrames 300, a mask last asked for at frame 10 stays when frames reaches 310
        // (300 is not above 300) and goes at 311.
        const bool idle = it->second.done && frames - it->second.lastFrame > std::uint64_t(limits.idleFrames);
        // The iterator moves on before its element is erased, since erasing invalidates it.
        if (idle)
            erase(it++);
        else
            ++it;
    }
}

void CoverageCache::Store::clear()
{
    std::lock_guard guard(mutex);
    for (auto it = table.begin(); it != table.end();)
        it = it->second.done ? table.erase(it) : std::next(it); // masks being computed finish as usual
    // Both counts cover finished slots alone, and those are all gone; a mask still being computed
    // adds itself when it finishes.
    bytes = 0;
    done = 0;
}

// Hands ImageNode an empty input list: the coverage is held in coverage_ and rendered only when
// prepare or evaluate has to.
KeptCoverageNode::KeptCoverageNode(std::shared_ptr<CoverageCache::Store> store, Image coverage,
    std::string key, const ImageRect& region, std::string owner, CoverageCache::DirectFill fill)
    : ImageNode(coverage.extent().intersected(region), {})
    , store_(std::move(store))
    , coverage_(std::move(coverage))
    , key_(std::move(key))
    , owner_(std::move(owner))
    , fill_(std::move(fill))
{
}

// The entry is returned as an untyped pointer, which green casts back to Entry, so the two must
// agree on the type.
std::shared_ptr<const void> KeptCoverageNode::prepare(RegionEvaluator& re, const PixelRect&) const
{
    // The whole of the node's bounds, whatever this render needs: the next frame may need more.
    return store_->acquire(key_, owner_, bounds(), [&](float* green, const PixelRect& rect) {
        if (fill_)
            return fill_(
                green, rect, [&re](int n, const std::function<void(int)>& body) { re.parallelFor(n, body); });
        // The picture arrives in tiles, each copied to its own place in the buffer. With rect at
        // (10, 20) and 100 wide, a tile starting at x = 14 writes its row y = 22 from offset 2 ·
        // 100 + 4 = 204.
        re.renderApart(*coverage_.node(), rect, [&](const TileView& t) {
            for (int y = t.rect.y; y < t.rect.maxY(); ++y) {
                const float* s = t.row(y) + 1;
                float* o = green + std::ptrdiff_t(y - rect.y) * rect.width + (t.rect.x - rect.x);
                for (int i = 0; i < t.rect.width; ++i)
                    o[i] = s[4 * i];
            }
        });
    });
}

// Gives nothing when no mask was prepared or it does not cover r, leaving the caller to read the
// node as an ordinary picture.
std::optional<CoverageView> KeptCoverageNode::green(EvalContext& ctx, const PixelRect& r) const
{
    const auto* e = static_cast<const CoverageCache::Store::Entry*>(ctx.prepared(*this));
    if (!e || !e->rect.contains(r))
        return std::nullopt;
    return CoverageView {e->green.get(), e->rect.width, e->rect};
}

// For callers with no evaluation context. The view is a bare pointer, so `hold` must be kept as
// long as it is read: the cache may drop the mask meanwhile.
std::optional<CoverageView> KeptCoverageNode::green(
    const PixelRect& r, std::shared_ptr<const void>& hold) const
{
    const CoverageCache::Store::EntryPtr e = r.isEmpty() ? nullptr : store_->find(key_, r);
    if (!e)
        return std::nullopt;
    hold = e;
    return CoverageView {e->green.get(), e->rect.width, e->rect};
}

void KeptCoverageNode::evaluate(EvalContext& ctx, const TileView& out) const
{
    std::optional<CoverageView> g = green(ctx, out.rect);
    // Declared out here so that a mask found in the table stays alive through the copy at the end.
    CoverageCache::Store::EntryPtr found;
    if (!g && (found = store_->find(key_, out.rect)))
        g = CoverageView {found->green.get(), found->rect.width, found->rect};
    // Keeps its memory between calls on one thread; the next call overwrites it, so the view into
    // it serves this call only.
    thread_local std::vector<float> computed;
    if (!g && fill_) {
        // Asked for pixels no user planned: computed for them alone, on this thread.
        computed.resize(std::size_t(out.rect.area()));
        fill_(computed.data(), out.rect, [](int n, const std::function<void(int)>& body) {
            for (int i = 0; i < n; ++i)
                body(i);
        });
        g = CoverageView {computed.data(), out.rect.width, out.rect};
    }
    if (!g) {
        // Asked for pixels no user planned: the recipe in place, as any unplanned step gives it.
        ctx.evaluateInto(*coverage_.node(), out);
        return;
    }
    for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
        const float* s = g->at(out.rect.x, y);
        float* o = out.row(y);
        // A green value of 0.25 becomes (0.25, 0.25, 0.25, 0.25), so a reader taking the second
        // float of each pixel gets the mask back.
        for (int i = 0; i < out.rect.width; ++i)
            o[4 * i] = o[4 * i + 1] = o[4 * i + 2] = o[4 * i + 3] = s[i];
    }
}

CoverageCache::CoverageCache()
    : CoverageCache(Limits {})
{
}

// Nodes made by kept share the store, so pictures already handed out go on working after the cache
// object is gone.
CoverageCache::CoverageCache(Limits limits)
    : store_(std::make_shared<Store>(limits))
{
}

CoverageCache::~CoverageCache() = default;

Image CoverageCache::kept(const Image& coverage, std::string key, const ImageRect& region, std::string owner)
{
    if (coverage.isNull() || region.isEmpty() || region.isInfinite())
        return coverage;
    // No pixel to keep: a cropped picture does, with no node or table entry for an empty buffer.
    if (PixelRect::covering(coverage.extent().intersected(region)).isEmpty())
        return coverage.cropped(region);
    return Image(
        std::make_shared<KeptCoverageNode>(store_, coverage, std::move(key), region, std::move(owner)));
}

Image CoverageCache::kept(
    const Image& coverage, std::string key, const ImageRect& region, std::string owner, DirectFill fill)
{
    // An empty fill could not be called, so the mask is rendered from its recipe.
    if (!fill)
        return kept(coverage, std::move(key), region, std::move(owner));
    if (coverage.isNull() || region.isEmpty() || region.isInfinite())
        return coverage;
    if (PixelRect::covering(coverage.extent().intersected(region)).isEmpty())
        return coverage.cropped(region);
    return Image(std::make_shared<KeptCoverageNode>(
        store_, coverage, std::move(key), region, std::move(owner), std::move(fill)));
}

// Masks still being computed are not included.
std::size_t CoverageCache::entryCount() const
{
    std::lock_guard guard(store_->mutex);
    return std::size_t(store_->done);
}

std::size_t CoverageCache::keptBytes() const
{
    std::lock_guard guard(store_->mutex);
    return store_->bytes;
}

// Includes masks computed for one render because the kept one did not cover its region, but not
// pixels evaluate works out in place.
std::uint64_t CoverageCache::computeCount() const
{
    return store_->computed.load(std::memory_order_relaxed);
}

void CoverageCache::clear()
{
    store_->clear();
}

void CoverageCache::frameDrawn()
{
    store_->frameDrawn();
}

void appendKey(std::string& key, double value)
{
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    key.append(bytes, sizeof value);
}

} // namespace tx
