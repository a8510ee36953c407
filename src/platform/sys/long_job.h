// A job of minutes, or a service thread that lives as long as its owner, on a thread of its own:
// started and joined by its owner, so it never holds a slot of the background pool.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace tx {

// A job of minutes on a thread of its own, owned by whoever starts it. Destruction raises the
// stop flag and joins.
class LongJob {
public:
    using Work = std::function<void(const std::atomic<bool>& stop)>;

    LongJob() = default;
    ~LongJob();
    LongJob(const LongJob&) = delete;
    LongJob& operator=(const LongJob&) = delete;

    // Starts work, which should return soon after stop turns true, on a thread named threadName
    // (at most 15 bytes, as the system shows it; none when null). A job still running is stopped
    // and joined first.
    void start(Work work, const char* threadName = nullptr);
    void requestStop() { stop_.store(true); }
    bool stopRequested() const { return stop_.load(); }
    // Waits for the job to return; nothing when none was started.
    void join();
    bool joinable() const { return thread_.joinable(); }
    // Whether the caller is this job's thread.
    bool isCurrentThread() const { return thread_.get_id() == std::this_thread::get_id(); }

private:
    std::atomic<bool> stop_ {false};
    std::thread thread_;
};

} // namespace tx
