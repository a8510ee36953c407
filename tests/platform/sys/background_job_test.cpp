/*
 * Checks a bounded thread pool, the lanes that cap how much of it one stream of work may take, and
 * a job with a thread of its own. Work runs on pool threads, but its result waits on a manual
 * scheduler until the test calls runPending, so a test can act between the two. Gate holds jobs at
 * a known point, which lets the tests force an order of events without sleeping. Where results are
 * applied, waitForDone comes before runPending, or a result might not have been queued yet.
 */
#include "platform/sys/background_job.h"
#include "platform/sys/long_job.h"

#include "platform/sys/clock.h"

#include <QObject>
#include <future>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace tx {
namespace {

// A door the jobs wait at until the test opens it, and a count of those waiting there.
class Gate {
public:
    // Counts the caller in, then blocks until the gate opens. Once it is open, callers go straight
    // through but still count towards the maximum.
    void pass()
    {
        std::unique_lock lock(mutex_);
        ++waiting_;
        maxWaiting_ = std::max(maxWaiting_, waiting_);
        // Jobs and the test wait on the same condition variable, so waking just one thread could
        // pick another blocked job and leave waitFor asleep.
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        --waiting_;
    }
    // Returns once n jobs are inside at the same moment. It blocks for good if fewer can get
    // there, so n must not exceed the number of jobs able to run at once.
    void waitFor(int n)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_ >= n; });
    }
    // One way: nothing closes the gate again, so each test makes its own.
    void open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    int maxWaiting()
    {
        std::lock_guard lock(mutex_);
        return maxWaiting_;
    }

private:
    // Guards the two counts and the flag below.
    std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    int maxWaiting_ = 0;
    bool open_ = false;
};

class BackgroundJobsTest : public ::testing::Test {
protected:
    // Declared before the scheduler, which is built from it: members are constructed in this order
    // and destroyed in reverse.
    ManualClock clock {0};
    ManualScheduler scheduler {clock};
};

TEST_F(BackgroundJobsTest, WorkRunsOnThePoolAndItsResultLandsOnTheScheduler)
{
    BackgroundJobs pool(2);
    const auto main = std::this_thread::get_id();
    std::thread::id workedOn, appliedOn;
    std::string got;
    pool.run(
        [&] {
            workedOn = std::this_thread::get_id();
            return std::string("measured");
        },
        scheduler, JobGuard(),
        [&](std::string r) {
            appliedOn = std::this_thread::get_id();
            got = std::move(r);
        });
    bool voidApplied = false;
    pool.run([] {}, scheduler, JobGuard(), [&] { voidApplied = true; });
    // The work has ended after this, yet its result is only queued: got stays empty until
    // runPending.
    pool.waitForDone();
    EXPECT_TRUE(got.empty()) << "apply waits for the scheduler";
    EXPECT_FALSE(voidApplied);
    scheduler.runPending();
    EXPECT_EQ(got, "measured");
    EXPECT_TRUE(voidApplied);
    EXPECT_NE(workedOn, main);
    EXPECT_EQ(appliedOn, main);
}

// One job for each way a guard can lapse (object destroyed, token expired, flag raised), and a
// fourth whose owner lives on, to show that results still arrive.
TEST_F(BackgroundJobsTest, ApplyIsSkippedOnceTheGuardIsGone)
{
    BackgroundJobs pool(2);
    auto owner = std::make_unique<QObject>();
    auto token = std::make_shared<int>(0);
    const CancelFlag cancel = makeCancelFlag();
    std::vector<std::string> applied;
    pool.run([] { return 1; }, scheduler, JobGuard(owner.get()), [&](int) { applied.push_back("object"); });
    pool.run([] { return 2; }, scheduler, JobGuard(std::weak_ptr<int>(token)),
        [&](int) { applied.push_back("token"); });
    pool.run(
        [] { return 3; }, scheduler, JobGuard().withCancel(cancel), [&](int) { applied.push_back("flag"); });
    auto kept = std::make_unique<QObject>();
    pool.run([] { return 4; }, scheduler, JobGuard(kept.get()), [&](int) { applied.push_back("kept"); });
    pool.waitForDone();
    // Gone after the work finished but before its result came back.
    owner.reset();
    // The guard holds just a weak pointer, so dropping this one reference expires it.
    token.reset();
    cancel->store(true);
    scheduler.runPending();
    EXPECT_EQ(applied, std::vector<std::string> {"kept"});
}

