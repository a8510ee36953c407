// How many frames a composition source (and the compositor's lanes) keeps in flight for a machine.
#include "platform/media/player_composition_video_source.h"

#include "platform/sys/processors.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <string>
#include <thread>

namespace tx {
namespace {

struct LanesCase {
    const char* name;
    int physical;
    int logical;
    int lanes;
};

class CompositorLanes : public ::testing::TestWithParam<LanesCase> { };

TEST_P(CompositorLanes, FollowPhysicalCoresWithTheLogicalFallback)
{
    EXPECT_EQ(
        PlayerCompositionVideoSource::lanesFor(GetParam().physical, GetParam().logical), GetParam().lanes);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompositorLanes,
    ::testing::Values(LanesCase {"unknown_12_logical", 0, 12, 2}, LanesCase {"unknown_3_logical", 0, 3, 2},
        LanesCase {"unknown_24_logical", 0, 24, 4}, LanesCase {"physical_8", 8, 16, 2},
        LanesCase {"physical_9", 9, 9, 3}, LanesCase {"physical_11", 11, 22, 3},
        LanesCase {"physical_12", 12, 24, 4}, LanesCase {"physical_16", 16, 32, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// The lanes follow the processors this thread may run on: a machine claimed large enough for 4
// lanes gives 2 once the affinity mask leaves a single processor, and the full count back after.
TEST(CompositorLanes, FollowTheAffinityMask)
{
    cpu_set_t old;
    ASSERT_EQ(sched_getaffinity(0, sizeof(old), &old), 0);
    const int available = CPU_COUNT(&old);
    if (available < 2)
        GTEST_SKIP() << "one processor: no smaller mask to try";
    const int machine = std::max(available, int(std::thread::hardware_concurrency()));
    // Physical cores whose share under the whole mask is 12 or more (4 lanes), under one processor
    // at most 6 (2 lanes).
    const int physical = (12 * machine + available - 1) / available;
    EXPECT_EQ(PlayerCompositionVideoSource::defaultLanes(physical), 4);

    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &old)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    const int pinned = PlayerCompositionVideoSource::defaultLanes(physical);
    const int pinnedUnknown = PlayerCompositionVideoSource::defaultLanes();
    const int usable = usableProcessors();
    ASSERT_EQ(sched_setaffinity(0, sizeof(old), &old), 0);
    EXPECT_EQ(usable, 1);
    EXPECT_EQ(pinned, 2);
    EXPECT_EQ(pinnedUnknown, 2);
    EXPECT_EQ(PlayerCompositionVideoSource::defaultLanes(physical), 4);
}

} // namespace
} // namespace tx
