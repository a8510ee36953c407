#include "presets/library.h"
#include "support/editor_fixture.h"
#include "tools/auto/auto_tools.h"
#include "tools/auto/batch_operations.h"

#include <functional>

namespace tx::test {

namespace {

using LockedTracks = EditOps;

// Every batch operation and automatic tool on a project whose every track is locked: refused at
// once with the lock's status text on the status line, the project and the undo history as they
// were, and no analysis started.
TEST_F(LockedTracks, EveryOperationIsRefusedAndChangesNothing)
{
    const MediaItem sound = media(20);
    Project p;
    p.media = {sound};
    Clip picture = makeClip(QStringLiteral("A"), 0, 4, sound.id);
    picture.transitionIn = TransitionInstance {QStringLiteral("t"), QStringLiteral("dissolve"), 0.5, {}};
    p.tracks[2].clips = {picture};
    p.tracks[3].clips = {makeClip(QStringLiteral("song"), 0, 20, sound.id)}; // for Beat Sync
    for (Track& t : p.tracks)
        t.locked = true;
    const QString preset = Library::presets().front().id;

    struct Case {
        const char* name;
        std::function<EditResult(EditorModel&)> run;
    };
    const Case cases[] = {
        {"effect on all", [&](EditorModel& m) { return applyEffectToAll(m, preset); }},
        {"transition lengths", [](EditorModel& m) { return setAllTransitionLengths(m, 0.2); }},
        {"fade ends", [](EditorModel& m) { return fadeEnds(m, 1); }},
        {"quick on all", [](EditorModel& m) { return quickOnAll(m, QuickTransform::Key::fadeIn); }},
        {"audio effect on all",
            [](EditorModel& m) { return addAudioFXToAll(m, AudioFXKind::compressor, {}); }},
        {"beat sync", [](EditorModel& m) { return beatSync(m); }},
        {"scene detect", [&](EditorModel& m) { return sceneDetect(m, picture.id); }},
        {"silence cut", [&](EditorModel& m) { return silenceCut(m, picture.id); }},
        {"auto enhance", [&](EditorModel& m) { return autoEnhance(m, picture.id); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(p);
        model->setStatus({});
        const EditResult r = c.run(*model);
        EXPECT_TRUE(r.refusedEdit());
        EXPECT_EQ(r.status, EditorModel::lockedRefusal);
        EXPECT_EQ(model->status(), EditorModel::lockedRefusal);
        EXPECT_EQ(project(), p);
        EXPECT_EQ(steps(), 0u);
    }
}

// A locked track among open ones is left as it is by the operations that once changed every track.
TEST_F(LockedTracks, FadesAndTransitionLengthsPassOverALockedTrack)
{
    Project p;
    Clip clip = makeClip(QStringLiteral("A"), 0, 4);
    clip.transitionIn = TransitionInstance {QStringLiteral("t"), QStringLiteral("dissolve"), 0.5, {}};
    p.tracks[2].clips = {clip};
    p.tracks[1].clips = {clip};
    p.tracks[1].clips[0].id = QUuid::createUuid();
    p.tracks[1].locked = true;
    load(p);
    EXPECT_TRUE(fadeEnds(*model, 1).changed);
    EXPECT_TRUE(setAllTransitionLengths(*model, 0.2).changed);
    EXPECT_EQ(clips(2)[0].fadeIn, 1.0);
    EXPECT_DOUBLE_EQ(clips(2)[0].transitionIn->duration, 0.2);
    EXPECT_EQ(clips(1)[0], p.tracks[1].clips[0]);
}

} // namespace

} // namespace tx::test
