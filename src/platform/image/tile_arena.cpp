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
} // namespace

TileArena& TileArena::local()
{
    thread_local TileArena arena;
    return arena;
}

float* TileArena::allocate(std::size_t floats)
{
    if (floats / 4 > std::size_t(kMaxRegionPixels))
        throw RegionTooLarge();
    floats = (floats + 15) / 16 * 16; // keeps every allocation 64-byte aligned
    while (current_ < blocks_.size()) {
        Block& b = blocks_[current_];
        if (b.size - b.used >= floats) {
            float* p = b.data.get() + b.used;
            b.used += floats;
            return p;
        }
        ++current_;
    }
    Block b;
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
    for (auto& b : blocks_)
        b.used = 0;
    current_ = 0;
}

} // namespace tx
