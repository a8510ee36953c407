// The mixer window's master fader against locked tracks. Built where the interface is (it needs the
// mixer's library); the mixer's other operations are in locked_tools_test.cpp.
#include "locked_tools.h"
#include "ui/mixer/master_strip.h"

namespace tx::test {

namespace {

TEST_F(LockedTools, TheMasterFaderBelongsToNoTrackAndLeavesTheLockedTracksAsTheyWere)
{
    // The master level is outside the tracks, so no lock stops it: with every track locked a move
    // is one undo step that changes the master level and nothing else.
    start(lockedEvery);
    const Project before = project();

    setMasterVolume(*model, 0.5);

    EXPECT_EQ(project().masterVolume, 0.5);
    EXPECT_EQ(project().tracks, before.tracks);
    Project back = project();
    back.masterVolume = before.masterVolume;
    EXPECT_EQ(back, before);
    expectOneUndoStepBackTo(before);
}

} // namespace

} // namespace tx::test
