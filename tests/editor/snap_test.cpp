// The one snapping rule shared by edits and the dragged playhead.
#include "editor/snap.h"
#include "model/project.h"

#include <functional>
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

// Edges are gathered when asked for and anew only for changed tracks: after any series of document
// changes, asked or not in between, the model snaps exactly as one built from the last document.
TEST(SnapModel, KeptEdgesOfUnchangedTracksSnapAsAFreshModel)
{
    Project p;
    p.tracks[0].clips = {clipAt(2, 3), clipAt(10, 2)};
    p.tracks[1].clips = {clipAt(4.9, 1)};
    p.tracks[2].clips = {clipAt(5.1, 1), clipAt(20, 4)};
    p.markers = QList<Marker> {Marker {QUuid::createUuid(), 9, "M"}};
    const QUuid moving = p.tracks[2].clips[0].id;
    const struct {
        const char* name;
        std::function<void(Project&)> change;
        bool ask; // snap before the next change
    } steps[] = {
        {"first", [](Project&) {}, true},
        {"clip moved on one track", [](Project& q) { q.tracks[2].clips[0].start = 6; }, true},
        // 5.0 is as near to 4.9 as to 5.1: the track listed first must win.
        {"moved back", [](Project& q) { q.tracks[2].clips[0].start = 5.1; }, false},
        {"tracks swapped", [](Project& q) { q.tracks.swapItemsAt(1, 2); }, true},
        {"track added on top, sharing another's clips",
            [](Project& q) {
                const Track copy = q.tracks[3];
                q.tracks.insert(0, copy);
            },
            false},
        {"clip appended", [](Project& q) { q.tracks[0].clips.append(clipAt(30, 1)); }, true},
        {"track removed", [](Project& q) { q.tracks.removeAt(1); }, true},
        {"markers gone", [](Project& q) { q.markers.reset(); }, false},
        {"no clips", [](Project& q) { q = Project {}; }, true},
    };
    SnapModel kept;
    for (const auto& step : steps) {
        step.change(p);
        kept.rebuild(p);
        if (!step.ask)
            continue;
        SnapModel fresh;
        fresh.rebuild(p);
        for (double t = -0.5; t < 32; t += 0.05) {
            EXPECT_EQ(kept.snapScrub(t, 0.2), fresh.snapScrub(t, 0.2)) << step.name << " at " << t;
            EXPECT_EQ(kept.snapEdit(t, 7, 0.2), fresh.snapEdit(t, 7, 0.2)) << step.name << " at " << t;
            EXPECT_EQ(kept.snapEdit(t, 7, 0.2, moving, 1), fresh.snapEdit(t, 7, 0.2, moving, 1))
                << step.name << " at " << t;
        }
    }
}

} // namespace
} // namespace tx
