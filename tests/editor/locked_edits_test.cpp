#include "support/editor_fixture.h"
#include "support/scoped_switch.h"

#include "editor/effect_preset_ref.h"
#include "editor/title_template.h"

#include <functional>

namespace tx::test {

namespace {

EffectPresetRef lockedEditsLook()
{
    EffectPresetRef p;
    p.id = QStringLiteral("look.test");
    p.name = QStringLiteral("Test look");
    EffectInstance e;
    e.presetID = p.id;
    e.engine = QStringLiteral("hue");
    p.layers = {e};
    return p;
}

TransitionPresetRef lockedEditsDissolve()
{
    TransitionPresetRef t;
    t.id = QStringLiteral("t.cross-dissolve");
    t.name = QStringLiteral("Cross Dissolve");
    t.engine = QStringLiteral("dissolve");
    return t;
}

// The faults of edits outside their scope seen while a test makes them on purpose; in a debug
// build the fault would otherwise end the program.
std::vector<QString> lockedEditsFaults;
void keepLockedEditsFault(const QString& message)
{
    lockedEditsFaults.push_back(message);
}

// Default tracks: 0 "Video 3", 1 "Video 2", 2 "Video 1", 3 "Audio 1", 4 "Audio 2".
constexpr int lockedV1 = 2;
constexpr int lockedA1 = 3;

class LockedEdits : public EditOps {
protected:
    void SetUp() override
    {
        EditOps::SetUp();
        EditorHooks h = model->hooks();
        h.transitionPresets = [] { return QList<TransitionPresetRef> {lockedEditsDissolve()}; };
        model->setHooks(h);
    }

    // Footage with sound: "A" 0..4 and "B" 4..8 touching on Video 1, each with an effect; a picture
    // "P" on Video 2 linked to its sound on Audio 1; a marker at 2; the tracks of `locked` locked.
    Project base(const QList<int>& locked)
    {
        Project p;
        p.media = {media(30)};
        const QUuid m = p.media[0].id;
        Clip a = makeClip(QStringLiteral("A"), 0, 4, m);
        Clip b = makeClip(QStringLiteral("B"), 4, 4, m);
        EffectInstance fx;
        fx.engine = QStringLiteral("blur");
        a.effects = {fx};
        b.effects = {fx};
        p.tracks[lockedV1].clips = {a, b};
        const QUuid link = QUuid::createUuid();
        Clip picture = makeClip(QStringLiteral("P"), 10, 4);
        picture.linkID = link;
        picture.muted = true;
        Clip sound = makeClip(QStringLiteral("P (sound)"), 10, 4);
        sound.linkID = link;
        p.tracks[1].clips = {picture};
        p.tracks[lockedA1].clips = {sound};
        p.markers = QList<Marker> {Marker {QUuid::createUuid(), 2.0, QStringLiteral("M")}};
        for (int i : locked)
            p.tracks[i].locked = true;
        return p;
    }

