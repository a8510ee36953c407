#include "editor/dialog_fakes.h"
#include "model/speed_ramps.h"
#include "support/editor_fixture.h"
#include "tools/speed/retiming.h"
#include "tools/speed/speed_tools.h"

#include <functional>

namespace tx::test {

namespace {

// Every speed operation on a clip whose track is locked: refused with its status text, shown on
// the status line, and neither the project nor the undo history moves. No render starts, so no
// media file is needed.
class SpeedLocks : public EditOps {
protected:
    void SetUp() override
    {
        hooks.dialogs = &dialogs;
        make();
    }
    FakeDialogs dialogs;
};

TEST_F(SpeedLocks, EveryOperationOnALockedTrackIsRefusedAndChangesNothing)
{
    const MediaItem movie = media(10);
    Project p;
    p.media = {movie};
    Clip slow = makeClip(QStringLiteral("slow"), 0, 4, movie.id);
    slow.speed = 0.5;
    p.tracks[2].clips = {slow};
    p.tracks[2].locked = true;
    const QUuid id = slow.id;

    struct Case {
        const char* name;
        std::function<EditResult(EditorModel&)> run;
        QString status;
    };
    const Case cases[] = {
        {"speed", [&](EditorModel& m) { return setSpeed(m, id, 2); }, Retiming::speedRefusal},
        {"ramp",
            [&](EditorModel& m) {
                return setRamp(m, id, QList<SpeedPoint> {{0, 1}, {1, 2}});
            },
            Retiming::speedRefusal},
        {"pitch", [&](EditorModel& m) { return setKeepPitch(m, id, false); }, Retiming::speedRefusal},
        {"freeze", [](EditorModel& m) { return freezeFrame(m); }, EditorModel::lockedRefusal},
        {"reverse", [&](EditorModel& m) { return reverseClip(m, id); }, EditorModel::lockedRefusal},
        {"smooth", [&](EditorModel& m) { return smoothSlowMotion(m, id, QStringLiteral("blend")); },
            EditorModel::lockedRefusal},
        {"smooth off", [&](EditorModel& m) { return smoothSlowMotion(m, id, std::nullopt); },
            EditorModel::lockedRefusal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(p);
        model->setSelection(Selection::clip(id)); // the freeze frame's clip
        model->seek(1, true);
        model->setStatus({});
        const EditResult r = c.run(*model);
        EXPECT_TRUE(r.refusedEdit());
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(model->status(), c.status);
        EXPECT_EQ(project(), p);
        EXPECT_EQ(steps(), 0u);
        EXPECT_TRUE(model->conversions().isEmpty()) << "no render was started";
    }
    EXPECT_TRUE(dialogs.alerts.empty());
}

// Each speed operation names its own undo step; steps further apart than the merge window stay
// apart.
TEST_F(SpeedLocks, EachOperationNamesItsUndoStep)
{
    Project p;
    p.tracks[2].clips = {makeClip(QStringLiteral("A"), 0, 10)};
    load(p);
    const QUuid id = p.tracks[2].clips[0].id;
    EXPECT_TRUE(setSpeed(*model, id, 2).changed);
    clock.advance(1);
    EXPECT_TRUE(setRamp(*model, id, SpeedRamps::presets()[0].points).changed);
    clock.advance(1);
    EXPECT_TRUE(setKeepPitch(*model, id, false).changed);
    ASSERT_EQ(steps(), 3u);
    for (const auto& step : model->undoStack())
        EXPECT_EQ(step.label, QStringLiteral("Adjust speed"));
}

} // namespace

} // namespace tx::test
