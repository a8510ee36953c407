/*
 * Lends out float buffers as shared pointers whose deleter puts them back among the kept ones, so
 * the end of the last handle is what returns a buffer. Acquiring takes a kept buffer of fitting
 * size before allocating; giving back, trimming and marking frames decide which kept ones are
 * freed. The byte counters and the size-ordered map change together under one mutex, while freeing
 * waits until it is released.
 */
#include "platform/image/float_buffer_pool.h"

#include "platform/image/region_limit.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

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
    // Only kept buffers are freed here. The deleter of a handle holds a bare pointer to its pool,
    // so the pool must outlive its handles.
    for (auto& [size, k] : free_)
        std::free(k.p);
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
    // Rounds up to whole steps, with one step as the least: 16385 floats become 2 steps, 32768
    // floats, and 0 becomes 16384. Whole steps also keep the byte count a multiple of the 64-byte
    // alignment.
    const std::size_t size = std::max((floats + kStepFloats - 1) / kStepFloats, std::size_t(1)) * kStepFloats;
    {
        std::lock_guard lock(mutex_);
        // Reuse a kept buffer of this size or up to twice as big.
        auto it = free_.lower_bound(size);
        if (it != free_.end() && it->first <= size * 2) {
            float* p = it->second.p;
            // The real size, not the one asked for, goes on to the deleter, so the counters and
            // the map key stay true when the buffer returns.
            const std::size_t got = it->first;
            kept_ -= got * sizeof(float);
            free_.erase(it);
            return handOut(p, got);
        }
    }
    // Allocated without the lock, so other threads can use the pool meanwhile.
    float* p = allocateFloats(size);
    std::lock_guard lock(mutex_);
    return handOut(p, size);
}

// With `mutex_` held.
std::shared_ptr<float> FloatBufferPool::handOut(float* p, std::size_t floats)
{
    out_ += floats * sizeof(float);
    mostOut_ = std::max(mostOut_, out_);
    peakOut_ = std::max(peakOut_, out_);
    try {
        return std::shared_ptr<float>(p, [this, floats](float* q) { give(q, floats); });
    } catch (...) {
        out_ -= floats * sizeof(float);
        std::free(p);
        throw;
    }
}

void FloatBufferPool::give(float* p, std::size_t floats)
{
    const std::size_t bytes = floats * sizeof(float);
    std::vector<float*> drop;
    {
        std::lock_guard lock(mutex_);
        out_ -= bytes;
        const std::size_t cap = std::min(keepBytes_, mostOut_);
        // A buffer above the cap by itself is not kept. This also makes the loop below end: with
        // nothing kept, a buffer within the cap fits.
        if (bytes > cap) {
            drop.push_back(p);
        } else {
            // The buffers returned longest ago go first.
            while (kept_ + bytes > cap) {
                auto oldest = free_.begin();
                for (auto it = free_.begin(); it != free_.end(); ++it)
                    if (it->second.returned < oldest->second.returned)
                        oldest = it;
                kept_ -= oldest->first * sizeof(float);
                drop.push_back(oldest->second.p);
                free_.erase(oldest);
            }
            kept_ += bytes;
            free_.emplace(floats, Kept {p, returns_++, frames_});
        }
    }
    for (float* q : drop)
        std::free(q);
}

void FloatBufferPool::trim()
{
    std::multimap<std::size_t, Kept> drop;
    {
        std::lock_guard lock(mutex_);
        drop.swap(free_);
        kept_ = 0;
        // Restarts from what is still out, since those buffers have yet to come back.
        mostOut_ = out_;
        peakOut_ = out_;
    }
    for (auto& [size, k] : drop)
        std::free(k.p);
}

void FloatBufferPool::frameDone(int frames)
{
    std::vector<float*> drop;
    {
        std::lock_guard lock(mutex_);
        ++frames_;
        const std::uint64_t window = std::uint64_t(std::max(frames, 1));
        for (auto it = free_.begin(); it != free_.end();) {
            // With a window of 2, a buffer returned at mark 5 stays through mark 7 and goes at
            // mark 8.
            if (frames_ - it->second.frame > window) {
                kept_ -= it->first * sizeof(float);
                drop.push_back(it->second.p);
                it = free_.erase(it);
            } else {
                ++it;
            }
        }
        // The cap follows what the sequence still uses, so the dropped buffers' room goes too.
        if (!drop.empty())
            mostOut_ = out_ + kept_;
    }
    for (float* q : drop)
        std::free(q);
}

std::size_t FloatBufferPool::handedOutBytes() const
{
    std::lock_guard lock(mutex_);
    return out_;
}

std::size_t FloatBufferPool::peakHandedOutBytes() const
{
    std::lock_guard lock(mutex_);
    return peakOut_;
}

std::size_t FloatBufferPool::keptBytes() const
{
    std::lock_guard lock(mutex_);
    return kept_;
}

} // namespace tx
