// The renderer's current copy of the project. The main thread replaces it after every change;
// the compositor's render queue and the audio taps copy it under the lock, several times a
// frame. Copies are cheap: the project's lists are implicitly shared, so the lock is only held for
// a few reference counts. A generation number, raised by every replacement, lets readers tell
// whether anything changed since their last copy without taking the lock.
#pragma once

#include "model/project.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace tx {

class LiveProject {
public:
    // Called after every set(), outside the lock, with the project just stored (the audio tap
    // registry rebuilds its mix snapshots from it). Set once by the composition root.
    using Publisher = std::function<void(const Project&)>;

    LiveProject() = default;
    LiveProject(const LiveProject&) = delete;
    LiveProject& operator=(const LiveProject&) = delete;

    // The one live project of the process, created on first use; never destroyed.
    static LiveProject& shared();

    // Any thread.
    void set(const Project& project);
    Project project() const;
    // Copies the project only when the lock is free at once (audio and render threads, which must
    // not wait); absent when another thread holds it.
    std::optional<Project> tryProject() const;
    std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }

    void setPublisher(Publisher publisher);

private:
    mutable std::mutex lock_;
    Project project_;
    Publisher publisher_; // guarded by lock_
    std::atomic<std::uint64_t> generation_ {0};
};

} // namespace tx
