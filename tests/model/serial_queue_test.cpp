// The serial queue's timed jobs, paced by a test clock.
#include "model/serial_queue.h"
#include "platform/sys/clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>

namespace tx {
namespace {

struct Trace {
    std::mutex lock;
    std::string text;
    void add(char c)
    {
        std::lock_guard guard(lock);
        text += c;
    }
    std::string read()
    {
        std::lock_guard guard(lock);
        return text;
    }
};

TEST(SerialQueue, TimedJobsRunInClockOrderOnceDue)
{
    ManualClock clock {10.0};
    Trace trace;
    SerialQueue q("test", &clock);
    q.asyncAt(10.3, [&] { trace.add('c'); });
    q.asyncAt(10.1, [&] { trace.add('a'); });
    q.async([&] { trace.add('0'); });
    // A job queued by a job, due earlier than later ordinary jobs.
    q.async([&] { q.asyncAt(10.2, [&] { trace.add('b'); }); });
    q.sync([] {});
    EXPECT_EQ(trace.read(), "0");
    clock.advance(0.15);
    q.sync([] {});
    EXPECT_EQ(trace.read(), "0a");
    clock.advance(0.5);
    q.async([&] { trace.add('1'); }); // due now, after the three timed jobs
    q.sync([] {});
    EXPECT_EQ(trace.read(), "0abc1");
}

TEST(SerialQueue, DestructionRunsQueuedJobsAndDropsTimedOnesNotDue)
{
    ManualClock clock {10.0};
    Trace trace;
    auto q = std::make_unique<SerialQueue>("test", &clock);
    q->asyncAt(11, [&] { trace.add('x'); });
    q->asyncAt(10, [&] { trace.add('t'); }); // due
    for (char c : std::string("abc"))
        q->async([&trace, c] { trace.add(c); });
    q.reset();
    EXPECT_EQ(trace.read(), "tabc");
}

} // namespace
} // namespace tx
