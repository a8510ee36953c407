/*
 * Checks what clicks, drops and menus do to the cuts between touching clips, to effect blocks and
 * to transition blocks. The tests call the timeline's functions directly; these change the model,
 * look presets up through the services, and ask for panels through hooks that only record the ids.
 * Dropped texts need processEvents before their result can be seen. Clips and cuts copied before
 * an edit keep the old state, so the tests fetch them again, or pass the old copy on purpose to
 * see how stale input is handled.
 */
#include "support/editor_fixture.h"

#include "editor/viewport.h"
#include "menu_titles.h"
#include "ui/timeline/cut_marks.h"
#include "ui/timeline/fx_block.h"
#include "ui/timeline/fx_lane.h"
#include "ui/timeline/transition_block.h"

#include <QCoreApplication>

namespace tx::test {

namespace {

// Sets no id; later tests tell effects apart by the one the instance already carries.
EffectInstance effect(const QString& presetID, const QString& engine = QStringLiteral("blur"))
{
    EffectInstance e;
    e.presetID = presetID;
    e.engine = engine;
    return e;
}

class FxCutsTest : public EditorFixture {
protected:
    void SetUp() override
    {
        hooks.openTransitionPanel = [this](const QUuid& id) { transitionPanels.append(id); };
        hooks.openEffectPanel = [this](const QUuid& c, const QUuid& e) { effectPanels.append({c, e}); };
        // Reads the member at each call, so a test holds or releases the key just by setting
        // extend.
        hooks.extendSelectionHeld = [this] { return extend; };
        makeReady();
        Project p = sample(); // "A" 0..5, "B" 5..8 on track 2
        // Track 2 now has cuts at 5, 8 and 10 s. D ends at 12 and E starts at 12.1, and that gap
        // of 0.1 s is enough to make no cut.
        p.tracks[2].clips << makeClip("C", 8, 2) << makeClip("D", 10, 2) << makeClip("E", 12.1, 1);
        // One more cut, at 2 s on another track, so the document has four in all.
        p.tracks[3].clips = {makeClip("S1", 0, 2), makeClip("S2", 2, 2)};
        (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
        model->setSnapping(false);
        model->viewport().setPps(80);
        services.transitionByID = [](const QString& id) -> std::optional<TransitionPresetRef> {
            if (id == "t.cross")
                return TransitionPresetRef {id, "Cross", "Dissolves", "cross", {}};
            return std::nullopt;
        };
        services.effectByID = [](const QString& id) -> std::optional<EffectPresetRef> {
            if (id == "glow")
                return EffectPresetRef {id, "Soft Glow", {effect(id, "glow")}};
            return std::nullopt;
        };
        services.effectCategory = [](const QString& id) -> std::optional<QString> {
            if (id == "glow")
                return QStringLiteral("Glow");
            // "odd" has a category but no preset, which lets the tint be tested on a category
            // other than "Glow".
            if (id == "odd")
                return QStringLiteral("Strange");
            return std::nullopt;
        };
        services.engineName = [](const QString& e) -> std::optional<QString> {
            // Only this engine has a display name; others have to be shown by their raw name.
            if (e == "blur")
                return QStringLiteral("Gaussian Blur");
            return std::nullopt;
        };
    }
    // A reference into the project: copy the clip if it is still needed after an edit.
    const Clip& clip(int track, int i) const { return model->project().tracks[track].clips[i]; }
    // A cut is known by the clip on its right, so i is the later clip of the pair and must touch
    // the one before it. Otherwise the test fails here and gets an empty Cut.
    Cut cutBefore(int track, int i) const
    {
        for (const Cut& c : model->cuts(track))
            if (c.after == clip(track, i).id)
                return c;
        ADD_FAILURE() << "no cut";
        return {};
    }

    TimelineDropServices services;
    QList<QUuid> transitionPanels;
    QList<std::pair<QUuid, QUuid>> effectPanels;
    bool extend = false;
};

TEST_F(FxCutsTest, CutClicksSelectAloneOrToggle)
{
    // Four touching pairs on track 2 (A|B, B|C, C|D); D..E is a gap, so no mark.
    EXPECT_EQ(model->cuts(2).size(), 3);
    // The last argument is the click count. A plain click selects the cut and its right-hand clip,
    // and moves the playhead to the cut at 5 s.
    CutMarks::click(*model, cutBefore(2, 1), 1);
    EXPECT_EQ(model->selectedCuts(), QSet<QUuid> {clip(2, 1).id});
    EXPECT_EQ(model->selection(), Selection::clip(clip(2, 1).id));
    EXPECT_DOUBLE_EQ(model->playhead(), 5);
    EXPECT_TRUE(CutMarks::lit(*model, cutBefore(2, 1), false));
    EXPECT_FALSE(CutMarks::lit(*model, cutBefore(2, 2), false));
    // The flag lights a cut that is not selected.
    EXPECT_TRUE(CutMarks::lit(*model, cutBefore(2, 2), true));

    extend = true;
    CutMarks::click(*model, cutBefore(2, 2), 1);
    EXPECT_EQ(model->selectedCuts().size(), 2);
    // With the key held, a click on a cut that is already selected takes it out, so only the one
    // before C is left.
    CutMarks::click(*model, cutBefore(2, 1), 1);
    EXPECT_EQ(model->selectedCuts(), QSet<QUuid> {clip(2, 2).id});

    // A double click opens the panel only on a cut with a transition.
    extend = false;
    CutMarks::click(*model, cutBefore(2, 1), 2);
    EXPECT_TRUE(transitionPanels.isEmpty());
    (void)model->applyTransitionToCuts(*services.transitionByID("t.cross"), {clip(2, 1).id});
    // The Cut is fetched again after the edit, since it carries whether it has a transition.
    CutMarks::click(*model, cutBefore(2, 1), 2);
    EXPECT_EQ(transitionPanels, QList<QUuid> {clip(2, 1).id});
    EXPECT_EQ(
        CutMarks::help(cutBefore(2, 1)), "Cut with a transition. Click to select, right-click for options.");
}

TEST_F(FxCutsTest, DroppedTransitionGoesToTheSelectedCutsOrOnlyThisOne)
{
    model->setSelectedCuts({clip(2, 1).id, clip(2, 2).id, clip(2, 3).id});
    EXPECT_EQ(
        CutMarks::selectedInOrder(*model), (QList<QUuid> {clip(2, 1).id, clip(2, 2).id, clip(2, 3).id}));
    // Dropped on the middle one of three selected cuts, the transition goes to all three.
    EXPECT_TRUE(CutMarks::drop(*model, services, cutBefore(2, 2), {}, {"tr:t.cross"}));
    QCoreApplication::processEvents();
    for (int i : {1, 2, 3})
        EXPECT_TRUE(clip(2, i).transitionIn.has_value()) << i;
    // An unselected fourth cut: only there.
    EXPECT_TRUE(CutMarks::drop(*model, services, cutBefore(3, 1), {}, {"tr:t.cross"}));
    QCoreApplication::processEvents();
    // This cut is outside the selection, so the drop stays with it.
    EXPECT_TRUE(clip(3, 1).transitionIn.has_value());

    // Files are refused; other strings are accepted and change nothing.
    const Project before = model->project();
    // The return value tells whether the drop was accepted, not whether it changed anything: a
    // file gives false even with a valid text beside it, while unusable texts give true.
    EXPECT_FALSE(CutMarks::drop(
        *model, services, cutBefore(2, 1), {QUrl::fromLocalFile("/tmp/a.mov")}, {"tr:t.cross"}));
    EXPECT_TRUE(CutMarks::drop(*model, services, cutBefore(2, 1), {}, {"fx:glow", "tr:nope", "junk"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(model->project(), before);
}

TEST_F(FxCutsTest, CutMenu)
{
    const QList<MenuItem> plain = CutMarks::menu(*model, services, cutBefore(2, 1));
    EXPECT_EQ(titles(plain),
        (QStringList {"Select This Cut", "Add to Selection", "Select All Cuts", "-", "Remove Transition"}));
    // Without a transition the entry stays in the menu but is disabled.
    EXPECT_FALSE(findItem(plain, "Remove Transition")->enabled);
    // The crossfade is offered for the cut on track 3, while the menu for track 2 above does not
    // list it.
    EXPECT_NE(findItem(CutMarks::menu(*model, services, cutBefore(3, 1)), "Add Crossfade"), nullptr);

    model->setPlayhead(1);
    findItem(plain, "Select All Cuts")->action();
    // Three cuts on track 2 and one on track 3: the entry is not limited to the track of the cut
    // it was opened on.
    EXPECT_EQ(model->selectedCuts().size(), 4);
    EXPECT_DOUBLE_EQ(model->playhead(), 1); // the menu's selection items move nothing else
    findItem(plain, "Select This Cut")->action();
    EXPECT_EQ(model->selectedCuts(), QSet<QUuid> {clip(2, 1).id});
    findItem(CutMarks::menu(*model, services, cutBefore(2, 2)), "Add to Selection")->action();
    EXPECT_EQ(model->selectedCuts().size(), 2);

    (void)model->applyTransitionToCuts(*services.transitionByID("t.cross"), {clip(2, 1).id});
    // Built anew, because the entry's title takes the name of the transition the cut now has.
    const QList<MenuItem> with = CutMarks::menu(*model, services, cutBefore(2, 1));
    ASSERT_NE(findItem(with, "Use Cross on Every Cut"), nullptr);
    findItem(with, "Use Cross on Every Cut")->action();
    for (const Cut& c : model->allCuts())
        EXPECT_TRUE(c.hasTransition);
}

TEST_F(FxCutsTest, LaneHeightsAndBlocks)
{
    Project p = model->project();
    // A track without effects still gets a lane of 21 points.
    EXPECT_DOUBLE_EQ(Viewport::fxLaneHeight(p.tracks[0]), 21);
    Clip& a = p.tracks[2].clips[0];
    // Six effects, more than the four rows that the lane shows for a clip.
    for (int i = 0; i < 6; ++i)
        a.effects.append(effect(QString::number(i)));
    p.tracks[2].clips[1].effects = {effect("x")};
    p.tracks[2].clips[1].transitionIn = TransitionInstance {};
    p.tracks[2].clips[1].transitionIn->duration = 0.05;
    (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
    const Track& t = model->project().tracks[2];
    EXPECT_DOUBLE_EQ(Viewport::fxLaneHeight(t), 66);
    // The track scale does not reach the effect lane: its height stays 66.
    model->viewport().setTrackScale(2);
    EXPECT_DOUBLE_EQ(Viewport::fxLaneHeight(t), 66);

    const QList<FxLane::Block> blocks = FxLane::layout(t, 80, 66, 0, 9);
    ASSERT_EQ(blocks.size(), 4 + 1 + 1 + 0); // A: four rows; B: one effect and its transition
    // The fourth row stands for the effects at index 3, 4 and 5, hence 3 extra, and it points to
    // the first of them.
    EXPECT_EQ(blocks[3].extra, 3);
    EXPECT_EQ(blocks[3].effectIndex, 3);
    // A is 5 * 80 = 400 points wide, less 1 at each side. The row ends at 48 + 13 = 61, so the
    // point at y 64 below hits nothing.
    EXPECT_EQ(blocks[3].rect, QRectF(1, 48, 398, 13));
    EXPECT_EQ(blocks[5].kind, FxLane::Block::Kind::transition);
    // Starts at B's start, 5 * 80 = 400. Its 0.05 s would be 4 points wide, but a transition is
    // drawn at least 10 wide; the height is 66 less 2 above and below.
    EXPECT_EQ(blocks[5].rect, QRectF(400, 2, 10, 62));
    // The transition lies over B's effect block.
    EXPECT_EQ(FxLane::hit(blocks, {405, 5})->kind, FxLane::Block::Kind::transition);
    EXPECT_EQ(FxLane::hit(blocks, {100, 50})->effectIndex, 3);
    EXPECT_EQ(FxLane::hit(blocks, {100, 64}), nullptr);
    // A ends at 5 s and B at 8 s, both before the range. C, D and E lie inside it but have nothing
    // to show.
    EXPECT_EQ(FxLane::layout(t, 80, 66, 9.5, 20).size(), 0); // clips off screen are skipped
    Clip tiny = makeClip("tiny", 0, 0.01);
    tiny.effects = {effect("x")};
    Track small;
    small.clips = {tiny};
    // 0.01 s would be 0.8 points; an effect block keeps at least 2.
    EXPECT_DOUBLE_EQ(FxLane::layout(small, 80, 21, 0, 1)[0].rect.width(), 2);
}

TEST_F(FxCutsTest, LaneDropsActOnTheClipUnderThePointer)
{
    // A is selected while the drop at 6 s falls on B, so it must be the pointer that decides.
    model->setSelection(Selection::clip(clip(2, 0).id));
    FxLane::drop(*model, services, 2, 6 * 80, {}, {"fx:glow"});
    QCoreApplication::processEvents();
    EXPECT_EQ(clip(2, 1).effects.size(), 1);
    EXPECT_TRUE(clip(2, 0).effects.isEmpty());

    const Project before = model->project();
    // 30 s is past the last clip: the lane leaves the project alone and puts a hint in the status.
    FxLane::drop(*model, services, 2, 30 * 80, {}, {"media:whatever"});
    QCoreApplication::processEvents();
    EXPECT_EQ(model->status(), FxLane::noClipHint);
    EXPECT_EQ(model->project(), before);

    std::optional<double> filesAt;
    // Keeps the time, so that a filled filesAt also proves the callback ran and its check on the
    // track was made.
    services.dropFiles = [&](EditorModel&, const QList<QUrl>&, std::optional<int> track, double t) {
        EXPECT_EQ(track, 2);
        filesAt = t;
    };
    FxLane::drop(*model, services, 2, 80, {QUrl::fromLocalFile("/tmp/a.mov")}, {"fx:glow"});
    QCoreApplication::processEvents();
    // 80 points are 1 s. The effect text beside the file is ignored, or A would have changed.
    EXPECT_EQ(filesAt, 1);
    EXPECT_EQ(model->project(), before);
}

TEST_F(FxCutsTest, EffectBlockNamesTintsAndActions)
{
    // The name is looked up in steps: the preset's name, then the engine's display name, then the
    // raw engine string.
    EXPECT_EQ(FxBlock::name(services, effect("glow", "glow")), "Soft Glow");
    EXPECT_EQ(FxBlock::name(services, effect("none", "blur")), "Gaussian Blur");
    EXPECT_EQ(FxBlock::name(services, effect("none", "weird")), "weird");
    // A row that stands for several effects shows their number in place of a name.
    EXPECT_EQ(FxBlock::label(services, effect("glow"), 2), "+2 more effects");
    EXPECT_EQ(FxBlock::tint(services, effect("glow")), FxBlock::Tint::gold);
    EXPECT_EQ(FxBlock::tint(services, effect("odd")), FxBlock::Tint::other);
    EXPECT_EQ(FxBlock::tint(services, effect("none")), FxBlock::Tint::other);

    Project p = model->project();
    p.tracks[2].clips[0].effects = {effect("glow"), effect("b"), effect("c")};
    (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
    // Copies of the clip and its first effect from before the edits below. The calls take them as
    // they are and must find the stored effect again.
    const Clip a = clip(2, 0);
    const EffectInstance first = a.effects[0];
    EXPECT_DOUBLE_EQ(FxBlock::fillOpacity(first), 0.85);
    FxBlock::toggle(*model, a, first);
    EXPECT_FALSE(clip(2, 0).effects[0].enabled);
    // An effect that is turned off stays on the clip and is drawn fainter, at 0.3 instead of 0.85.
    EXPECT_DOUBLE_EQ(FxBlock::fillOpacity(clip(2, 0).effects[0]), 0.3);
    EXPECT_EQ(FxBlock::boxHelp(clip(2, 0).effects[0]), "Turn this effect on");

    const Project before = model->project();
    // The effect is already first, so moving it up must change nothing.
    findItem(FxBlock::menu(*model, services, a, first), "Move Up the Stack")->action();
    EXPECT_EQ(model->project(), before);
    findItem(FxBlock::menu(*model, services, a, first), "Move Down the Stack")->action();
    EXPECT_EQ(clip(2, 0).effects[1].id, first.id);

    services.isFavorite = [&](const QString& id) { return id == "glow"; };
    QStringList toggled;
    services.toggleFavorite = [&](const QString& id) { toggled << id; };
    // The titles follow the instance passed in: first was copied before the toggle, so the entry
    // reads "Turn Off" although the stored effect is off by now.
    const QList<MenuItem> menu = FxBlock::menu(*model, services, a, first);
    EXPECT_EQ(titles(menu),
        (QStringList {"Open in Floating Panel", "Turn Off", "Move Up the Stack", "Move Down the Stack",
            "Copy All Effects to Every Clip on This Track", "Remove from Favorites", "-", "Remove Effect"}));
    findItem(menu, "Remove from Favorites")->action();
    EXPECT_EQ(toggled, QStringList {"glow"});
    EXPECT_TRUE(findItem(menu, "Remove Effect")->destructive);

    model->setSelectedCuts({clip(2, 1).id});
    // A double click does the work of a single one as well: it selects the clip and drops the
    // selected cuts, then opens the panel for this effect.
    FxBlock::click(*model, a, first, 2);
    EXPECT_EQ(model->selection(), Selection::clip(a.id));
    EXPECT_TRUE(model->selectedCuts().isEmpty());
    ASSERT_EQ(effectPanels.size(), 1);
    EXPECT_EQ(effectPanels[0].second, first.id);
}

// dx is in points, expect is the transition's length in seconds.
struct EdgeCase {
    const char* name;
    double dx;
    double expect;
};

class TransitionEdgeTest : public FxCutsTest, public ::testing::WithParamInterface<EdgeCase> { };

TEST_P(TransitionEdgeTest, LengthStaysBetweenATenthAndTheClip)
{
    (void)model->applyTransitionToCuts(*services.transitionByID("t.cross"), {clip(2, 1).id});
    const Clip b = clip(2, 1); // 3 s, transition 1 s
    // Starting from 1 s, 40 points add 40 / 80 = 0.5 and give 1.5. The far drags stop at 0.1 s and
    // at B's own length of 3 s.
    TransitionBlock::edgeEnded(*model, b, *b.transitionIn, GetParam().dx);
    EXPECT_DOUBLE_EQ(clip(2, 1).transitionIn->duration, GetParam().expect);
    // The drag's end is one undo step, so a single undo brings back 1 s.
    model->undo();
    EXPECT_DOUBLE_EQ(clip(2, 1).transitionIn->duration, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, TransitionEdgeTest,
    ::testing::Values(EdgeCase {"farLeft", -10000, 0.1}, EdgeCase {"pastTheEnd", 10000, 3},
        EdgeCase {"halfASecondMore", 40, 1.5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FxCutsTest, TransitionBlockTextsClicksAndMenu)
{
    (void)model->applyTransitionToCuts(*services.transitionByID("t.cross"), {clip(2, 1).id});
    const Clip b = clip(2, 1);
    const TransitionInstance tr = *b.transitionIn;
    EXPECT_EQ(TransitionBlock::help(services, tr), "Cross, 1.0 s. Drag its right edge to change the length.");
    TransitionInstance unknown = tr;
    // With a preset that cannot be looked up, the name falls back to the engine, "cross", and the
    // menu leaves out the entries that would apply the preset to other cuts.
    unknown.presetID = "gone";
    EXPECT_EQ(TransitionBlock::name(services, unknown), "cross");
    EXPECT_EQ(titles(TransitionBlock::menu(*model, services, b, unknown)),
        (QStringList {"Open in Floating Panel", "Remove Transition"}));
    EXPECT_EQ(titles(TransitionBlock::menu(*model, services, b, tr)),
        (QStringList {"Open in Floating Panel", "Remove Transition", "Use Cross on Every Cut",
            "Use Cross on Every Cut on This Track"}));

    // Selects the clip together with the cut at its start, and opens the panel because of the
    // second click.
    TransitionBlock::click(*model, b, 2);
    EXPECT_EQ(model->selection(), Selection::clip(b.id));
    EXPECT_EQ(model->selectedCuts(), QSet<QUuid> {b.id});
    EXPECT_EQ(transitionPanels, QList<QUuid> {b.id});

    // The clip lost its transition before the drag ended: the project stays as it is.
    (void)model->removeTransition(b.id);
    const Project before = model->project();
    // Both b and tr are copies that still have the transition. The length must be set only if the
    // clip in the model still has one.
    TransitionBlock::edgeEnded(*model, b, tr, 40);
    EXPECT_EQ(model->project(), before);
}

} // namespace

} // namespace tx::test
