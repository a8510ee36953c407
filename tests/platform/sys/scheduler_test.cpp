/*
 * Drives ManualScheduler with a clock that moves when a test calls advance, and the main scheduler
 * by pumping the Qt event loop by hand. The callbacks record what ran, so order, time and
 * cancellation are checked without sleeping.
 */
#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tx {

TEST(ManualScheduler, RunsTimersInDueOrderAsTimeAdvances)
{
    ManualClock clock(0);
    ManualScheduler s(clock);
    std::vector<std::string> ran;
    s.after(0.3, [&] { ran.push_back("b@" + std::to_string(clock.now())); });
    s.after(0.1, [&] { ran.push_back("a"); });
    const auto h = s.after(0.2, [&] { ran.push_back("cancelled"); });
    s.cancel(h);
    s.advance(0.25);
    EXPECT_EQ(ran, (std::vector<std::string> {"a"}));
    // The clock goes from 0.25 to 0.35, yet the callback must see 0.3: time stops at each due
    // moment on the way.
    s.advance(0.1);
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[1].substr(0, 5), "b@0.3");
    EXPECT_DOUBLE_EQ(clock.now(), 0.35);
}

TEST(ManualScheduler, RepeatingTimerFiresEveryIntervalUntilCancelled)
{
    ManualClock clock(0);
    ManualScheduler s(clock);
    int ticks = 0;
    const auto h = s.every(0.25, [&] { ++ticks; });
    s.advance(1.0);
    // Ticks fall at 0.25, 0.5, 0.75 and 1.0, so the end of an advance is included.
    EXPECT_EQ(ticks, 4);
    s.cancel(h);
    s.advance(1.0);
    EXPECT_EQ(ticks, 4);
}

TEST(ManualScheduler, TaskScheduledFromATaskRunsInTheSameAdvanceWhenDue)
{
    ManualClock clock(0);
    ManualScheduler s(clock);
    std::vector<double> at;
    s.after(0.1, [&] {
        at.push_back(clock.now());
        // Counted from the clock inside the callback, this is due at 0.2, still within the advance
        // to 0.5.
        s.after(0.1, [&] { at.push_back(clock.now()); });
    });
    // Posted work runs first although the timer was set before it.
    s.post([&] { at.push_back(-1); });
    s.advance(0.5);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(at[0], -1);
    EXPECT_DOUBLE_EQ(at[1], 0.1);
    EXPECT_DOUBLE_EQ(at[2], 0.2);
}

TEST(MainScheduler, ACancelledTimerNeverRunsAgain)
{
    Scheduler& s = Scheduler::main();
    int ticks = 0;
    const auto h = s.every(0, [&] { ++ticks; });
    // A zero interval is due on every pass of the event loop.
    for (int pass = 0; pass < 1000 && ticks == 0; ++pass)
        QCoreApplication::processEvents();
    ASSERT_GT(ticks, 0);
    s.cancel(h);
    const int cancelledAt = ticks;
    for (int pass = 0; pass < 20; ++pass)
        QCoreApplication::processEvents();
    EXPECT_EQ(ticks, cancelledAt);
}

} // namespace tx
