/*
 * Runs the clients' decoding steps on a fixed set of threads. Each worker picks a client under
 * mutex_, marks it running, then calls step() with the mutex released, so other workers can pick
 * meanwhile. The running flag keeps a client off two workers at once and is what remove() waits
 * on. Workers that find nothing to do sleep on epoch_, which add(), wake() and the destructor
 * raise.
 */
#include "platform/media/decoding_pool.h"

#include "platform/media/picture_sizes.h"
#include "platform/sys/processors.h"

#include <algorithm>

namespace tx {

DecodingPool::DecodingPool(int threads)
{
    const int n = std::max(1, threads);
    workers_.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        workers_.emplace_back([this] { work(); });
}

DecodingPool::~DecodingPool()
{
    stop_.store(true);
    // Raised after stop_ is set, so a worker that missed the flag finds the epoch changed and does
    // not stay asleep.
    epoch_.fetch_add(1, std::memory_order_release);
    epoch_.notify_all();
    for (auto& w : workers_)
        w.join();
}

DecodingPool& DecodingPool::shared()
{
    // Never destroyed: clients may still be removed while other statics are torn down at exit.
    static DecodingPool* pool = new DecodingPool(std::max(2, usableProcessors()));
    return *pool;
}

int DecodingPool::threadsPerDecoder(std::int64_t framePixels)
{
    // With 4 usable processors this gives n 2, large 2 and uhd 4; with 2 it gives 1, 2 and 2.
    static const int n = std::clamp(usableProcessors() / 2, 1, 4);
    static const int large = std::max(n, std::min(2, usableProcessors()));
    // From 4K up one stream is a playback's bottleneck: up to four, one per core.
    static const int uhd = std::max(large, std::min(4, usableProcessors()));
    constexpr std::int64_t kHD = 1920 * 1088;
    if (framePixels >= kUHDPixels)
        return uhd;
    return framePixels > kHD ? large : n;
}

void DecodingPool::add(Client* client)
{
    {
        std::lock_guard lock(mutex_);
        clients_.push_back({client, false});
    }
    wake();
}

void DecodingPool::remove(Client* client)
{
    std::unique_lock lock(mutex_);
    auto find = [&] {
        return std::find_if(
            clients_.begin(), clients_.end(), [&](const Entry& e) { return e.client == client; });
    };
    // A client must not remove itself from its own step(): running is cleared only after step()
    // returns, so the wait would never end.
    idle_.wait(lock, [&] {
        auto it = find();
        return it == clients_.end() || !it->running;
    });
    auto it = find();
    if (it == clients_.end())
        return;
    const auto index = std::size_t(it - clients_.begin());
    clients_.erase(it);
    // Keeps the turn: with nextIndex_ at 3, removing entry 1 moves the next client to 2.
    if (nextIndex_ > index)
        --nextIndex_;
}

void DecodingPool::wake()
{
    epoch_.fetch_add(1, std::memory_order_release);
    epoch_.notify_all();
}

DecodingPool::Client* DecodingPool::pick()
{
    const std::size_t n = clients_.size();
    for (const bool urgentPass : {true, false})
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = (nextIndex_ + k) % n;
            Entry& e = clients_[i];
            if (e.running || (urgentPass && !e.client->isUrgent()) || !e.client->wantsWork())
                continue;
            e.running = true;
            nextIndex_ = (i + 1) % n;
            return e.client;
        }
    return nullptr;
}

void DecodingPool::work()
{
    for (;;) {
        const std::uint32_t seen = epoch_.load(std::memory_order_acquire);
        if (stop_.load())
            return;
        Client* client = nullptr;
        {
            std::lock_guard lock(mutex_);
            client = pick();
        }
        if (!client) {
            // A wake() after `seen` was read returns at once, so no request is missed.
            epoch_.wait(seen, std::memory_order_acquire);
            continue;
        }
        client->step();
        {
            std::lock_guard lock(mutex_);
            // Looked up again by pointer, since entries may have moved during the step.
            for (auto& e : clients_)
                if (e.client == client)
                    e.running = false;
        }
        idle_.notify_all();
    }
}

} // namespace tx
