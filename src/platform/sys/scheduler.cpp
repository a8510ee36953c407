/*
 * Two timer back ends for one interface: the first wraps QTimer objects on Qt's event loop, the
 * second keeps timers in a map and runs them only while advance() moves a ManualClock. Both count
 * handles up from 1, which leaves 0 free to mean none. The timer tables have no lock, so timer
 * calls belong to one thread; post() crosses threads through a queued Qt call or a mutex-guarded
 * list.
 */
#include "platform/sys/scheduler.h"

#include "platform/sys/clock.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace tx {

namespace {

class QtScheduler final : public Scheduler {
public:
    Handle after(double seconds, Task fn) override { return start(seconds, std::move(fn), true); }
    Handle every(double seconds, Task fn) override { return start(seconds, std::move(fn), false); }

    void cancel(Handle handle) override
    {
        auto it = timers_.find(handle);
        if (it == timers_.end())
            return;
        // Stopped now: a deleted-later timer still fires until the loop gets to delete it, and the
        // task's owner may be gone by then.
        if (it.value()) {
            it.value()->stop();
            it.value()->deleteLater();
        }
        timers_.erase(it);
    }

    void post(Task fn) override
    {
        QObject* target = QCoreApplication::instance();
        if (!target)
            return;
        // Queued even when called on the main thread, so fn does not run inside post().
        QMetaObject::invokeMethod(target, std::move(fn), Qt::QueuedConnection);
    }

private:
    Handle start(double seconds, Task fn, bool once)
    {
        const Handle handle = ++next_;
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->setTimerType(Qt::PreciseTimer);
        timer->setSingleShot(once);
        // Rounds to whole milliseconds: 0.0166 s gives int(17.1) = 17. Negative delays become 0.
        timer->setInterval(std::max(0, int(seconds * 1000.0 + 0.5)));
        QObject::connect(timer, &QTimer::timeout, timer, [this, handle, once, fn = std::move(fn)] {
            // The handle is retired before the task runs, so the task sees it as finished. This
            // closure survives because deleteLater() leaves the timer alive until control is back
            // in the loop.
            if (once)
                cancel(handle);
            fn();
        });
        timers_.insert(handle, timer);
        timer->start();
        return handle;
    }

    Handle next_ = 0;
    // The application owns the timers and may delete them before this static object goes; QPointer
    // then reads null, which cancel() checks.
    QHash<Handle, QPointer<QTimer>> timers_;
};

} // namespace

Scheduler& Scheduler::main()
{
    static QtScheduler scheduler;
    return scheduler;
}

struct ManualScheduler::Impl {
    struct Timer {
        double due;
        double interval; // 0 for one-shot
        std::uint64_t order;
        Task fn;
    };
    ManualClock& clock;
    std::map<Handle, Timer> timers;
    Handle next = 0;
    std::uint64_t order = 0;
    std::mutex postedLock;
    std::condition_variable postedSignal;
    std::vector<Task> posted;

    explicit Impl(ManualClock& c)
        : clock(c)
    {
    }

    void runPosted()
    {
        // Each batch is swapped out under the lock and run without it, so a task may call post()
        // itself; what it adds runs in the next round.
        for (;;) {
            std::vector<Task> batch;
            {
                std::lock_guard lock(postedLock);
                batch.swap(posted);
            }
            if (batch.empty())
                return;
            for (auto& fn : batch)
                fn();
        }
    }

    // Earliest timer due at or before `limit`, ties broken by creation order.
    Handle nextDue(double limit) const
    {
        Handle best = 0;
        const Timer* bestTimer = nullptr;
        for (const auto& [h, t] : timers) {
            // The slack absorbs rounding in summed intervals: three steps of 0.1 give
            // 0.30000000000000004, still due at a limit of 0.3.
            if (t.due > limit + 1e-12)
                continue;
            if (!bestTimer || t.due < bestTimer->due
                || (t.due == bestTimer->due && t.order < bestTimer->order)) {
                best = h;
                bestTimer = &t;
            }
        }
        return best;
    }
};

ManualScheduler::ManualScheduler(ManualClock& clock)
    : d(std::make_unique<Impl>(clock))
{
}
ManualScheduler::~ManualScheduler() = default;

Scheduler::Handle ManualScheduler::after(double seconds, Task fn)
{
    const Handle h = ++d->next;
    d->timers[h] = {d->clock.now() + std::max(0.0, seconds), 0.0, d->order++, std::move(fn)};
    return h;
}

Scheduler::Handle ManualScheduler::every(double seconds, Task fn)
{
    const Handle h = ++d->next;
    // A positive floor lets advance() reach its target, and marks the timer as repeating, since 0
    // means one-shot.
    const double interval = std::max(1e-6, seconds);
    d->timers[h] = {d->clock.now() + interval, interval, d->order++, std::move(fn)};
    return h;
}

void ManualScheduler::cancel(Handle handle)
{
    d->timers.erase(handle);
}

void ManualScheduler::post(Task fn)
{
    {
        std::lock_guard lock(d->postedLock);
        d->posted.push_back(std::move(fn));
    }
    d->postedSignal.notify_all();
}

bool ManualScheduler::waitForPost(double seconds)
{
    std::unique_lock lock(d->postedLock);
    // The condition is tested before sleeping, so a task posted earlier returns true at once. The
    // task stays queued.
    return d->postedSignal.wait_for(
        lock, std::chrono::duration<double>(seconds), [this] { return !d->posted.empty(); });
}

void ManualScheduler::advance(double seconds)
{
    const double target = d->clock.now() + seconds;
    d->runPosted();
    for (;;) {
        const Handle h = d->nextDue(target);
        if (!h)
            break;
        auto it = d->timers.find(h);
        // An overdue timer runs at the present time; the clock is not set back.
        if (it->second.due > d->clock.now())
            d->clock.set(it->second.due);
        // The task is copied out and its timer re-armed or erased first, because fn may cancel its
        // own handle or add timers.
        Task fn = it->second.fn;
        if (it->second.interval > 0) {
            it->second.due += it->second.interval;
            // A fresh order number puts it behind other timers due at the same moment.
            it->second.order = d->order++;
        } else {
            d->timers.erase(it);
        }
        fn();
        d->runPosted();
    }
    d->clock.set(target);
    d->runPosted();
}

void ManualScheduler::runPending()
{
    advance(0);
}

std::size_t ManualScheduler::pendingTimers() const
{
    return d->timers.size();
}

} // namespace tx
