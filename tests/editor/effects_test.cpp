/*
 * Exercises putting effects and transitions on clips through the model, and finding and selecting
 * the cuts that transitions go on. Tests load a project, call the model, then compare the clips,
 * status text, undo steps and recorded edits; the fixture's hooks collect the panel openings and
 * recent presets the model reports. Clips are addressed by id, and a cut shares the id of the clip
 * after it, which is why cut selections and transition targets are both sets of clip ids.
 */
#include "dialog_fakes.h"

#include "editor/effect_preset_ref.h"
#include "editor/timecode.h"

#include "platform/sys/defaults.h"

namespace tx::test {

namespace {

// Each call builds new `EffectInstance` objects, so two results have the same engines in the same
// order but are not the same instances.
EffectPresetRef threeLayers()
{
    EffectPresetRef p;
    p.id = "look.teal";
    p.name = "Teal & Orange";
    for (const char* engine : {"hue", "curves", "grain"}) {
        EffectInstance e;
        e.presetID = p.id;
        e.engine = engine;
        p.layers.append(e);
    }
    return p;
}

TransitionPresetRef dissolve()
{
    TransitionPresetRef t;
    t.id = "t.cross-dissolve";
    t.name = "Cross Dissolve";
    t.engine = "dissolve";
    t.params = {{"softness", 0.5}};
    return t;
}

EffectInstance effect(const char* engine)
{
    EffectInstance e;
    e.engine = engine;
    return e;
}

// Gathers what the model reports through its hooks, so a test can check both that a panel was
// asked for and for which clip or effect. `extend` stands in for the modifier key and can be
// switched between clicks.
class Effects : public DialogFixture {
protected:
    void SetUp() override
    {
        hooks.openEffectPanel = [this](const QUuid& c, const QUuid& e) { effectPanels.push_back({c, e}); };
        hooks.openTransitionPanel = [this](const QUuid& c) { transitionPanels.push_back(c); };
        hooks.noteRecentPreset = [this](const QString& id) { recent.push_back(id); };
        hooks.extendSelectionHeld = [this] { return extend; };
        // With no stored value the panels open, which the tests expecting a panel rely on. It is
        // cleared again afterwards so that a value stored by one test cannot change the next.
        Defaults::standard().remove("tx.autoPanels");
    }
    void TearDown() override { Defaults::standard().remove("tx.autoPanels"); }

    // "Video 1" holds A 0..1.2, B 1.2..6.2, C 6.2..9; "Audio 1" holds S 0..4 and T 4..8.
    static Project cutsProject()
    {
        // Neighbours touch exactly, which gives two cuts on track 2 (at 1.2 and 6.2) and one on
        // track 3 (at 4), three in all.
        Project p;
        p.tracks[2].clips = {makeClip("A", 0, 1.2), makeClip("B", 1.2, 5), makeClip("C", 6.2, 2.8)};
        p.tracks[3].clips = {makeClip("S", 0, 4), makeClip("T", 4, 4)};
        return p;
    }
    // Returns a reference into the model's current project. Copy the clip or its id before an edit
    // if the old values are needed afterwards.
    const Clip& at(int track, int i) const { return model->project().tracks[track].clips[i]; }

