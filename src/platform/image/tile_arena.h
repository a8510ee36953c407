// Scratch memory for one tile's evaluation on one thread: a bump allocator whose blocks are kept
// from tile to tile, so evaluating a frame allocates nothing once the thread is warm.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace tx {

class TileArena {
public:
    // The calling thread's arena.
    static TileArena& local();

    // 64-byte aligned, uninitialised; valid until reset(). Throws RegionTooLarge beyond
    // kMaxRegionPixels pixels of RGBA, std::bad_alloc when memory runs out.
    float* allocate(std::size_t floats);
    void reset();

    // Frees the blocks of every thread's arena that is between tiles (an arena in use keeps
    // its blocks). Any thread.
    static void trimAll();
    // Bytes held by all arenas.
    static std::size_t heldBytes();

    TileArena();
    ~TileArena();
    TileArena(const TileArena&) = delete;
    TileArena& operator=(const TileArena&) = delete;

private:
    struct Block {
        std::unique_ptr<float[], void (*)(float*)> data {nullptr, nullptr};
        std::size_t size = 0;
        std::size_t used = 0;
    };
    std::mutex mutex_; // uncontended but for trimAll()
    std::vector<Block> blocks_;
    std::size_t current_ = 0;
};

} // namespace tx
