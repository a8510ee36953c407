/*
 * Checks how the timeline's scale (`pps`) and scroll respond to fitting, zooming and following the
 * playhead, and how the playhead jumps between edit points or by whole seconds. The tests drive
 * one model from the fixture and read its state back. Within a test the steps build on each other,
 * since scale, scroll and playhead carry over from one call to the next.
 */
#include "editor/viewport.h"
#include "support/editor_fixture.h"

namespace tx::test {

namespace {

class ViewportTest : public EditorFixture {
protected:
    void SetUp() override { makeReady(); }
};

TEST_F(ViewportTest, FitShowsTheProjectOrTenSecondsWithinTheZoomLimits)
{
    model->viewport().setScrollX(300);
    model->viewport().fitProject();
    // With no clips, ten seconds are fitted: 10 * 76 = 760 wide.
    EXPECT_DOUBLE_EQ(model->viewport().pps(), 76);
    EXPECT_DOUBLE_EQ(model->viewport().scrollX(), 0);

    Project p;
    p.tracks[2].clips = {makeClip("long", 0, 2000)};
    putProject(p);
    model->viewport().fitProject();
    // Filling the same 760 with 2000 s would need 0.38, so the lower limit of 2 applies.
    EXPECT_DOUBLE_EQ(model->viewport().pps(), 2);
}

TEST_F(ViewportTest, ZoomKeepsTheAnchorInPlaceUnlessThatScrollsBeforeZero)
{
    model->viewport().setPps(500);
    model->viewport().zoom(1.4);
    // 500 * 1.4 = 700, held at the upper limit of 600.
    EXPECT_DOUBLE_EQ(model->viewport().pps(), 600);

    model->viewport().setPps(80);
    model->viewport().setScrollX(500); // 10 s drawn at x = 300
    model->viewport().zoom(1.4, 10.0);
    EXPECT_DOUBLE_EQ(model->viewport().pps(), 112);
    EXPECT_DOUBLE_EQ(10.0 * model->viewport().pps() - model->viewport().scrollX(), 300);

    model->viewport().zoom(0.1, 10.0); // keeping the anchor would need a negative scroll
    EXPECT_DOUBLE_EQ(model->viewport().scrollX(), 0);
}

TEST_F(ViewportTest, FollowTurnsAPageNearTheRightEdgeOrWhenThePlayheadIsLeftOfTheView)
{
    Project p;
    p.tracks[2].clips = {makeClip("A", 0, 60)};
    putProject(p);
    model->viewport().setPps(80);
    model->viewport().setScrollX(0);
    model->setPlayhead(9.0); // x = 720: inside
    model->viewport().follow();
    EXPECT_DOUBLE_EQ(model->viewport().scrollX(), 0);
    model->setPlayhead(9.63); // x = 770.4
    model->viewport().follow();
    // The page turn puts the playhead 60 from the left edge: 770.4 - 60 here, and 80 - 60 = 20
    // below.
    EXPECT_NEAR(model->viewport().scrollX(), 710.4, 1e-9);
    model->setPlayhead(1.0);
    model->viewport().follow();
    EXPECT_DOUBLE_EQ(model->viewport().scrollX(), 20);
}

TEST_F(ViewportTest, EditPointJumpsSkipPointsWithinAMillisecond)
{
    EXPECT_EQ(model->editTimes(), std::vector<double> {0.0});
    Project p;
    p.tracks[2].clips = {makeClip("A", 1, 4), makeClip("B", 5, 3)};
    p.tracks[3].clips = {makeClip("S", 2, 3)};
    putProject(p);
    // A ends, B starts and S ends at 5, yet 5 is listed once.
    EXPECT_EQ(model->editTimes(), (std::vector<double> {0, 1, 2, 5, 8}));

    model->seek(1.0005, true);
    model->goToNextEdit();
    EXPECT_DOUBLE_EQ(model->playhead(), 2);
    model->goToPreviousEdit();
    EXPECT_DOUBLE_EQ(model->playhead(), 1);
    model->goToPreviousEdit();
    EXPECT_DOUBLE_EQ(model->playhead(), 0);
    model->goToPreviousEdit();
    EXPECT_DOUBLE_EQ(model->playhead(), 0);
    model->seek(8, true);
    model->setStatus(QString());
    // Nothing lies after 8, so the playhead stays and the cleared status stays empty.
    model->goToNextEdit();
    EXPECT_DOUBLE_EQ(model->playhead(), 8);
    EXPECT_EQ(model->status(), QString());
}

TEST_F(ViewportTest, SecondStepsPauseAndClamp)
{
    Project p;
    p.tracks[2].clips = {makeClip("A", 0, 5)};
    putProject(p);
    model->togglePlay();
    model->stepSeconds(1);
    EXPECT_FALSE(model->playing());
    EXPECT_NEAR(model->playhead(), 1, 1e-9);
    model->stepSeconds(-3);
    EXPECT_DOUBLE_EQ(model->playhead(), 0);
}

} // namespace

} // namespace tx::test