    std::vector<std::pair<QUuid, QUuid>> effectPanels;
    std::vector<QUuid> transitionPanels;
    std::vector<QString> recent;
    bool extend = false;
};

TEST_F(Effects, ApplyAppendsNewInstancesAndOpensThePanelOfTheFirst)
{
    Project p = cutsProject();
    p.tracks[2].clips[1].effects = {effect("blur")};
    start(p);
    const QUuid b = at(2, 1).id;

    (void)model->apply(threeLayers(), b);

    const Clip& clip = at(2, 1);
    // The blur already there stays first and the three new layers follow it, so the added ones are
    // at 1 to 3.
    ASSERT_EQ(clip.effects.size(), 4);
    EXPECT_EQ(clip.effects[0].engine, "blur");
    EXPECT_EQ(clip.effects[1].engine, "hue");
    EXPECT_EQ(clip.effects[3].engine, "grain");
    for (int i = 1; i < 4; ++i)
        EXPECT_NE(clip.effects[i].id, threeLayers().layers[i - 1].id);
    EXPECT_EQ(model->selection(), Selection::clip(b));
    EXPECT_EQ(model->status(), "Added Teal & Orange.");
    ASSERT_EQ(effectPanels.size(), 1u);
    // The panel is asked for once, for the first added layer at index 1, not for the existing blur
    // at index 0 or for each layer.
    EXPECT_EQ(effectPanels[0], std::make_pair(b, clip.effects[1].id));
    EXPECT_EQ(recent, std::vector<QString> {"look.teal"});
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0], RecordedEdit {RecordedEdit::EffectOnAll {"look.teal"}});
    // Three layers make one undo step, so a single undo must bring back the whole starting
    // project.
    ASSERT_EQ(model->undoStack().size(), 1u);
    model->undo();
    EXPECT_EQ(model->project(), p);
}

TEST_F(Effects, ApplyWithoutASelectedClipRefuses)
{
    start(cutsProject());
    (void)model->apply(threeLayers());
    EXPECT_EQ(model->status(), "Select a clip first, then pick an effect.");
    (void)model->apply(threeLayers(), QUuid::createUuid()); // a clip that is gone
    EXPECT_EQ(model->status(), "Select a clip first, then pick an effect.");
    EXPECT_FALSE(model->canUndo());
    EXPECT_TRUE(recorded.empty());
    EXPECT_TRUE(recent.empty());
}

TEST_F(Effects, PanelsStayClosedWhenTheSettingIsOff)
{
    start(cutsProject());
    Defaults::standard().setBool("tx.autoPanels", false);
    (void)model->apply(threeLayers(), at(2, 0).id);
    (void)model->applyTransition(dissolve(), at(2, 1).id);
    EXPECT_TRUE(effectPanels.empty());
    EXPECT_TRUE(transitionPanels.empty());
    // Anything but a Boolean counts as on.
    Defaults::standard().setString("tx.autoPanels", "no");
    (void)model->applyTransition(dissolve(), at(2, 1).id);
    EXPECT_EQ(transitionPanels.size(), 1u);
}

TEST_F(Effects, TransitionLastsHalfTheClipAtMostOneSecond)
{
    start(cutsProject());
    struct Case {
        int clip;
        double expected;
    };
    // Half of A's 1.2 s is 0.6 s, while half of B's 5 s is 2.5 s and is capped at 1 s.
    for (const Case c : {Case {0, 0.6}, Case {1, 1.0}}) {
        // A copy, because the call below changes the clip in the model while its name and start
        // are still needed for the expected status.
        const Clip target = at(2, c.clip);
        (void)model->applyTransition(dissolve(), target.id);
        const std::optional<TransitionInstance>& t = at(2, c.clip).transitionIn;
        ASSERT_TRUE(t);
        EXPECT_DOUBLE_EQ(t->duration, c.expected);
        EXPECT_EQ(t->presetID, "t.cross-dissolve");
        EXPECT_EQ(t->engine, "dissolve");
        EXPECT_EQ(t->params, dissolve().params);
        EXPECT_EQ(model->status(),
            "Added Cross Dissolve into " + target.name + " at " + Timecode::string(target.start, 30) + ".");
    }
    EXPECT_EQ(transitionPanels.size(), 2u);
    EXPECT_EQ(model->undoStack().size(), 2u);
    // A transition put on one given clip is not recorded, unlike an effect or a transition on all
    // cuts.
    EXPECT_TRUE(recorded.empty());
}

TEST_F(Effects, TransitionWithoutClipOrCutsRefuses)
{
    start(cutsProject());
    (void)model->applyTransition(dissolve());
    // Neither a clip id, a selected clip nor a selected cut says where the transition should go.
    EXPECT_EQ(model->status(), "Select the clip the transition should lead into.");
    EXPECT_FALSE(model->canUndo());
}

