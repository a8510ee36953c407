/*
 * Runs the timecode box against a live editor model: a box is opened, given text, then committed
 * or cancelled, and the playhead, status line and log show the result. Work that finishes later is
 * driven by hand, with focus waiting for the scheduler and seeks staying in flight until
 * landSeek() completes them.
 */
#include "support/editor_fixture.h"

#include "editor/timecode_box_model.h"

namespace tx::test {

namespace {

class TimecodeBox : public EditorFixture {
protected:
    void SetUp() override
    {
        makeReadyWith(sample()); // 8 s at 30 fps
    }
};

TEST_F(TimecodeBox, ShowsThePlayheadAndTheLength)
{
    TimecodeBoxModel box(*model, true);
    model->setPlayhead(1.5);
    // At 30 fps the half second is 15 frames.
    EXPECT_EQ(box.readout(), QStringLiteral("00:00:01:15"));
    EXPECT_EQ(box.durationText(), QStringLiteral("/ 00:00:08:00"));
}

TEST_F(TimecodeBox, OnlyTheBoxThatAnswersTheRequestOpensAndItFocusesOnTheNextTurn)
{
    TimecodeBoxModel viewer(*model, true);
    TimecodeBoxModel strip(*model, false);
    model->setPlayhead(2.0);
    viewer.goToRequested();
    strip.goToRequested();
    EXPECT_TRUE(viewer.editing());
    EXPECT_FALSE(strip.editing());
    EXPECT_EQ(viewer.text(), QStringLiteral("00:00:02:00"));
    // The box opens at once but takes focus only when the scheduler runs, so this check has to
    // come before runPending().
    EXPECT_FALSE(viewer.focused());
    scheduler.runPending();
    EXPECT_TRUE(viewer.focused());
}

TEST_F(TimecodeBox, CommitJumpsClampedAndSnappedWithoutAScrubLine)
{
    TimecodeBoxModel box(*model, true);
    box.beginEditing();
    // This reads as 90 s, far past the 8 s project, so the jump stops at the end.
    box.setText(QStringLiteral("1:30"));
    box.commit();
    EXPECT_FALSE(box.editing());
    EXPECT_DOUBLE_EQ(model->playhead(), 8.0);
    while (!player->inFlight.empty())
        landSeek();
    EXPECT_EQ(player->seeks.back().toleranceBefore, 0.0);

    box.beginEditing();
    box.setText(QStringLiteral("0:4:29")); // 4.9667 s snaps to the clip edge at 5
    box.commit();
    EXPECT_DOUBLE_EQ(model->playhead(), 5.0);
    while (!player->inFlight.empty())
        landSeek();
    // Flushed first, so that lines still waiting to be written are in the text that is searched.
    log.flush();
    EXPECT_FALSE(log.text().contains(QStringLiteral("SCRUB")));
}

TEST_F(TimecodeBox, TextThatIsNoTimeKeepsThePlayheadAndShowsTheHint)
{
    TimecodeBoxModel box(*model, true);
    model->seek(3.0, true);
    box.beginEditing();
    box.setText(QStringLiteral("soon"));
    box.commit();
    EXPECT_DOUBLE_EQ(model->playhead(), 3.0);
    EXPECT_EQ(model->status(), QStringLiteral("Type a time like 1:30, 90 or 00:01:30:12."));
    EXPECT_FALSE(box.editing());

    box.beginEditing();
    // "1" is a valid time, so a playhead still at 3 s shows that cancel() dropped the text.
    box.setText(QStringLiteral("1"));
    box.cancel();
    EXPECT_FALSE(box.editing());
    EXPECT_DOUBLE_EQ(model->playhead(), 3.0);
}

} // namespace

} // namespace tx::test
