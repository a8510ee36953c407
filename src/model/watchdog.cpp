/*
 * Runs a loop on its own thread that pings the main thread, turns missed answers into log entries
 * and then pauses. cycle keeps the freeze state: stuckSince_ is set at the first miss and
 * lastReport_ at each "freeze" entry, and an answer clears both. The default ping queues a job
 * that hands back a serial number; the mutex and condition variable in answers_ serve both these
 * answers and the stop request.
 */
#include "model/watchdog.h"

#include "model/error_log.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <memory>

namespace tx {

Watchdog::Watchdog(ErrorLog& log, const Clock& clock)
    : Watchdog(log, clock, {}, Timing())
{
}

Watchdog::Watchdog(ErrorLog& log, const Clock& clock, Ping ping, Timing timing)
    : log_(log)
    , clock_(clock)
    , ping_(std::move(ping))
    , timing_(timing)
{
    if (!ping_)
        ping_ = [this](double timeout) { return pingMainThread(timeout); };
}

Watchdog::~Watchdog()
{
    stop();
}

void Watchdog::start()
{
    if (thread_.joinable())
        return;
    thread_.start(
        [this](const std::atomic<bool>&) {
            for (;;) {
                cycle();
                std::unique_lock lock(answers_->mutex);
                // The predicate is checked under the mutex before sleeping, so a stop requested
                // during cycle() ends the loop without a pause.
                if (answers_->wake.wait_for(lock, std::chrono::duration<double>(timing_.pause),
                        [this] { return answers_->stopping; }))
                    return;
            }
        },
        "Tavrix watchdog");
}

void Watchdog::stop()
{
    {
        std::lock_guard lock(answers_->mutex);
        answers_->stopping = true;
    }
    answers_->wake.notify_all();
    // The thread's lambda uses this, so the join has to finish before the members are destroyed.
    thread_.join();
}

void Watchdog::cycle()
{
    const bool answered = ping_(timing_.answerWithin);
    const double now = clock_.now();
    if (!answered) {
        if (!stuckSince_)
            stuckSince_ = now;
        const double stuck = now - *stuckSince_;
        // With the default timing a missed cycle takes about 1.7 s, so stuck reads 0, 1.7, then
        // 3.4: the third miss makes the first entry. The next follows about 15.3 s later, on the
        // ninth miss after it.
        if ((!lastReport_ && stuck > timing_.freezeAfter)
            || (lastReport_ && now - *lastReport_ > timing_.repeatAfter)) {
            lastReport_ = now;
            const char* activity = MainActivity::current();
            stuckDoing_ = activity ? QString::fromUtf8(activity) : log_.doing();
            log_.note(QStringLiteral("freeze"),
                QString::asprintf(
                    "Not responding for %.0f seconds while: %s", stuck, qUtf8Printable(stuckDoing_)),
                QString::fromUtf8(freezeAdvice));
        }
        return;
    }
    if (stuckSince_ && now - *stuckSince_ > timing_.freezeAfter) {
        // The time runs up to this answer, so a freeze can pass the limit without a "freeze" entry
        // having been made; stuckDoing_ then holds nothing for it and the log's doing() is used.
        const QString doing = lastReport_ ? stuckDoing_ : log_.doing();
        log_.note(QStringLiteral("freeze-end"),
            QString::asprintf(
                "Answering again after %.0f seconds (%s)", now - *stuckSince_, qUtf8Printable(doing)));
    }
    stuckSince_.reset();
    lastReport_.reset();
}

bool Watchdog::pingMainThread(double timeout)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return true; // no main loop to watch
    quint64 serial;
    {
        std::lock_guard lock(answers_->mutex);
        if (answers_->stopping)
            return true;
        serial = ++answers_->sent;
    }
    // A job from a cycle that timed out still runs once the main thread is free again; it only
    // raises the answered count, which nobody waits for any more.
    QMetaObject::invokeMethod(
        app,
        [answers = answers_, serial] {
            {
                std::lock_guard lock(answers->mutex);
                answers->answered = std::max(answers->answered, serial);
            }
            answers->wake.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(answers_->mutex);
    // A late answer to an earlier ping carries a smaller serial and does not satisfy this wait.
    // Stopping counts as answered, so a shutdown is not taken for a miss.
    answers_->wake.wait_for(lock, std::chrono::duration<double>(timeout),
        [&] { return answers_->stopping || answers_->answered >= serial; });
    return answers_->stopping || answers_->answered >= serial;
}

} // namespace tx