TEST_F(Effects, CutsFollowStartOrderWithinHalfAFrame)
{
    struct Case {
        std::int64_t fps;
        double gap;
        bool cut;
    };
    // Two clips form a cut when the gap or overlap between them is within half a frame. At 30 fps
    // that is about 0.0167 s, so 0.01 passes and 0.02 does not, in either direction; at 25 fps it
    // is 0.02 s, so 0.019 passes. A rate of 0 accepts 0.45 as 1 fps does, where the limit is 0.5
    // s.
    const Case cases[] = {
        {30, 0.01, true},
        {30, 0.02, false},
        {30, -0.01, true},
        {30, -0.02, false},
        {0, 0.45, true},
        {1, 0.45, true},
        {1, 0.55, false},
        {25, 0.019, true},
    };
    // One model serves all cases; each case replaces its whole project through an edit.
    wire();
    make();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps, gap " << c.gap);
        Project p;
        p.settings.fps = c.fps;
        Clip a = makeClip("A", 0, 2);
        Clip b = makeClip("B", 2 + c.gap, 2);
        b.transitionIn = TransitionInstance {};
        p.tracks[2].clips = {b, a}; // stored out of order
        (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
        const QList<Cut> cuts = model->cuts(2);
        ASSERT_EQ(cuts.size(), c.cut ? 1 : 0);
        if (c.cut) {
            // The cut lies where the later clip starts, not where the earlier one ends: with a gap
            // of -0.01 it is at 1.99 although A ends at 2. The last value is true because B was
            // given a transition.
            EXPECT_EQ(cuts[0], (Cut {2, 2 + c.gap, a.id, b.id, true}));
        }
    }
    // A track index out of range gives an empty list, so callers need not check it first.
    EXPECT_TRUE(model->cuts(-1).isEmpty());
    EXPECT_TRUE(model->cuts(99).isEmpty());
}

TEST_F(Effects, AllCutsJoinsTracksInOrderLockedOnesIncluded)
{
    Project p = cutsProject();
    p.tracks[3].locked = true;
    start(p);
    const QList<Cut> all = model->allCuts();
    ASSERT_EQ(all.size(), 3);
    // Both cuts of track 2 come before the one of track 3, in time order within the track. The
    // lock on track 3 does not hide its cut; locks matter only when a transition is applied.
    EXPECT_EQ(all[0].after, at(2, 1).id);
    EXPECT_EQ(all[1].after, at(2, 2).id);
    EXPECT_EQ(all[2].trackIndex, 3);
    EXPECT_EQ(all[2].id(), at(3, 1).id);
}

TEST_F(Effects, ClickingCutsSelectsAndExtendsWithAModifier)
{
    start(cutsProject());
    const QList<Cut> cuts = model->cuts(2);

    // A plain click does three things: it selects the cut, selects the clip after it and moves the
    // playhead to the cut's time.
    model->clickCut(cuts[0]);
    EXPECT_EQ(model->selectedCuts(), QSet<QUuid> {cuts[0].id()});
    EXPECT_EQ(model->selection(), Selection::clip(cuts[0].after));
    EXPECT_DOUBLE_EQ(model->playhead(), 1.2);
    EXPECT_EQ(model->status(), "Cut selected. Drop or double-click a transition to put it here.");

    extend = true;
    model->clickCut(cuts[1]);
    EXPECT_EQ(model->selectedCuts().size(), 2);
    // Extending adds the second cut and moves the playhead there, but the selected clip remains
    // the one from the first click.
    EXPECT_EQ(model->selection(), Selection::clip(cuts[0].after));
    EXPECT_DOUBLE_EQ(model->playhead(), 6.2);
    EXPECT_EQ(model->status(), "2 cuts selected. Pick a transition to put it on all of them.");

    // A transition chosen now goes on both later clips.
    (void)model->applyTransition(dissolve());
    EXPECT_TRUE(at(2, 1).transitionIn);
    EXPECT_TRUE(at(2, 2).transitionIn);
    EXPECT_FALSE(at(2, 0).transitionIn);
    EXPECT_EQ(model->status(), "Added Cross Dissolve to 2 cuts.");
    // Both clips change in a single undo step.
    EXPECT_EQ(model->undoStack().size(), 1u);

    // `extend` is still set and both cuts are still selected after the transition was applied, so
    // clicking a selected cut takes it out and leaves the first one.
    model->clickCut(cuts[1]);
    EXPECT_EQ(model->selectedCuts(), QSet<QUuid> {cuts[0].id()});
    EXPECT_EQ(model->status(), "Cut selected. Drop or double-click a transition to put it here.");
}

