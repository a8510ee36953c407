#include "platform/image/float_buffer_pool.h"

#include "platform/image/region_limit.h"

#include <cstdlib>
#include <new>

namespace tx {

namespace {
// Sizes are rounded up to 64 KiB steps so that buffers of nearly equal regions are shared.
constexpr std::size_t kStepFloats = 16384;

float* allocateFloats(std::size_t floats)
{
    void* p = std::aligned_alloc(64, floats * sizeof(float));
    if (!p)
        throw std::bad_alloc();
    return static_cast<float*>(p);
}
} // namespace

FloatBufferPool::FloatBufferPool(std::size_t keepBytes)
    : keepBytes_(keepBytes)
{
}

FloatBufferPool::~FloatBufferPool()
{
    for (auto& [size, p] : free_)
        std::free(p);
}

FloatBufferPool& FloatBufferPool::shared()
{
    // Leaked on purpose: buffers handed out may be returned during static destruction.
    static FloatBufferPool* pool = new FloatBufferPool(std::size_t(512) << 20);
    return *pool;
}

std::shared_ptr<float> FloatBufferPool::acquire(std::size_t floats)
{
    if (floats / 4 > std::size_t(kMaxRegionPixels))
        throw RegionTooLarge();
    const std::size_t size = (floats + kStepFloats - 1) / kStepFloats * kStepFloats;
    float* p = nullptr;
    {
        std::lock_guard lock(mutex_);
        // Reuse a kept buffer of this size or up to twice as big.
        auto it = free_.lower_bound(size);
        if (it != free_.end() && it->first <= size * 2) {
            p = it->second;
            kept_ -= it->first * sizeof(float);
            const std::size_t got = it->first;
            free_.erase(it);
            return std::shared_ptr<float>(p, [this, got](float* q) { give(q, got); });
        }
    }
    p = allocateFloats(size ? size : kStepFloats);
    return std::shared_ptr<float>(p, [this, size](float* q) { give(q, size ? size : kStepFloats); });
}

void FloatBufferPool::give(float* p, std::size_t floats)
{
    std::lock_guard lock(mutex_);
    if (kept_ + floats * sizeof(float) > keepBytes_) {
        std::free(p);
        return;
    }
    kept_ += floats * sizeof(float);
    free_.emplace(floats, p);
}

void FloatBufferPool::trim()
{
    std::multimap<std::size_t, float*> drop;
    {
        std::lock_guard lock(mutex_);
        drop.swap(free_);
        kept_ = 0;
    }
    for (auto& [size, p] : drop)
        std::free(p);
}

std::size_t FloatBufferPool::keptBytes() const
{
    std::lock_guard lock(mutex_);
    return kept_;
}

} // namespace tx
