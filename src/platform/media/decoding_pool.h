// The threads that decode media ahead of its consumers: one bounded pool for the whole process,
// sized from the cores this process may run on, shared by every video track's read-ahead and
// every audio lane. Opening a track or rebuilding a composition starts no thread.
//
// A client is a piece of read-ahead that advances in small steps. Workers run a client's step()
// when its wantsWork() says so, never two steps of one client at once, taking urgent clients
// first and otherwise clients in turn, so that one busy track cannot starve the others. wake() tells the
// workers that some client may have work now; it neither locks nor allocates, so the audio render thread may
// call it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace tx {

class DecodingPool {
public:
    class Client {
    public:
        virtual ~Client() = default;
        // Cheap and non-blocking; called by the workers, with the pool's lock held.
        virtual bool wantsWork() = 0;
        // One bounded step of decoding, on a worker thread.
        virtual void step() = 0;
        // Clients that feed a real-time consumer (sound being played) go before read-ahead that
        // merely has room; their steps are short.
        virtual bool isUrgent() const { return false; }
    };

    explicit DecodingPool(int threads);
    ~DecodingPool();
    DecodingPool(const DecodingPool&) = delete;
    DecodingPool& operator=(const DecodingPool&) = delete;

    // The process's pool: usableProcessors() workers, at least 2.
    static DecodingPool& shared();
    // FFmpeg threads of each decoder: one on two cores, where the pool's workers already use
    // both, half the cores up to 4 on larger machines, so that one heavy stream (4K HEVC) still
    // plays in real time. Pictures larger than HD take at least two wherever two cores are
    // usable: one such stream is then not held to a single core while the compositor or the
    // encoder runs beside it.
    static int threadsPerDecoder(std::int64_t framePixels = 0);

    int threadCount() const { return int(workers_.size()); }

    void add(Client* client);
    // Returns once the client's step is not running and will not run again.
    void remove(Client* client);
    void wake();

private:
    void work();
    // Under mutex_: the next client (in turn) that wants work and is not running, or null.
    Client* pick();

    struct Entry {
        Client* client;
        bool running;
    };
    std::mutex mutex_;
    std::condition_variable idle_; // a step finished (remove() waits for it)
    std::vector<Entry> clients_;
    std::size_t nextIndex_ = 0;
    std::atomic<std::uint32_t> epoch_ {0}; // raised by wake(); idle workers wait on it
    std::atomic<bool> stop_ {false};
    std::vector<std::thread> workers_;
};

} // namespace tx
