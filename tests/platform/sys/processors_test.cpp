/*
 * Checks that the processor count follows the calling thread's affinity mask. A guard object saves
 * the mask, narrows it for the test and puts it back when destroyed, even if an assertion ends the
 * test early.
 */
#include "platform/sys/processors.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace tx {
namespace {

// Pins the calling thread to a set of processors for the test's length, then gives the old set back.
class PinnedThread {
public:
    PinnedThread() { saved_ = sched_getaffinity(0, sizeof(old_), &old_) == 0; }
    ~PinnedThread()
    {
        if (saved_)
            sched_setaffinity(0, sizeof(old_), &old_);
    }
    // Chooses from the saved mask, not the current one, so a thread pinned to 1 can be widened to
    // 2. From {2, 3, 5}, a count of 2 gives {2, 3}; a count of 4 returns false and changes
    // nothing.
    bool pinTo(int count)
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
            if (CPU_ISSET(cpu, &old_)) {
                CPU_SET(cpu, &set);
                ++taken;
            }
        return saved_ && taken == count && sched_setaffinity(0, sizeof(set), &set) == 0;
    }
    int available() const { return saved_ ? CPU_COUNT(&old_) : 0; }

private:
    cpu_set_t old_ {};
    bool saved_ = false;
};

TEST(UsableProcessors, FollowTheAffinityMask)
{
    PinnedThread pinned;
    ASSERT_GT(pinned.available(), 0);
    EXPECT_EQ(usableProcessors(), pinned.available());
    ASSERT_TRUE(pinned.pinTo(1));
    EXPECT_EQ(usableProcessors(), 1);
    if (pinned.available() >= 2) {
        ASSERT_TRUE(pinned.pinTo(2));
        EXPECT_EQ(usableProcessors(), 2);
    }
}

} // namespace
} // namespace tx
