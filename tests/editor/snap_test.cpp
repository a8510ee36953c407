// The one snapping rule shared by edits and the dragged playhead.
#include "editor/snap.h"
#include "model/project.h"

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

namespace tx {
namespace {

Clip clipAt(double start, double duration)
{
    Clip c;
    c.start = start;
    c.duration = duration;
    return c;
}

TEST(SnapModel, EditsAndTheScrubbedPlayheadShareOneSetOfEdges)
{
    Project p;
    p.tracks[0].clips = {clipAt(2, 3)};
    p.tracks[0].locked = true; // locked and hidden tracks still offer their edges
    p.tracks[1].clips = {clipAt(6, 1)};
    p.markers = QList<Marker> {Marker {QUuid::createUuid(), 9, "M"}};
    SnapModel snaps;
    snaps.rebuild(p);
    const QUuid first = p.tracks[0].clips[0].id;

    // Edits: 0, the playhead and clip edges; markers are not edit targets.
    EXPECT_DOUBLE_EQ(snaps.snapEdit(0.05, 4, 0.1), 0);
    EXPECT_DOUBLE_EQ(snaps.snapEdit(3.95, 4, 0.1), 4);
    EXPECT_DOUBLE_EQ(snaps.snapEdit(4.95, 20, 0.1), 5);
    EXPECT_DOUBLE_EQ(snaps.snapEdit(8.95, 20, 0.1), 8.95);
    // The clip being moved does not snap to its own edges, only to the others'.
    EXPECT_DOUBLE_EQ(snaps.snapEdit(1.95, 20, 0.1, first), 1.95);
    EXPECT_DOUBLE_EQ(snaps.snapEdit(3.05, 20, 0.1, first, 2.9), 3.1); // its end meets 6

    // The playhead: clip edges and markers, never 0.
    EXPECT_DOUBLE_EQ(snaps.snapScrub(8.95, 0.1), 9);
    EXPECT_DOUBLE_EQ(snaps.snapScrub(6.95, 0.1), 7);
    EXPECT_DOUBLE_EQ(snaps.snapScrub(0.05, 0.1), 0.05);

    // A rebuild replaces the edges of the document before.
    snaps.rebuild(Project {});
    EXPECT_DOUBLE_EQ(snaps.snapScrub(8.95, 0.1), 8.95);
    EXPECT_DOUBLE_EQ(snaps.snapEdit(4.95, 20, 0.1), 4.95);
}

} // namespace
} // namespace tx