TEST_F(BackgroundJobsTest, ARaisedFlagSkipsWorkNotYetStarted)
{
    // A single thread, held at the gate, keeps the second job queued until its flag is up.
    BackgroundJobs pool(1);
    Gate gate;
    pool.start([&] { gate.pass(); });
    gate.waitFor(1);
    const CancelFlag cancel = makeCancelFlag();
    std::atomic<bool> worked {false}, applied {false};
    pool.run([&] { worked = true; }, scheduler, JobGuard().withCancel(cancel), [&] { applied = true; });
    // Must come before the gate opens, or the freed thread could start the job while the flag is
    // still down.
    cancel->store(true);
    gate.open();
    pool.waitForDone();
    scheduler.runPending();
    EXPECT_FALSE(worked.load());
    EXPECT_FALSE(applied.load());
}

TEST_F(BackgroundJobsTest, NeverRunsMoreThanItsBoundAtOnce)
{
    constexpr int bound = 3;
    BackgroundJobs pool(bound);
    EXPECT_EQ(pool.threadCount(), bound);
    Gate gate;
    std::mutex idsLock;
    std::set<std::thread::id> ids;
    for (int i = 0; i < 24; ++i)
        pool.start([&] {
            {
                std::lock_guard lock(idsLock);
                ids.insert(std::this_thread::get_id());
            }
            gate.pass();
        });
    // Returns only if three jobs are inside together, so the pool reaches its bound; the maximum
    // checked below shows that it never went past it.
    gate.waitFor(bound);
    gate.open();
    pool.waitForDone();
    EXPECT_EQ(gate.maxWaiting(), bound);
    // The 24 jobs share the same few threads, and none gets a thread of its own.
    EXPECT_LE(int(ids.size()), bound);
    EXPECT_GE(BackgroundJobs::shared().threadCount(), 1);
}

TEST_F(BackgroundJobsTest, ALaneHoldsAtMostItsLimitAndLeavesThePoolToOthers)
{
    BackgroundJobs pool(4);
    Gate gate;
    JobLane lane(2, pool);
    EXPECT_EQ(lane.limit(), 2);
    std::vector<int> order;
    std::mutex orderLock;
    for (int i = 0; i < 10; ++i)
        lane.start([&, i] {
            // Passed before the lock is taken; a job waiting here with orderLock held would keep
            // the others from recording themselves.
            gate.pass();
            std::lock_guard lock(orderLock);
            order.push_back(i);
        });
    gate.waitFor(2);
    // Two pool threads are still free while the lane's two wait.
    std::promise<void> other;
    pool.start([&] { other.set_value(); });
    // Would hang if the lane had taken all four pool threads, since its jobs can't leave before
    // the gate opens below.
    other.get_future().wait();
    gate.open();
    lane.waitForDone();
    EXPECT_EQ(gate.maxWaiting(), 2);
    // Only the number is compared: two jobs run side by side, so their order isn't fixed.
    EXPECT_EQ(order.size(), 10u);
}

TEST_F(BackgroundJobsTest, ALaneRunsEveryJobAndApplies)
{
    BackgroundJobs pool(3);
    JobLane lane(2, pool);
    // Needs no lock, as it is changed only by the applies, which run on this thread inside
    // runPending.
    int sum = 0;
    for (int i = 1; i <= 50; ++i)
        lane.run([i] { return i; }, scheduler, JobGuard(), [&](int v) { sum += v; });
    lane.waitForDone();
    scheduler.runPending();
    EXPECT_EQ(sum, 50 * 51 / 2);
}

