// Recycles the large float buffers of a render (materialised intermediates such as a blur's input)
// so that drawing frame after frame at one size allocates nothing once warm. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace tx {

class FloatBufferPool {
public:
    // Buffers kept for reuse are capped at this many bytes in all, and at the most that was out
    // at once since the last trim: renders of one size keep what one round of them uses, and
    // buffers of sizes no longer asked for make way for the latest ones.
    explicit FloatBufferPool(std::size_t keepBytes);
    ~FloatBufferPool();

    static FloatBufferPool& shared();

    // At least `floats` floats, 64-byte aligned, uninitialised; back to the pool when the last
    // handle dies. Throws RegionTooLarge beyond kMaxRegionPixels pixels of RGBA, std::bad_alloc
    // when memory runs out.
    std::shared_ptr<float> acquire(std::size_t floats);
    std::size_t keptBytes() const;
    // Bytes of the buffers handed out and not returned yet.
    std::size_t handedOutBytes() const;
    // The most bytes handed out at once since the pool was made or last trimmed.
    std::size_t peakHandedOutBytes() const;
    // Frees every kept buffer (those handed out come back as usual).
    void trim();
    // Marks the end of one frame of a sequence drawn frame after frame (an export): a kept buffer
    // not handed out again within the last `frames` such marks is freed. Buffers every frame uses
    // stay; those a passing part used (a title's shadow, a dissolve's second source) go soon after
    // that part ends instead of lasting the sequence beside what later frames need.
    void frameDone(int frames);

private:
    struct Kept {
        float* p;
        std::uint64_t returned; // order of return, oldest first out
        std::uint64_t frame; // frameDone marks before its return
    };
    std::shared_ptr<float> handOut(float* p, std::size_t floats);
    void give(float* p, std::size_t floats);

    mutable std::mutex mutex_;
    std::multimap<std::size_t, Kept> free_; // by size in floats
    std::size_t kept_ = 0;
    std::size_t out_ = 0; // bytes handed out now
    std::size_t mostOut_ = 0; // the most handed out at once since the last trim, lowered by frameDone
    std::size_t peakOut_ = 0; // the most handed out at once since the last trim
    std::uint64_t returns_ = 0;
    std::uint64_t frames_ = 0; // frameDone marks so far
    std::size_t keepBytes_;
};

} // namespace tx