TEST_F(Effects, TransitionsOnCutsSkipLockedTracks)
{
    Project p = cutsProject();
    p.tracks[3].locked = true;
    start(p);

    (void)model->applyTransitionToCuts(dissolve(), {at(3, 1).id});
    EXPECT_EQ(model->status(), "Those cuts are on locked tracks.");
    // When no given cut can be changed, no undo step is made.
    EXPECT_FALSE(model->canUndo());

    (void)model->applyTransitionToCuts(dissolve(), {at(3, 1).id, at(2, 2).id, QUuid::createUuid()});
    // One cut is named by the clip after it and its time, which tell the halves of a clip apart.
    EXPECT_EQ(model->status(),
        "Added Cross Dissolve into " + at(2, 2).name + " at " + Timecode::string(at(2, 2).start, 30) + ".");
    // Of the three ids, the locked one and the unknown one are passed over without stopping the
    // edit, so the status speaks of a single cut.
    EXPECT_FALSE(at(3, 1).transitionIn);
    EXPECT_TRUE(at(2, 2).transitionIn);
}

TEST_F(Effects, TransitionOnAllCutsRecordsOnlyWhenThereAreCuts)
{
    start(cutsProject());
    (void)model->applyTransitionToAllCuts(dissolve(), 0); // "Video 3" is empty
    // With no cuts to work on, the call is neither recorded nor undoable, so the counts below
    // start from nothing.
    EXPECT_EQ(model->status(), "There are no cuts yet. Split some clips first.");
    EXPECT_TRUE(recorded.empty());
    EXPECT_FALSE(model->canUndo());

    (void)model->applyTransitionToAllCuts(dissolve(), 3);
    EXPECT_EQ(model->status(),
        "Added Cross Dissolve into " + at(3, 1).name + " at " + Timecode::string(at(3, 1).start, 30) + ".");
    (void)model->applyTransitionToAllCuts(dissolve());
    // The cut on track 3 already has a transition from the call before, yet it is counted again:
    // two cuts on track 2 and one on track 3.
    EXPECT_EQ(model->status(), "Added Cross Dissolve to 3 cuts.");
    const RecordedEdit step {RecordedEdit::TransitionOnAllCuts {"t.cross-dissolve", 1.0}};
    // The recorded step holds no track, so the call limited to track 3 and the call for all tracks
    // record equal steps.
    EXPECT_EQ(recorded, (std::vector<RecordedEdit> {step, step}));
    EXPECT_EQ(model->undoStack().size(), 2u);
}

TEST_F(Effects, RemoveTransitionIgnoresLocksAndUnknownClips)
{
    Project p = cutsProject();
    p.tracks[3].locked = true;
    p.tracks[3].clips[1].transitionIn = TransitionInstance {};
    start(p);
    (void)model->removeTransition(QUuid::createUuid());
    EXPECT_FALSE(model->canUndo());
    (void)model->removeTransition(at(3, 1).id);
    // Removing works on a locked track, where adding to cuts does not.
    EXPECT_FALSE(at(3, 1).transitionIn);
    EXPECT_EQ(model->undoStack().size(), 1u);
}

