#include "support/editor_fixture.h"

#include "editor/history_rows.h"

using namespace tx;
using namespace tx::test;

namespace {

class History : public EditorFixture {
protected:
    void SetUp() override
    {
        make();
        putProject(sample());
    }

    void adjust(int clip, double opacity)
    {
        model->updateProject([&](Project& p) { p.tracks[2].clips[clip].transform.opacity.value = opacity; });
    }
    void move(double start)
    {
        model->updateProject([&](Project& p) { p.tracks[2].clips[1].start = start; });
    }
};

struct LabelCase {
    const char* label;
    std::function<void(Project&)> edit;
};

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
    return p;
}

} // namespace

TEST(ChangeLabels, EachRuleNamesItsChange)
{
    const LabelCase cases[] = {
        {"Switch sequence",
            [](Project& p) {
                p.activeSequenceID = QUuid::createUuid();
                p.tracks.clear();
            }},
        {"New sequence", [](Project& p) { p.otherSequences = QList<SequenceStore> {SequenceStore {}}; }},
        {"Rename sequence", [](Project& p) { p.activeSequenceName = QStringLiteral("Cut 2"); }},
        {"Add track", [](Project& p) { p.tracks.append(Track {}); }},
        {"Delete track", [](Project& p) { p.tracks.removeLast(); }},
        {"Move track", [](Project& p) { p.tracks.swapItemsAt(0, 1); }},
        {"Import media",
            [](Project& p) {
                p.media.append(MediaItem {});
                p.tracks[0].clips.append(makeClip("N", 0, 1));
            }},
        {"Remove media", [](Project& p) { p.media.clear(); }},
        {"Add marker", [](Project& p) { p.markers = QList<Marker> {Marker {}}; }},
        {"Delete clip", [](Project& p) { p.tracks[2].clips.removeLast(); }},
        {"Cut",
            [](Project& p) {
                Clip second = p.tracks[2].clips[0];
                second.id = QUuid::createUuid();
                second.start = 2.5;
                p.tracks[2].clips[0].duration = 2.5;
                p.tracks[2].clips.insert(1, second);
            }},
        {"Add clip",
            [](Project& p) {
                Clip title = makeClip("T", 8, 2);
                title.kind = Clip::ClipKind::title;
                p.tracks[1].clips.append(title);
            }},
        {"Add effect", [](Project& p) { p.tracks[2].clips[0].effects.append(EffectInstance {}); }},
        {"Add transition", [](Project& p) { p.tracks[3].clips[0].transitionIn = TransitionInstance {}; }},
        {"Remove transition", [](Project& p) { p.tracks[2].clips[1].transitionIn = std::nullopt; }},
        {"Change track", [](Project& p) { p.tracks[3].muted = true; }},
        {"Change track", [](Project& p) { p.tracks[3].name = QStringLiteral("Dialogue"); }},
        {"Adjust", [](Project& p) { p.tracks[3].volume = 0.5; }},
        {"Adjust", [](Project& p) { p.tracks[3].pan = -0.5; }},
        {"Adjust", [](Project& p) { p.name = QStringLiteral("Renamed"); }},
        {"Trim clip", [](Project& p) { p.tracks[2].clips[1].duration = 2; }},
        {"Trim clip", [](Project& p) { p.tracks[2].clips[1].inPoint = 1; }},
        {"Trim clip",
            [](Project& p) {
                p.tracks[2].clips[0].start = 1;
                p.tracks[2].clips[1].duration = 2;
            }},
        {"Move clip", [](Project& p) { p.tracks[2].clips[1].start = 6; }},
        {"Move clip", [](Project& p) { p.tracks[2].clips[1].id = QUuid::createUuid(); }},
        // Another track at the same time: no timing difference, no clip changed in itself.
        {"Adjust", [](Project& p) { std::swap(p.tracks[2].clips, p.tracks[1].clips); }},
        {"Project settings", [](Project& p) { p.settings.fps = 25; }},
        {"Move marker", [](Project& p) { p.markers = QList<Marker> {}; }},
        {"Adjust effect", [](Project& p) { p.tracks[2].clips[0].effects[0].enabled = false; }},
        {"Adjust transition",
            [](Project& p) {
                p.tracks[2].clips[0].transitionIn = TransitionInstance {};
                p.tracks[2].clips[1].transitionIn = std::nullopt;
            }},
        {"Adjust B", [](Project& p) { p.tracks[2].clips[1].muted = true; }},
    };
    Project base = labelBase();
    base.tracks[2].clips[1].transitionIn = TransitionInstance {};
    base.tracks[2].clips[0].effects = {EffectInstance {}};
    for (const auto& c : cases) {
        Project after = base;
        c.edit(after);
        EXPECT_EQ(EditorModel::describe(base, after).toStdString(), c.label);
    }

    // The parked sequences: fewer of them, or one renamed.
    Project parked = base;
    parked.otherSequences = QList<SequenceStore> {SequenceStore {QUuid::createUuid(), "Alt", {}, {}, {}}};
    Project dropped = parked;
    dropped.otherSequences->clear();
    EXPECT_EQ(EditorModel::describe(parked, dropped), QStringLiteral("Delete sequence"));
    Project renamedSequence = parked;
    (*renamedSequence.otherSequences)[0].name = QStringLiteral("Alt 2");
    EXPECT_EQ(EditorModel::describe(parked, renamedSequence), QStringLiteral("Rename sequence"));

    // Without clips any change that reaches the per-clip rules is "Adjust".
    Project empty;
    Project renamed = empty;
    renamed.masterVolume = 0.5;
    EXPECT_EQ(EditorModel::describe(empty, renamed), QStringLiteral("Adjust"));

    // A speed change takes the name the speed tools give it, before the track and clip rules.
    Project faster = base;
    faster.tracks[2].clips[0].speed = 2;
    faster.tracks.append(Track {});
    const auto speedName = [](const Project&, const Project&) {
        return std::optional<QString>(QStringLiteral("Adjust speed"));
    };
    EXPECT_EQ(EditorModel::describe(base, faster, speedName), QStringLiteral("Adjust speed"));
}