    QUuid clipOn(int track, int index) const { return project().tracks[track].clips[index].id; }
};

TEST_F(LockedEdits, EveryOperationOnALockedTrackIsRefusedAndChangesNothing)
{
    const QList<int> allTracks {0, 1, 2, 3, 4};
    struct Case {
        const char* name;
        QList<int> locked;
        std::function<EditResult()> run;
        bool statusShown = true; // the command puts its refusal on the status line itself
    };
    const Case cases[] = {
        {"split at playhead", {lockedV1}, [&] { return model->splitAtPlayhead(); }},
        {"blade", {lockedV1}, [&] { return model->blade(clipOn(lockedV1, 0), 2); }, false},
        {"delete selected", {lockedV1}, [&] { return model->deleteSelected(); }, false},
        {"ripple delete", {lockedV1}, [&] { return model->deleteSelected(true); }, false},
        {"duplicate", {lockedV1}, [&] { return model->duplicateSelected(); }},
        {"drag a clip", {lockedV1},
            [&] {
                return model->move(clipOn(lockedV1, 0), 20, std::nullopt, EditorModel::EditSource::dragged);
            },
            false},
        {"drag an edge", {lockedV1},
            [&] {
                return model->trim(clipOn(lockedV1, 0), 1, std::nullopt, EditorModel::EditSource::dragged);
            },
            false},
        {"move onto a locked track", {lockedV1}, [&] { return model->move(clipOn(1, 0), 20, lockedV1); },
            false},
        {"separate sound", {lockedV1}, [&] { return model->detachAudio(clipOn(lockedV1, 0)); }},
        {"separate all sound", {lockedV1}, [&] { return model->detachAllAudio(); }},
        {"unlink", {lockedA1}, [&] { return model->unlink(clipOn(1, 0)); }},
        {"crossfade", {lockedV1}, [&] { return model->crossfade(model->cuts(lockedV1).first()); }},
        {"cut at markers", allTracks, [&] { return model->cutAtMarkers(); }},
        {"place media", {lockedV1}, [&] { return model->place(project().media[0], lockedV1, 20); }},
        {"apply effect", {lockedV1}, [&] { return model->apply(lockedEditsLook(), clipOn(lockedV1, 0)); }},
        {"apply transition", {lockedV1},
            [&] { return model->applyTransition(lockedEditsDissolve(), clipOn(lockedV1, 1)); }},
        {"transition on cuts", {lockedV1},
            [&] { return model->applyTransitionToCuts(lockedEditsDissolve(), {clipOn(lockedV1, 1)}); }},
        {"transition on all cuts", {lockedV1},
            [&] { return model->applyTransitionToAllCuts(lockedEditsDissolve()); }},
        {"copy effects to track", {lockedV1}, [&] { return model->copyEffectsToTrack(clipOn(lockedV1, 0)); }},
        {"delete track", {lockedV1}, [&] { return model->deleteTrack(project().tracks[lockedV1].id); }},
        {"remove empty tracks", {0, 4}, [&] { return model->removeEmptyTracks(); }},
        {"move track", {lockedV1}, [&] { return model->moveTrack(project().tracks[lockedV1].id, -1); }},
        {"replace background", {lockedV1}, [&] { return model->replaceBackground(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(base(c.locked));
        model->setPlayhead(2);
        model->setSelection(Selection::clip(clipOn(lockedV1, 0)));
        model->setStatus(QStringLiteral("before"));
        const Project before = project();

        const EditResult r = c.run();

        EXPECT_TRUE(r.refusedEdit());
        EXPECT_EQ(project(), before);
        EXPECT_EQ(steps(), 0u);
        EXPECT_FALSE(model->canRedo());
        if (c.statusShown) {
            EXPECT_EQ(model->status(), r.status);
        }
    }
}

// A title's new track goes on top; a solid's, a background, under every video track.
TEST_F(LockedEdits, ATitleOrSolidWithEveryVideoTrackLockedGoesOnANewTrackAndLeavesThemAlone)
{
    const struct {
        std::function<EditResult()> run;
        int made; // the new track's index
    } runs[] = {
        {[&] {
             return model->addTitle(TitleTemplate(QStringLiteral("Lower third"), TitleSettings {}, -360, 5));
         },
            0},
        {[&] {
             return model->addSolid(RGBA {1, 0, 0, 1}, QStringLiteral("Red"));
         },
            3},
    };
    for (const auto& [run, made] : runs) {
        load(base({0, 1, 2}));
        model->setPlayhead(2);
        const Project before = project();
        EXPECT_TRUE(run().changed);
        ASSERT_EQ(project().tracks.size(), before.tracks.size() + 1);
        EXPECT_FALSE(project().tracks[made].locked);
        EXPECT_EQ(project().tracks[made].kind, TrackKind::video);
        EXPECT_EQ(project().tracks[made].clips.size(), 1);
        for (int i = 0; i < before.tracks.size(); ++i)
            EXPECT_EQ(project().tracks[i < made ? i : i + 1], before.tracks[i]) << "track " << i;
        expectOneUndoStepBackTo(before);
    }
}

TEST_F(LockedEdits, TheSameOperationsChangeTheTrackOnceItIsOpen)
{
    // The refusals above come from the lock: each operation does its change with nothing locked.
    const std::function<EditResult()> runs[] = {
        [&] { return model->splitAtPlayhead(); },
        [&] { return model->duplicateSelected(); },
        [&] { return model->detachAudio(clipOn(lockedV1, 0)); },
        [&] { return model->unlink(clipOn(1, 0)); },
        [&] { return model->apply(lockedEditsLook(), clipOn(lockedV1, 0)); },
        [&] { return model->applyTransitionToAllCuts(lockedEditsDissolve()); },
        [&] { return model->copyEffectsToTrack(clipOn(lockedV1, 0)); },
        [&] { return model->moveTrack(project().tracks[lockedV1].id, -1); },
    };
    for (const auto& run : runs) {
        load(base({}));
        model->setPlayhead(2);
        model->setSelection(Selection::clip(clipOn(lockedV1, 0)));
        const Project before = project();
        EXPECT_TRUE(run().changed);
        expectOneUndoStepBackTo(before);
    }
}

TEST_F(LockedEdits, AChangeOutsideItsScopeIsRefusedWhole)
{
    // A faulty change: it is about Video 1 but also empties the locked Audio 1, and adds a track.
    load(base({lockedA1}));
    const Project before = project();
    strayEdits = 2; // the two faulty edits below
    lockedEditsFaults.clear();
    EditorDocument::ScopeFault buildFault = nullptr;
    EditorDocument::ScopeFault taken = nullptr; // the handler the switch took back
    {
        const ScopedSwitch kept([&] { buildFault = EditorDocument::setScopeFault(&keepLockedEditsFault); },
            [&] { taken = EditorDocument::setScopeFault(buildFault); });
        const EditResult r
            = model->edit(QStringLiteral("Faulty"), EditScope::of(TrackKind::video), [](Project& p) {
                  p.tracks[lockedV1].clips.clear();
                  p.tracks[lockedA1].clips.clear();
                  p.tracks.append(Track());
              });
        EXPECT_TRUE(r.refusedEdit());
        EXPECT_EQ(project(), before);
        EXPECT_EQ(steps(), 0u);

        // Removing a track the scope does not allow, or reordering it, are told apart by id: the
        // first is refused, the second is no change of the track.
        const EditResult removed = model->edit(QStringLiteral("Faulty"), EditScope::of(TrackKind::video),
            [](Project& p) { p.tracks.removeAt(lockedA1); });
        EXPECT_TRUE(removed.refusedEdit());
        EXPECT_EQ(project(), before);
    }
    EXPECT_EQ(taken, &keepLockedEditsFault);
    ASSERT_EQ(lockedEditsFaults.size(), 2u);
    EXPECT_EQ(lockedEditsFaults[0],
        QStringLiteral("EditorModel::edit: \"Faulty\" changed track \"Audio 1\" outside its scope"));
    const EditResult reordered = model->edit(
        QStringLiteral("Move track"), noTracks(), [](Project& p) { p.tracks.swapItemsAt(3, 4); });
    EXPECT_TRUE(reordered.changed);
    EXPECT_EQ(project().tracks[4], before.tracks[3]);
}

TEST_F(LockedEdits, ACheckOfThousandsOfClipsComparesTheUntouchedTracksByIdentity)
{
    // A locked track of 5000 clips beside the one an edit changes: the check passes without a
    // copy of the locked track's list, which stays shared with the project before the edit.
    Project p;
    QList<Clip> many;
    for (int i = 0; i < 5000; ++i)
        many.append(makeClip(QStringLiteral("c"), i, 1));
    p.tracks[lockedA1].clips = many;
    p.tracks[lockedA1].locked = true;
    p.tracks[lockedV1].clips = {makeClip(QStringLiteral("A"), 0, 4)};
    load(p);
    const EditResult r = model->edit(QStringLiteral("Adjust"), EditScope::of(TrackKind::video),
        [](Project& q) { q.tracks[lockedV1].clips[0].muted = true; });
    EXPECT_TRUE(r.changed);
    EXPECT_TRUE(project().tracks[lockedA1].clips.isSharedWith(many));
}

} // namespace

} // namespace tx::test
