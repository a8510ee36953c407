// The one snapping rule shared by edits and the dragged playhead.
#include "editor/snap.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tx {
namespace {

struct SnapCase {
    const char* name;
    double t;
    std::vector<double> targets;
    double radius;
    double length;
    double expected;
};

void PrintTo(const SnapCase& c, std::ostream* os)
{
    *os << c.name;
}

class SnapTime : public ::testing::TestWithParam<SnapCase> { };

TEST_P(SnapTime, SnapsToTheNearestTargetInsideTheRadius)
{
    const SnapCase& c = GetParam();
    EXPECT_DOUBLE_EQ(snapTime(c.t, c.targets, c.radius, c.length), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Snap, SnapTime,
    ::testing::Values(SnapCase {"insideTheRadius", 4.95, {0, 5}, 0.1, 0, 5},
        SnapCase {"exactlyAtTheRadiusStays", 4.75, {5}, 0.25, 0, 4.75},
        SnapCase {"widerRadiusReaches", 4.75, {5}, 0.5, 0, 5},
        SnapCase {"nearestOfSeveral", 3.02, {3.05, 3, 2.9}, 0.1, 0, 3},
        SnapCase {"equallyNearTakesTheEarlierInTheList", 3, {3.05, 2.95}, 0.1, 0, 3.05},
        SnapCase {"spanEndSnaps", 1.97, {5}, 0.1, 3, 2},
        SnapCase {"targetMidSpanTakesTheStart", 2, {2.25}, 0.5, 0.5, 2.25},
        SnapCase {"noTargets", 7, {}, 0.1, 0, 7}),
    [](const ::testing::TestParamInfo<SnapCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tx
