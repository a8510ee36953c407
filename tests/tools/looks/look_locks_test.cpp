#include "editor/dialog_fakes.h"
#include "support/editor_fixture.h"
#include "tools/looks/look_commands.h"
#include "tools/looks/reframe_commands.h"

#include <functional>

namespace tx::test {

namespace {

// Every look command and Auto Reframe, on one clip or on every clip, when the only video track
// holding clips is locked and the others are locked too: refused at once with the lock's status
// text on the status line, the project and the undo history as they were.
class LookLocks : public EditOps {
protected:
    void SetUp() override
    {
        hooks.dialogs = &dialogs;
        make();
    }
    FakeDialogs dialogs;
};

TEST_F(LookLocks, EveryCommandOnALockedTrackIsRefusedAndChangesNothing)
{
    MediaItem wide = media(10, false);
    wide.size = {1920, 800}; // bars in a 16:9 frame
    Project p;
    p.media = {wide};
    Clip clip = makeClip(QStringLiteral("C"), 0, 5, wide.id);
    clip.effects = {EffectInstance {}};
    p.tracks[2].clips = {clip};
    for (Track& t : p.tracks)
        if (t.kind == TrackKind::video)
            t.locked = true;

    struct Case {
        const char* name;
        std::function<EditResult(EditorModel&, bool)> run;
    };
    const Case cases[] = {
        {"retouch",
            [](EditorModel& m, bool every) { return applyRetouch(m, QStringLiteral("Natural"), every); }},
        {"remove retouch", [](EditorModel& m, bool every) { return removeRetouch(m, every); }},
        {"fill", [](EditorModel& m, bool every) { return fillBlackBars(m, every); }},
        {"remove fill", [](EditorModel& m, bool every) { return removeBlurFill(m, every); }},
        {"reframe", [](EditorModel& m, bool every) { return autoReframe(m, every); }},
    };
    for (const Case& c : cases)
        for (const bool every : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (every ? " every clip" : " this clip"));
            load(p);
            model->setSelection(Selection::clip(clip.id));
            model->setStatus({});
            const EditResult r = c.run(*model, every);
            EXPECT_TRUE(r.refusedEdit());
            EXPECT_EQ(r.status, EditorModel::lockedRefusal);
            EXPECT_EQ(model->status(), EditorModel::lockedRefusal);
            EXPECT_EQ(project(), p);
            EXPECT_EQ(steps(), 0u);
        }
    EXPECT_TRUE(dialogs.alerts.empty());
}

} // namespace

} // namespace tx::test
