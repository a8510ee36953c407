/*
 * Drives the editor model through edits, undo, redo and history jumps, and checks the stacks,
 * labels, status texts and documents that result. One fixture starts from a sample document and
 * changes it with two small helpers, one whose steps may merge and one whose steps may not; the
 * other loads a document made for label checks and looks its clips up afresh. The stored undo
 * steps hold the document as it was before their change, which most expected values here follow
 * from. Merging depends on the fake clock, so tests advance it by hand. Steps that leave the
 * history are followed through the drop queue's worker.
 */
#include "support/editor_fixture.h"

#include "editor/drop_queue.h"
#include "editor/history_rows.h"

#include <future>

namespace tx::test {

namespace {

class History : public EditorFixture {
protected:
    void SetUp() override
    {
        make();
        putProject(sample());
    }

    // The resulting step is labelled from the clip's name, such as "Adjust A" for index 0. That
    // prefix is what makes it eligible to merge with the step before.
    void adjust(int clip, double opacity)
    {
        (void)model->update(
            model->project().tracks[2].clips[clip].id, [&](Clip& c) { c.transform.opacity.value = opacity; });
    }
    // The label is fixed and lacks the "Adjust" prefix, so two calls give two steps even with no
    // time between them. It moves the second clip of track 2, whatever its name.
    void move(double start)
    {
        (void)model->edit(QStringLiteral("Move clip"), wholeDocument(),
            [&](Project& p) { p.tracks[2].clips[1].start = start; });
    }
};

// Gives the label cases something to act on: A covers 0 to 5 s and B 5 to 8 s on track 2, S covers
// 0 to 8 s on track 3. Tracks without clips remain, which the removal of empty tracks needs.
Project labelBase()
{
    Project p;
    const QUuid media = QUuid::createUuid();
    MediaItem item;
    item.id = media;
    item.name = "m";
    p.media = {item};
    p.tracks[2].clips = {makeClip("A", 0, 5, media), makeClip("B", 5, 3, media)};
    p.tracks[3].clips = {makeClip("S", 0, 8, media)};
    // B starts with a transition and S without one, so applying the same preset is labelled
    // "Adjust transition" on B but "Add transition" on S.
    p.tracks[2].clips[1].transitionIn = TransitionInstance {};
    // A needs an effect from the start, because the cases that remove or adjust one read
    // effects[0] without checking.
    p.tracks[2].clips[0].effects = {EffectInstance {}};
    return p;
}

class Labels : public EditOps {
protected:
    // These lookups go by position in the current document, so after an edit that removes or
    // reorders clips they may name another clip.
    const Clip& a() const { return clips(2)[0]; }
    const Clip& b() const { return clips(2)[1]; }
    QUuid track(int i) const { return project().tracks[i].id; }
    // value(1) yields a default-built entry when there is no second sequence, so the cases
    // dereference the result only after calling newSequence.
    std::optional<QUuid> parked() const { return model->sequenceNames().value(1).first; }
};

// The label is what the topmost undo step must be called once the edit has run.
struct LabelCase {
    const char* label;
    std::function<void()> edit;
};

// Only the top step's label is compared, so a case may first make edits that record steps of their
// own, as "Remove marker" does by adding the marker it then removes.
TEST_F(Labels, EachOperationNamesItsStep)
{
    TransitionPresetRef dissolve;
    dissolve.id = QStringLiteral("dissolve");
    dissolve.name = QStringLiteral("Dissolve");
    // The array is built before any document is loaded. The lambdas call a(), b() and track() only
    // when run, so they see the document loaded for their own case.
    const LabelCase cases[] = {
        {"Switch sequence",
            [this] {
                (void)model->newSequence(QStringLiteral("Alt"), false, std::nullopt, false);
                (void)model->switchSequence(*parked());
            }},
        {"New sequence",
            [this] { (void)model->newSequence(QStringLiteral("Alt"), false, std::nullopt, false); }},
        {"Rename sequence", [this] { (void)model->renameSequence(std::nullopt, QStringLiteral("Cut 2")); }},
        {"Delete sequence",
            [this] {
                (void)model->newSequence(QStringLiteral("Alt"), false, std::nullopt, false);
                (void)model->deleteSequence(*parked());
            }},
        {"Add track", [this] { model->addTrack(TrackKind::audio); }},
        {"Delete track", [this] { (void)model->deleteTrack(model->addTrack(TrackKind::audio)); }},
        {"Delete track", [this] { (void)model->removeEmptyTracks(); }},
        {"Move track", [this] { (void)model->moveTrack(track(0), 1); }},
        {"Add marker", [this] { (void)model->addMarker(2); }},
        {"Remove marker",
            [this] {
                (void)model->addMarker(2);
                (void)model->removeMarker(model->markers()[0].id);
            }},
        {"Move marker",
            [this] {
                (void)model->addMarker(2);
                (void)model->renameMarker(model->markers()[0].id, QStringLiteral("Drop"));
            }},
        {"Delete clip",
            [this] {
                // deleteSelected works on the selection, which has to be set first; it takes no
                // clip id.
                model->setSelection(Selection::clip(b().id));
                (void)model->deleteSelected();
            }},
        {"Cut", [this] { (void)model->blade(a().id, 2.5); }},
        {"Cut",
            [this] {
                // 2.5 s lies within A, so there is a clip under the playhead to split.
                model->setPlayhead(2.5);
                (void)model->splitAtPlayhead();
            }},
        {"Add clip",
            [this] {
                (void)model->addSolid(RGBA {1, 0, 0, 1}, QStringLiteral("Red"));
            }},
        {"Add effect", [this] { (void)model->copyEffectsToTrack(a().id); }},
        {"Remove effect", [this] { (void)model->setEffect(a().id, a().effects[0].id, std::nullopt, true); }},
        {"Remove effect", [this] { (void)model->clearEffects(a().id); }},
        {"Adjust effect", [this] { (void)model->setEffect(a().id, a().effects[0].id, false); }},
        {"Add transition", [this, &dissolve] { (void)model->applyTransition(dissolve, clips(3)[0].id); }},
        {"Adjust transition", [this, &dissolve] { (void)model->applyTransition(dissolve, b().id); }},
        {"Adjust transition", [this] { (void)model->setTransitionLength(b().id, 0.5); }},
        {"Remove transition", [this] { (void)model->removeTransition(b().id); }},
        {"Change track",
            [this] { (void)model->setTrackFlag(track(3), EditorModel::TrackFlag::muted, true); }},
        {"Change track",
            [this] { (void)model->setTrackFlag(track(2), EditorModel::TrackFlag::fxHidden, true); }},
        {"Adjust", [this] { (void)model->updateTrack(track(3), [](Track& t) { t.volume = 0.5; }); }},
        {"Trim clip", [this] { (void)model->trim(b().id, std::nullopt, 7); }},
        {"Trim clip", [this] { (void)model->trim(b().id, 6, std::nullopt); }},
        {"Move clip", [this] { (void)model->move(b().id, 6); }},
        {"Move clip", [this] { (void)model->move(b().id, 5, 1); }},
        {"Adjust B", [this] { (void)model->update(b().id, [](Clip& c) { c.muted = true; }); }},
    };
    for (const auto& c : cases) {
        // Loading also clears the history, so a label left by the previous case cannot satisfy
        // this one.
        load(labelBase());
        c.edit();
        // An edit that recorded no step shows up as "(none)" in the failure text, where reading an
        // empty optional would not.
        EXPECT_EQ(model->undoLabel().value_or(QStringLiteral("(none)")).toStdString(), c.label);
    }
}

TEST_F(Labels, ARefusedMoveOnALockedTrackSaysWhyAndChangesNothing)
{
    Project p = labelBase();
    // Track 2 holds both clips while track 1 stays unlocked, so the refused move to track 1 can
    // only be due to the lock on the source track.
    p.tracks[2].locked = true;
    load(p);
    (void)model->addMarker(1); // one step already on the stack
    const Project before = project();
    const std::size_t depth = steps();
    // The version also reveals history activity that leaves the depth and the top label as they
    // were.
    const int version = model->historyVersion();

    // A dragged clip of a locked track stays, on its track or to another; any move onto a
    // locked track is refused. None of them writes the status line.
    const QString status = model->status();
    // All five calls run, in this order, before the first check, so the comparisons after the loop
    // cover their combined effect.
    const EditResult refusals[] = {
        model->move(b().id, 6, std::nullopt, EditorModel::EditSource::dragged),
        model->move(b().id, 6, 1, EditorModel::EditSource::dragged),
        model->move(a().id, 1, 2),
        model->trim(b().id, std::nullopt, 7, EditorModel::EditSource::dragged),
        model->trim(b().id, 6, std::nullopt, EditorModel::EditSource::dragged),
    };
    for (const EditResult& r : refusals) {
        EXPECT_FALSE(r.changed);
        EXPECT_EQ(r.status, QStringLiteral("Track is locked."));
    }
    EXPECT_EQ(model->status(), status);

    EXPECT_EQ(project(), before);
    EXPECT_EQ(steps(), depth);
    EXPECT_EQ(model->undoLabel(), QStringLiteral("Add marker"));
    EXPECT_EQ(model->historyVersion(), version);
    EXPECT_FALSE(model->canRedo());
}

TEST_F(History, QuickAdjustmentsOfOneThingMergeIntoOneStep)
{
    const Project before = model->project();
    // The five changes fall at 0, 0.5, 1, 1.5 and 2 s. They end up as one step, so the merge
    // window runs from the latest change; counted from the first, the one at 1 s would already be
    // too late.
    for (int i = 1; i <= 5; ++i) {
        adjust(0, 1.0 - i * 0.1);
        clock.advance(0.5);
    }
    ASSERT_EQ(model->undoStack().size(), 1u);
    EXPECT_EQ(model->undoLabel(), QStringLiteral("Adjust A"));
    // A merged step keeps the document from before its first change, so a single undo takes back
    // all five.
    model->undo();
    EXPECT_EQ(model->project(), before);

    // 0.8 s or more apart: two steps. Alternating clips: one step each.
    adjust(0, 0.3);
    clock.advance(0.85);
    // The undo above emptied the stack, so these two adjustments alone make up the expected 2.
    adjust(0, 0.2);
    EXPECT_EQ(model->undoStack().size(), 2u);
    // No time passes between these three, yet each label differs from the one on top of the stack,
    // which gives 2 + 3 = 5 steps.
    adjust(1, 0.3);
    adjust(0, 0.1);
    adjust(1, 0.2);
    EXPECT_EQ(model->undoStack().size(), 5u);

    // Changes without the "Adjust" prefix never merge.
    move(6);
    move(7);
    EXPECT_EQ(model->undoStack().size(), 7u);
}

// The clock is not advanced here, so elapsed time never prevents a merge. The stack goes 1, 2,
// then 1 after the undo, 2 with the next change and still 2 after the merge; undo and redo lead
// back to 2, and the last change makes 3.
TEST_F(History, TheFirstChangeAfterUndoOrRedoNeverMerges)
{
    adjust(0, 0.5);
    adjust(1, 0.5);
    model->undo();
    adjust(1, 0.4); // same label as the step below it? no: "Adjust B" differs from "Adjust A"
    adjust(1, 0.3); // merges with the one just before
    EXPECT_EQ(model->undoStack().size(), 2u);
    model->undo();
    model->redo();
    adjust(1, 0.2); // quick, same label as the top step, but right after a redo
    EXPECT_EQ(model->undoStack().size(), 3u);
}

TEST_F(History, ThreeHundredAndOneChangesKeepThreeHundredSteps)
{
    // states[0] is the starting document and states[i] the one after change i.
    std::vector<Project> states {model->project()};
    for (int i = 1; i <= 301; ++i) {
        move(5 + i * 0.01);
        states.push_back(model->project());
    }
    ASSERT_EQ(model->undoStack().size(), 300u);
    // The 301st change pushes out the step holding states[0], so states[1] is the oldest document
    // that can still be reached.
    EXPECT_EQ(model->undoStack().front().project, states[1]);
    model->jumpToHistory(0);
    EXPECT_EQ(model->project(), states[1]);
    EXPECT_EQ(model->redoStack().size(), 300u);
    // A target beyond the 300 steps stops at the newest one.
    model->jumpToHistory(1000);
    EXPECT_EQ(model->project(), states.back());
    EXPECT_EQ(model->undoStack().size(), 300u);
}

// Steps leaving the history (redo steps after a new change, the oldest step past the limit, a
// cleared history) are let go of on the drop queue's worker, never on the main thread.
TEST_F(History, StepsLeavingTheHistoryAreFreedOffTheMainThread)
{
    const struct {
        const char* name;
        // The returned list shares its data with the step's own copy, so it can tell whether that
        // step still exists without keeping the step alive.
        std::function<QList<Clip>()> prepare; // returns the clips only the leaving step holds
        std::function<void()> leave;
    } cases[] = {
        {"redo steps after a new change",
            [this] {
                move(6);
                // The undo leaves the clip list with start 6 in the redo step only, as the live
                // document is back at the earlier one.
                model->undo();
                return model->redoStack().back().project.tracks[2].clips;
            },
            [this] { move(7); }},
        {"the oldest step past the limit",
            [this] {
                // Fills the history exactly to its limit, so the front step holds the clips from
                // before the first move and one more change pushes it out.
                for (int i = 1; i <= EditorModel::undoLimit; ++i)
                    move(5 + i * 0.01);
                return model->undoStack().front().project.tracks[2].clips;
            },
            [this] { move(9); }},
        {"a cleared history",
            [this] {
                move(6);
                // The second move takes the live document on to 7, leaving the list with start 6
                // to the top undo step.
                move(7);
                return model->undoStack().back().project.tracks[2].clips;
            },
            [this] { model->clearHistory(); }},
    };
    for (const auto& c : cases) {
        putProject(sample());
        model->clearHistory();
        const QList<Clip> held = c.prepare();
        // Session notes carry whole projects and could share these clips. Scheduled work runs
        // first, so that a note it may make is cleared as well.
        scheduler.advance(1);
        session.notes.clear();
        // The list must still be shared at this point; otherwise the final isDetached check would
        // pass without any step having been freed.
        ASSERT_FALSE(held.isDetached()) << c.name;

        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        // This value's deleter blocks the worker until release is set, so whatever is dropped
        // after it has to wait in the queue.
        DropQueue::drop(std::shared_ptr<const int>(new int(0), [released](const int* p) {
            released.wait();
            delete p;
        }));
        c.leave();
        scheduler.advance(1);
        session.notes.clear();
        EXPECT_FALSE(held.isDetached()) << c.name; // the step still waits on the worker
        // Must come before flush, which waits for the worker and would otherwise never return.
        release.set_value();
        DropQueue::flush();
        // With the step gone, held is the sole owner of its data.
        EXPECT_TRUE(held.isDetached()) << c.name;
    }
}

TEST_F(History, UndoAndRedoReportTheirStepAndMarkTheDocumentDirty)
{
    model->undo();
    EXPECT_EQ(model->status(), QStringLiteral("Nothing to undo."));
    model->redo();
    EXPECT_EQ(model->status(), QStringLiteral("Nothing to redo."));

    const Project before = model->project();
    move(6);
    const Project after = model->project();
    // Cleared so that the dirty flag checked below can only come from the undo.
    model->setDirty(false); // as if saved
    const int version = model->historyVersion();
    model->undo();
    EXPECT_EQ(model->status(), QStringLiteral("Undid: Move clip."));
    EXPECT_EQ(model->project(), before);
    EXPECT_TRUE(model->dirty());
    EXPECT_EQ(model->redoLabel(), QStringLiteral("Move clip"));
    EXPECT_FALSE(model->canUndo());

    model->setDirty(false);
    model->redo();
    EXPECT_EQ(model->status(), QStringLiteral("Redid: Move clip."));
    EXPECT_EQ(model->project(), after);
    EXPECT_TRUE(model->dirty());
    // Undo and redo each raise the version by one.
    EXPECT_EQ(model->historyVersion(), version + 2);

    model->undo();
    move(7); // a new change empties the redo stack
    EXPECT_FALSE(model->canRedo());
}

TEST_F(History, TheSessionNotedByUndoAndRedoIsMarkedDirty)
{
    // After a save the model is clean; an undo or redo changes the document, and a crash right
    // after must restore it as unsaved, so the note the pipeline makes carries the dirty flag.
    move(6);
    // Undo has to come first: it puts the single step on the redo stack for the second round to
    // take.
    for (const bool undoing : {true, false}) {
        model->setDirty(false);
        const std::size_t notes = session.notes.size();
        if (undoing)
            model->undo();
        else
            model->redo();
        // Without a new note, back() would be one left from an earlier change.
        ASSERT_GT(session.notes.size(), notes) << undoing;
        EXPECT_EQ(session.notes.back().project, model->project()) << undoing;
        EXPECT_TRUE(session.notes.back().dirty) << undoing;
    }
}

TEST_F(History, RowsListEveryStepAndAClickJumpsThere)
{
    auto rows = historyRows(model->undoStack(), model->redoStack());
    ASSERT_EQ(rows.size(), 1u);
    // An empty history still has a row for the starting point, and it is the current one.
    EXPECT_EQ(rows[0], (HistoryRow {0, "Start of session", true, false}));

    move(6);
    adjust(0, 0.5);
    (void)model->edit(
        QStringLiteral("Delete clip"), wholeDocument(), [](Project& p) { p.tracks[2].clips.removeLast(); });
    // Leaves two steps applied and one undone, so row 2 is current and row 3 carries the last
    // flag, which marks a step that can be redone.
    model->undo();
    rows = historyRows(model->undoStack(), model->redoStack());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], (HistoryRow {1, "Move clip", false, false}));
    EXPECT_EQ(rows[2], (HistoryRow {2, "Adjust A", true, false}));
    EXPECT_EQ(rows[3], (HistoryRow {3, "Delete clip", false, true}));
    EXPECT_EQ(historyRowText(rows[3]), QStringLiteral("3. Delete clip"));

    // The target is the number of steps left applied: 3 redoes the deletion, 0 undoes everything.
    model->jumpToHistory(3);
    EXPECT_EQ(model->undoStack().size(), 3u);
    model->jumpToHistory(0);
    EXPECT_EQ(model->undoStack().size(), 0u);
    // The jump undoes the deletion, the adjustment and the move in turn, and the status names the
    // last of them.
    EXPECT_EQ(model->status(), QStringLiteral("Undid: Move clip."));
    rows = historyRows(model->undoStack(), model->redoStack());
    // The step undone last is redone first, so it comes right after the current row.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[0].current);
    EXPECT_EQ(rows[1].label, QStringLiteral("Move clip"));
    EXPECT_EQ(rows[3].label, QStringLiteral("Delete clip"));
    const int version = model->historyVersion();
    model->jumpToHistory(0); // the current row: nothing happens
    EXPECT_EQ(model->historyVersion(), version);
}

} // namespace

} // namespace tx::test
