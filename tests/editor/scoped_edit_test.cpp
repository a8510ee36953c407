/*
 * Checks how a scoped edit is carried out, left unchanged or refused, and where a refusal is then
 * shown. An edit takes a scope that picks the candidate tracks and a change that works on the
 * project. The tests load a project, run the edit, then compare the result with the project and
 * the undo step count. The last test hands ready-made results to showRefusal and watches the
 * status line and the fake dialogs.
 */
#include "dialog_fakes.h"
#include "support/editor_fixture.h"

#include "editor/refusal.h"

namespace tx::test {

namespace {

class ScopedEdit : public EditOps {
protected:
    // Default tracks: 0 "Video 3", 1 "Video 2", 2 "Video 1", 3 "Audio 1", 4 "Audio 2"; a clip on
    // Video 1 and one on Audio 1.
    void SetUp() override
    {
        EditOps::SetUp();
        Project p;
        p.tracks[2].clips = {makeClip(QStringLiteral("V"), 0, 4)};
        p.tracks[3].clips = {makeClip(QStringLiteral("A"), 0, 4)};
        load(p);
    }
    // Mutes every clip of the tracks the scope allows.
    EditResult muteAll(const EditScope& scope)
    {
        // The loop asks the scope about each track itself: one open candidate is enough for the
        // edit to go ahead, and the change is handed the whole project, shut-out tracks included.
        return model->edit(QStringLiteral("Mute All"), scope, [&scope](Project& p) {
            for (Track& t : p.tracks)
                if (scope.allows(t))
                    for (Clip& c : t.clips)
                        c.muted = true;
        });
    }
};

TEST_F(ScopedEdit, RefusesWhenEveryCandidateTrackIsShutOutAndChangesNothing)
{
    // The video tracks' flags, whether the scope counts hidden tracks, and the outcome.
    struct Case {
        const char* name;
        bool locked, hidden, hiddenCount, refused;
    };
    // Hidden shuts a track out only when the scope does not count hidden tracks, so the same flags
    // give an edit in the second row and a refusal in the third. Locked shuts it out in both rows
    // that set it.
    const Case cases[] = {
        {"locked", true, false, true, true},
        {"hidden, hidden tracks count", false, true, true, false},
        {"hidden, hidden tracks do not count", false, true, false, true},
        {"locked and hidden", true, true, true, true},
        {"open", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p = project();
        for (Track& t : p.tracks)
            if (t.kind == TrackKind::video) {
                t.locked = c.locked;
                t.hidden = c.hidden;
            }
        load(p);
        // A known text, so that a status written by the edit itself would show up in the refused
        // branch.
        model->setStatus(QStringLiteral("before"));
        EditScope scope = EditScope::of(TrackKind::video, c.hiddenCount);
        scope.refusal = QStringLiteral("Unlock a video track first.");
        const EditResult r = muteAll(scope);
        if (c.refused) {
            EXPECT_TRUE(r.refusedEdit());
            EXPECT_EQ(r.status, scope.refusal);
            EXPECT_EQ(project(), p);
            EXPECT_EQ(steps(), 0u);
            // The model leaves the showing of a refusal to its caller.
            EXPECT_EQ(model->status(), QStringLiteral("before"));
        } else {
            EXPECT_TRUE(r.changed);
            EXPECT_TRUE(clips(2)[0].muted);
            EXPECT_FALSE(clips(3)[0].muted); // not a candidate
            expectOneUndoStepBackTo(p);
        }
    }
}

TEST_F(ScopedEdit, NoCandidateTrackOrNoChangeIsUnchangedNotRefused)
{
    Project p = project();
    p.tracks[3].locked = true;
    p.tracks[4].locked = true;
    load(p);
    // Every track is a candidate and three video tracks are open: the audio clip stays.
    EXPECT_TRUE(muteAll(EditScope {}).changed);
    EXPECT_FALSE(clips(3)[0].muted);

    // Loading again puts the step count back to zero after the mute above, which the last check
    // needs.
    load(p);
    // With no candidate at all there is nothing to unlock, so the result is unchanged; a refusal
    // needs at least one candidate that is shut out.
    const auto none = [](const Track&) { return false; };
    const EditResult empty = model->edit(QStringLiteral("X"), EditScope {none}, [](Project&) {});
    EXPECT_FALSE(empty.changed);
    EXPECT_FALSE(empty.refusedEdit());
    EXPECT_EQ(steps(), 0u);
}

TEST_F(ScopedEdit, ShowsARefusalWhereTheCallerChose)
{
    FakeDialogs dialogs;
    hooks.dialogs = &dialogs;
    // The model is dropped and made again after the hook is set, so that the new one is built with
    // the fake dialogs.
    model.reset();
    make();
    model->setStatus(QStringLiteral("before"));

    showRefusal(*model, EditResult::done());
    showRefusal(*model, EditResult::unchanged(), RefusalShown::alert);
    EXPECT_EQ(model->status(), QStringLiteral("before"));
    EXPECT_TRUE(dialogs.alerts.empty());

    showRefusal(*model, EditResult::refused(QStringLiteral("Track is locked.")));
    EXPECT_EQ(model->status(), QStringLiteral("Track is locked."));
    showRefusal(*model, EditResult::refused(QStringLiteral("The music track is locked")), RefusalShown::alert,
        QStringLiteral("Unlock it first."));
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].first, QStringLiteral("The music track is locked"));
    EXPECT_EQ(dialogs.alerts[0].second, QStringLiteral("Unlock it first."));
}

} // namespace

} // namespace tx::test