TEST_F(History, QuickAdjustmentsOfOneThingMergeIntoOneStep)
{
    const Project before = model->project();
    for (int i = 1; i <= 5; ++i) {
        adjust(0, 1.0 - i * 0.1);
        clock.advance(0.5);
    }
    ASSERT_EQ(model->undoStack().size(), 1u);
    EXPECT_EQ(model->undoLabel(), QStringLiteral("Adjust A"));
    model->undo();
    EXPECT_EQ(model->project(), before);

    // 0.8 s or more apart: two steps. Alternating clips: one step each.
    adjust(0, 0.3);
    clock.advance(0.85);
    adjust(0, 0.2);
    EXPECT_EQ(model->undoStack().size(), 2u);
    adjust(1, 0.3);
    adjust(0, 0.1);
    adjust(1, 0.2);
    EXPECT_EQ(model->undoStack().size(), 5u);

    // Changes without the "Adjust" prefix never merge.
    move(6);
    move(7);
    EXPECT_EQ(model->undoStack().size(), 7u);
}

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
    std::vector<Project> states {model->project()};
    for (int i = 1; i <= 301; ++i) {
        move(5 + i * 0.01);
        states.push_back(model->project());
    }
    ASSERT_EQ(model->undoStack().size(), 300u);
    EXPECT_EQ(model->undoStack().front().project, states[1]);
    model->jumpToHistory(0);
    EXPECT_EQ(model->project(), states[1]);
    EXPECT_EQ(model->redoStack().size(), 300u);
    model->jumpToHistory(1000);
    EXPECT_EQ(model->project(), states.back());
    EXPECT_EQ(model->undoStack().size(), 300u);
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
    for (const bool undoing : {true, false}) {
        model->setDirty(false);
        const std::size_t notes = session.notes.size();
        if (undoing)
            model->undo();
        else
            model->redo();
        ASSERT_GT(session.notes.size(), notes) << undoing;
        EXPECT_EQ(session.notes.back().project, model->project()) << undoing;
        EXPECT_TRUE(session.notes.back().dirty) << undoing;
    }
}

TEST_F(History, RowsListEveryStepAndAClickJumpsThere)
{
    auto rows = historyRows(*model);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (HistoryRow {0, "Start of session", true, false}));

    move(6);
    adjust(0, 0.5);
    model->updateProject([](Project& p) { p.tracks[2].clips.removeLast(); });
    model->undo();
    rows = historyRows(*model);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], (HistoryRow {1, "Move clip", false, false}));
    EXPECT_EQ(rows[2], (HistoryRow {2, "Adjust A", true, false}));
    EXPECT_EQ(rows[3], (HistoryRow {3, "Delete clip", false, true}));
    EXPECT_EQ(historyRowText(rows[3]), QStringLiteral("3. Delete clip"));

    model->jumpToHistory(3);
    EXPECT_EQ(model->undoStack().size(), 3u);
    model->jumpToHistory(0);
    EXPECT_EQ(model->undoStack().size(), 0u);
    EXPECT_EQ(model->status(), QStringLiteral("Undid: Move clip."));
    rows = historyRows(*model);
    // The step undone last is redone first, so it comes right after the current row.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[0].current);
    EXPECT_EQ(rows[1].label, QStringLiteral("Move clip"));
    EXPECT_EQ(rows[3].label, QStringLiteral("Delete clip"));
    const int version = model->historyVersion();
    model->jumpToHistory(0); // the current row: nothing happens
    EXPECT_EQ(model->historyVersion(), version);
}
