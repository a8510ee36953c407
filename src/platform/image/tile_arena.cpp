/*
 * Hands out floats by advancing a used count through a list of blocks, opening a new block only
 * when none from current_ onward has room. Resetting rewinds the counts but keeps the memory for
 * the next tile. Arenas enter themselves in one registry, through which the static calls reach
 * those of other threads, locking the registry first and then each arena.
 */
#include "platform/image/tile_arena.h"

#include "platform/image/region_limit.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace tx {

namespace {
constexpr std::size_t kBlockFloats = std::size_t(1) << 20; // 4 MiB

void freeFloats(float* p)
{
    std::free(p);
}

struct Registry {
    std::mutex mutex;
    std::vector<TileArena*> arenas;
};
Registry& registry()
{
    static Registry* r = new Registry(); // arenas of threads ending at exit still deregister
    return *r;
}
} // namespace

TileArena::TileArena()
{
    std::lock_guard lock(registry().mutex);
    registry().arenas.push_back(this);
}

TileArena::~TileArena()
{
    std::lock_guard lock(registry().mutex);
    auto& a = registry().arenas;
    a.erase(std::remove(a.begin(), a.end(), this), a.end());
}

void TileArena::trimAll()
{
    std::lock_guard lock(registry().mutex);
    for (TileArena* arena : registry().arenas) {
        std::lock_guard own(arena->mutex_);
        // A nonzero count means pointers into the blocks may still be live, and clearing would
        // leave them dangling.
        const bool inUse = std::any_of(
            arena->blocks_.begin(), arena->blocks_.end(), [](const Block& b) { return b.used > 0; });
        if (!inUse) {
            arena->blocks_.clear();
            arena->current_ = 0;
        }
    }
}

std::size_t TileArena::heldBytes()
{
    std::lock_guard lock(registry().mutex);
    std::size_t n = 0;
    for (TileArena* arena : registry().arenas) {
        std::lock_guard own(arena->mutex_);
        for (const Block& b : arena->blocks_)
            n += b.size * sizeof(float);
    }
    return n;
}

TileArena& TileArena::local()
{
    thread_local TileArena arena;
    return arena;
}

float* TileArena::allocate(std::size_t floats)
{
    if (floats / 4 > std::size_t(kMaxRegionPixels))
        throw RegionTooLarge();
    std::lock_guard lock(mutex_);
    // Sixteen floats are 64 bytes: a request for 20 takes 32.
    floats = (floats + 15) / 16 * 16; // keeps every allocation 64-byte aligned
    while (current_ < blocks_.size()) {
        Block& b = blocks_[current_];
        if (b.size - b.used >= floats) {
            float* p = b.data.get() + b.used;
            b.used += floats;
            return p;
        }
        // The room left in this block goes unused until reset, since current_ moves only forward
        // in between.
        ++current_;
    }
    Block b;
    // A larger request gets a block of its own rounded size, still the multiple of 64 bytes that
    // aligned_alloc asks for.
    b.size = std::max(floats, kBlockFloats);
    void* p = std::aligned_alloc(64, b.size * sizeof(float));
    if (!p)
        throw std::bad_alloc();
    b.data = std::unique_ptr<float[], void (*)(float*)>(static_cast<float*>(p), freeFloats);
    b.used = floats;
    blocks_.push_back(std::move(b));
    current_ = blocks_.size() - 1;
    return blocks_.back().data.get();
}

void TileArena::reset()
{
    std::lock_guard lock(mutex_);
    for (auto& b : blocks_)
        b.used = 0;
    current_ = 0;
}

} // namespace tx
