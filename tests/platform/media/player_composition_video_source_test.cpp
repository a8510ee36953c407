// How many frames a composition source (and the compositor's lanes) keeps in flight for a machine.
#include "platform/media/player_composition_video_source.h"

#include <gtest/gtest.h>
#include <string>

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

} // namespace
} // namespace tx