TEST_F(BackgroundJobsTest, ClearingALaneDropsOnlyTheJobsNotYetStarted)
{
    BackgroundJobs pool(2);
    JobLane lane(1, pool);
    Gate gate;
    std::atomic<int> ran {0};
    auto captured = std::make_shared<int>(0);
    lane.start([&] {
        gate.pass();
        ++ran;
    });
    // The first job must have started before the clear, or it would be dropped with the rest. With
    // a limit of 1 the next five then stay queued, although the pool has a second thread free.
    gate.waitFor(1);
    for (int i = 0; i < 5; ++i)
        lane.start([&ran, captured] { ++ran; });
    lane.clear();
    // Back to the test's own reference: the clear destroyed the five queued jobs with their
    // captures, rather than just marking them to be skipped.
    EXPECT_EQ(captured.use_count(), 1);
    gate.open();
    lane.waitForDone();
    EXPECT_EQ(ran.load(), 1);
    lane.start([&] { ++ran; }); // the lane still takes work
    lane.waitForDone();
    EXPECT_EQ(ran.load(), 2);
}

TEST_F(BackgroundJobsTest, AThrowingJobLeavesThePoolAndTheLaneWorking)
{
    // One thread and a lane limit of 1 leave no spare: if a throw cost the pool its thread or the
    // lane its slot, the later jobs would never run.
    BackgroundJobs pool(1);
    JobLane lane(1, pool);
    std::atomic<int> ran {0};
    pool.start([] { throw std::runtime_error("bad file"); });
    lane.start([] { throw std::runtime_error("bad file"); });
    pool.start([&] { ++ran; });
    lane.start([&] { ++ran; });
    lane.waitForDone();
    pool.waitForDone();
    EXPECT_EQ(ran.load(), 2);
}

TEST_F(BackgroundJobsTest, DestructionWaitsForRunningJobsAndReleasesQueuedOnes)
{
    auto captured = std::make_shared<int>(0);
    Gate gate;
    std::atomic<bool> finished {false};
    std::atomic<int> ran {0};
    {
        auto pool = std::make_unique<BackgroundJobs>(1);
        pool->start([&, captured] {
            gate.pass();
            finished = true;
        });
        for (int i = 0; i < 5; ++i)
            pool->start([&, captured] { ++ran; });
        gate.waitFor(1);
        // Opened from another thread, because the reset below blocks this one until the running
        // job has passed the gate.
        std::thread opener([&] { gate.open(); });
        pool.reset();
        opener.join();
    }
    EXPECT_TRUE(finished.load());
    // Anything from 0 to 5, depending on whether the gate opens before the queued jobs are
    // dropped.
    EXPECT_LE(ran.load(), 5);
    EXPECT_EQ(captured.use_count(), 1) << "every job's captures are released";
}

TEST_F(BackgroundJobsTest, ALaneWaitsForItsJobsWhenDestroyed)
{
    BackgroundJobs pool(2);
    std::atomic<int> ran {0};
    {
        JobLane lane(1, pool);
        for (int i = 0; i < 20; ++i)
            lane.start([&] { ++ran; });
    }
    // The lane's destructor waits for queued jobs too, not just for the one running.
    EXPECT_EQ(ran.load(), 20);
}

TEST(LongJob, DestructionStopsAndJoinsAndARestartStopsTheFirst)
{
    std::atomic<int> stopsSeen {0};
    Gate started;
    const auto loopUntilStopped = [&](const std::atomic<bool>& stop) {
        started.pass();
        while (!stop.load())
            std::this_thread::yield();
        ++stopsSeen;
    };
    {
        LongJob job;
        EXPECT_FALSE(job.joinable());
        // Opened ahead of the jobs, so pass() lets them straight through to their loops.
        started.open();
        job.start(loopUntilStopped);
        EXPECT_TRUE(job.joinable());
        // Stops and joins the first run before returning, which is why exactly one stop has been
        // seen on the next line.
        job.start(loopUntilStopped);
        EXPECT_EQ(stopsSeen.load(), 1);
        // The stop that ended the first run must not carry over to the second.
        EXPECT_FALSE(job.stopRequested());
    }
    EXPECT_EQ(stopsSeen.load(), 2);

    LongJob finishes;
    std::atomic<bool> done {false};
    finishes.start([&](const std::atomic<bool>&) { done = true; });
    finishes.join();
    EXPECT_TRUE(done.load());
    finishes.join(); // joining twice is harmless
}

} // namespace
} // namespace tx
