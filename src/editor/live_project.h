// The renderer's current copy of the project and of the render routes of the preview. One writer,
// the main thread (the editor model after every change), hands over immutable shared values; the
// compositor's render queue and the audio taps take a reference to the current value several
// times a frame, which costs a reference count under a lock held for nothing else.
//
// Readers on real-time threads never wait (tryCurrent / tryRoutes) and never free anything: a
// value the writer replaces is kept in a retired list until no reader holds it any more, and only
// the writer frees it there (collect(), run by every set). So the last reference of a project is
// always dropped on the main thread, never on a render or audio thread.
//
// A generation number, raised by every replacement of the project, lets readers tell whether
// anything changed since their last copy without taking the lock.
#pragma once

#include "model/media_item.h"
#include "model/project.h"

#include <QHash>
#include <QUuid>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tx {

class LiveProject {
public:
    // Where a video clip's source frames come from in the built composition.
    struct Route {
        std::int32_t trackID = 0; // composition video track carrying the clip's media
        std::uint32_t orientation = 1; // EXIF orientation that turns the decoded frame upright
        SizeD natural; // the source track's natural size, pixels
        double pixelAspect = 1; // sample aspect ratio of the stored frame: a pixel's width over its height
        friend bool operator==(const Route&, const Route&) = default;
    };
    using Routes = QHash<QUuid, Route>;
    using Snapshot = std::shared_ptr<const Project>;
    using RoutesSnapshot = std::shared_ptr<const Routes>;

    // Called after every set(), outside the lock, on the writer's thread, with the project just
    // stored (the audio tap registry rebuilds its mix snapshots from it). Set once by the
    // composition root.
    using Publisher = std::function<void(const Project&)>;

    LiveProject();
    ~LiveProject();
    LiveProject(const LiveProject&) = delete;
    LiveProject& operator=(const LiveProject&) = delete;

    // The one live project of the process, created on first use; never destroyed.
    static LiveProject& shared();

    // Writer (main thread) only.
    void set(const Project& project);
    void set(Snapshot project);
    void setRoutes(Routes routes);
    // Frees the retired values that no reader holds any more. Returns how many are still held.
    std::size_t collect();

    // Readers that may wait (main thread, builds): the current values. Never null.
    Snapshot current() const;
    RoutesSnapshot routes() const;
    Project project() const { return *current(); }
    // Readers on real-time threads: the current value when the lock is free at once, else null
    // (keep using the previous value then).
    Snapshot tryCurrent() const;
    RoutesSnapshot tryRoutes() const;

    std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }

    void setPublisher(Publisher publisher);

private:
    void retire(std::shared_ptr<const void> value);
    void checkWriter();

    mutable std::mutex lock_;
    Snapshot project_; // guarded by lock_
    RoutesSnapshot routes_; // guarded by lock_
    std::atomic<std::uint64_t> generation_ {0};

    // Writer's thread only.
    Publisher publisher_;
    std::vector<std::shared_ptr<const void>> retired_;
    std::thread::id writer_;
};

} // namespace tx