TEST_F(Effects, SetEffectRemovesSwitchesOrSwaps)
{
    struct Case {
        const char* what;
        int index;
        std::optional<bool> enabled;
        bool remove;
        int move;
        QStringList order;
        bool enabledAfter;
    };
    // When several changes are asked for at once, removal comes first, then switching, then
    // moving. A move swaps the effect with the one `move` places away and does not shift those
    // between: moving "a" by 2 gives c, b, a, not b, c, a. A target outside the list leaves the
    // order as it was.
    const Case cases[] = {
        {"remove wins over enabled", 1, false, true, 0, {"a", "c"}, true},
        {"switch off", 1, false, false, 0, {"a", "b", "c"}, false},
        {"enabled wins over move", 1, false, false, 1, {"a", "b", "c"}, false},
        {"move down", 0, std::nullopt, false, 1, {"b", "a", "c"}, true},
        {"move up", 2, std::nullopt, false, -1, {"a", "c", "b"}, true},
        {"swap two apart", 0, std::nullopt, false, 2, {"c", "b", "a"}, true},
        {"last cannot move down", 2, std::nullopt, false, 1, {"a", "b", "c"}, true},
        {"first cannot move up", 0, std::nullopt, false, -1, {"a", "b", "c"}, true},
    };
    wire();
    make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Project p = cutsProject();
        p.tracks[2].clips[0].effects = {effect("a"), effect("b"), effect("c")};
        p.tracks[2].locked = true; // effect edits do not look at locks
        (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
        // Refers to the test's own project, so the ids and the original order remain readable
        // after the model's copy has been edited.
        const Clip& before = p.tracks[2].clips[0];
        (void)model->setEffect(before.id, before.effects[c.index].id, c.enabled, c.remove, c.move);
        QStringList order;
        for (const EffectInstance& e : at(2, 0).effects)
            order << e.engine;
        EXPECT_EQ(order, c.order);
        if (!c.remove) {
            // The edited effect is looked up by engine, which is unique here, because a move
            // changes its index: "a" moved down from 0 is found at 1.
            EXPECT_EQ(
                at(2, 0).effects[c.order.indexOf(before.effects[c.index].engine)].enabled, c.enabledAfter);
        }
    }
    // The cases above have left undo steps, so the check for unknown ids compares with this count
    // rather than with zero.
    const int steps = int(model->undoStack().size());
    (void)model->setEffect(at(2, 0).id, QUuid::createUuid(), true);
    (void)model->setEffect(QUuid::createUuid(), at(2, 0).effects[0].id, true);
    EXPECT_EQ(int(model->undoStack().size()), steps);
}

TEST_F(Effects, CopyEffectsToTrackGivesEveryOtherClipNewCopies)
{
    Project p;
    // The status message names the track, so it needs a known name.
    p.tracks[2].name = "Video 1";
    p.tracks[2].clips = {makeClip("A", 0, 1), makeClip("B", 1, 1), makeClip("C", 2, 1), makeClip("D", 3, 1)};
    p.tracks[2].clips[1].effects = {effect("a"), effect("b")};
    p.tracks[2].clips[2].effects = {effect("old")};
    start(p);

    (void)model->copyEffectsToTrack(at(2, 1).id);
    const QList<EffectInstance> source = at(2, 1).effects;
    QSet<QUuid> ids;
    for (const EffectInstance& e : source)
        ids.insert(e.id);
    for (int i : {0, 2, 3}) {
        const QList<EffectInstance>& fx = at(2, i).effects;
        // C's own "old" effect is replaced; if the copies were appended, C would hold three.
        ASSERT_EQ(fx.size(), 2);
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(fx[k].engine, source[k].engine);
            EXPECT_FALSE(ids.contains(fx[k].id));
            ids.insert(fx[k].id);
        }
    }
    // Two source ids plus two new ones on each of three clips, all different. A shared id would
    // make the set smaller.
    EXPECT_EQ(ids.size(), 8);
    EXPECT_EQ(model->status(), "Copied 2 effects to every clip on Video 1.");

    EXPECT_EQ(model->undoStack().size(), 1u);

    // Unknown clip: nothing.
    (void)model->copyEffectsToTrack(QUuid::createUuid());
    EXPECT_EQ(model->undoStack().size(), 1u);

    // A source without effects clears the others.
    Project bare = model->project();
    // D becomes the source with an empty list, while the other three clips still hold the copies
    // made above.
    bare.tracks[2].clips[3].effects.clear();
    (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = bare; });
    (void)model->copyEffectsToTrack(at(2, 3).id);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(at(2, i).effects.isEmpty());
    EXPECT_EQ(model->status(), "Copied 0 effects to every clip on Video 1.");
}

} // namespace

} // namespace tx::test
