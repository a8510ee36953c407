// The freeze watchdog: the thread "Tavrix watchdog" asks the main thread to answer, waits at most
// 1.2 s, and notes a "freeze" entry once the main thread has not answered for more than 3 s (again
// every 15 s while it stays stuck) and a "freeze-end" entry when it answers again. Runs on its own
// thread so that it keeps going while the main thread is blocked. An entry names what the main
// thread was doing: the MainActivity label in force, or else the log's doing().
#pragma once

#include "platform/sys/clock.h"
#include "platform/sys/long_job.h"

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tx {

class ErrorLog;

// What the main thread is busy with, for the freeze entries: the steps that can take long on the
// main thread (undo, redo, an import, the autosave hand-off, painting the timeline) hold one for
// their length. Scopes nest; the innermost label is in force. Labels are string literals (they
// are read after the scope that set them has ended). Set on the main thread, read on any thread.
class MainActivity {
public:
    explicit MainActivity(const char* label)
        : before_(current_.exchange(label, std::memory_order_relaxed))
    {
    }
    ~MainActivity() { current_.store(before_, std::memory_order_relaxed); }
    MainActivity(const MainActivity&) = delete;
    MainActivity& operator=(const MainActivity&) = delete;

    // The innermost label in force, or null.
    static const char* current() { return current_.load(std::memory_order_relaxed); }

private:
    static inline std::atomic<const char*> current_ {nullptr};
    const char* before_;
};

class Watchdog {
public:
    struct Timing {
        double answerWithin = 1.2; // seconds the main thread has to answer one ping
        double pause = 0.5; // seconds between pings
        double freezeAfter = 3.0; // stuck longer than this: first "freeze" entry
        double repeatAfter = 15.0; // stuck: another "freeze" entry after this since the last one
    };
    // Asks the main thread to answer; true when it did within timeout seconds.
    using Ping = std::function<bool(double timeout)>;

    static inline const char* const freezeAdvice
        = "If this keeps happening with the same step, tell Kalmora (KLMR) what you were doing.";

    // log and clock must outlive the watchdog. The clock gives the freeze times (monotonic). An
    // empty ping asks the Qt main thread (QCoreApplication's thread) to answer.
    Watchdog(ErrorLog& log, const Clock& clock);
    Watchdog(ErrorLog& log, const Clock& clock, Ping ping, Timing timing);
    // Stops and joins the thread.
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Starts the thread: cycle(), then a real pause, until stopped.
    void start();
    // Ends a wait for the main thread or a pause at once and joins the thread.
    void stop();

    // One ping and its bookkeeping, without the pause. The thread's loop; tests call it directly.
    void cycle();

private:
    // Shared with the jobs queued on the main thread, which may run after the watchdog is gone.
    struct Answers {
        std::mutex mutex;
        std::condition_variable wake;
        bool stopping = false;
        quint64 sent = 0;
        quint64 answered = 0;
    };
    // Queues a job on the Qt main thread that answers, and waits for it at most timeout seconds.
    bool pingMainThread(double timeout);

    ErrorLog& log_;
    const Clock& clock_;
    Ping ping_;
    Timing timing_;
    std::optional<double> stuckSince_; // watchdog thread only
    std::optional<double> lastReport_;
    QString stuckDoing_; // what the last "freeze" entry named, for its "freeze-end"
    std::shared_ptr<Answers> answers_ = std::make_shared<Answers>();
    LongJob thread_;
};

} // namespace tx
