/*
 * Checks what the retouch and black-bar commands do to a clip's list of effects, to the status
 * line and to the undo history, along with the helpers that pick their targets and the menus that
 * start them. The fixture puts one clip per picture size on track 2. A command then works on the
 * selected clip when its flag is false and on every clip when it is true, and the tests read back
 * the effect engines in order. The history is cleared after a test's own preparing edits, so that
 * the steps counted belong to the command alone.
 */
#include "editor/dialog_fakes.h"
#include "presets/library.h"
#include "support/editor_fixture.h"
#include "tools/looks/look_commands.h"
#include "tools/looks/look_menus.h"
#include "tools/looks/look_targets.h"

namespace tx::test {

namespace {

// The status has two parts with a count each, and each picks its own singular or plural: "2 clips"
// filled, "1 clip was" left alone.
const QString tallFilled2LeftAlone1
    = "Filled the black bars on 2 clips. Change the blur or darkness in the clip's effects. 1 clip was left "
      "alone because you've moved or resized it.";

// The parameters keep their defaults; the tests that use this look at which layers are there and
// in what order. Without a preset the id stays empty.
EffectInstance effect(const QString& engine, const QString& preset = {})
{
    EffectInstance fx;
    fx.engine = engine;
    fx.presetID = preset;
    return fx;
}

// Keeps the order of the effects, so comparing with a list checks order, duplicates and leftovers
// at once.
QStringList engines(const Clip& c)
{
    QStringList out;
    for (const EffectInstance& fx : c.effects)
        out << fx.engine;
    return out;
}

// A model with a 1920 × 1080 output frame and picture clips of chosen shapes on "Video 1".
class LookToolsTest : public EditOps {
protected:
    void SetUp() override
    {
        // Set before make() builds the model, so that alerts end up in dialogs.alerts, where a
        // test can read them.
        hooks.dialogs = &dialogs;
        make();
    }

    MediaItem picture(double w, double h)
    {
        MediaItem m = media(10, false);
        m.size = {w, h};
        return m;
    }

    // One clip per size on "Video 1", one after another; returns their identifiers.
    QList<QUuid> load(const QList<SizeD>& sizes)
    {
        Project p;
        for (int i = 0; i < sizes.size(); ++i) {
            // Each clip gets a media item of its own, because the shape that the commands judge is
            // the size of the clip's media. With three sizes the clips start at 0, 5 and 10 and
            // touch without overlapping.
            const MediaItem m = picture(sizes[i].width, sizes[i].height);
            p.media.append(m);
            p.tracks[2].clips.append(makeClip(QStringLiteral("C%1").arg(i), 5.0 * i, 5, m.id));
        }
        // The overload above hides the base class's load(), so the base has to be named.
        EditOps::load(p);
        QList<QUuid> ids;
        for (const Clip& c : clips(2))
            ids << c.id;
        return ids;
    }
    void select(const QUuid& id) { model->setSelection(Selection::clip(id)); }
    // Refers into the current project, so take it anew after an edit and don't hold on to an
    // earlier one.
    const Clip& clipAt(int i) const { return clips(2)[i]; }

    FakeDialogs dialogs;
};

TEST_F(LookToolsTest, UpdateFindsTheClipInTheCurrentTracksBeforeParkedSequences)
{
    Project p;
    // The same clip, with the same id, is placed both in the current tracks and in the parked
    // sequence, so the search order decides which copy changes.
    Clip here = makeClip("A", 0, 2);
    p.tracks[2].clips = {here};
    SequenceStore parked;
    parked.tracks = Project::defaultTracks();
    parked.tracks[2].clips = {here, makeClip("only parked", 3, 2)};
    p.otherSequences = QList<SequenceStore> {parked};
    const QUuid parkedOnly = parked.tracks[2].clips[1].id;

    // The current copy is changed and the search ends there; the parked twin keeps its name.
    lookAUpdate(p, here.id, [](Clip& c) { c.name = "changed"; });
    EXPECT_EQ(p.tracks[2].clips[0].name, "changed");
    EXPECT_EQ((*p.otherSequences)[0].tracks[2].clips[0].name, "A");

    // This id exists in the parked sequence alone, so the search has to go on to it and leave the
    // current tracks untouched.
    const QList<Track> before = p.tracks;
    lookAUpdate(p, parkedOnly, [](Clip& c) { c.name = "parked changed"; });
    EXPECT_EQ((*p.otherSequences)[0].tracks[2].clips[1].name, "parked changed");
    EXPECT_EQ(p.tracks, before);

    // An id found nowhere changes nothing, and the callback is not run on some other clip.
    const Project unchanged = p;
    lookAUpdate(p, QUuid::createUuid(), [](Clip& c) { c.name = "nobody"; });
    EXPECT_EQ(p, unchanged);
}

TEST_F(LookToolsTest, ShapeDiffersByMoreThanTwoPercentOfTheFrameRatio)
{
    struct Case {
        SizeD media;
        bool differs;
    };
    // The frame's ratio is about 1.778. 1920 by 1088 gives 1.765, less than 1 percent off, and
    // counts as the same shape; 1440 by 1080 gives 1.333, 25 percent off, and differs. A width of
    // zero gives no usable ratio and is reported as not differing.
    for (const Case& c : {Case {{1920, 1080}, false}, Case {{1080, 1920}, true}, Case {{1920, 1088}, false},
             Case {{1440, 1080}, true}, Case {{0, 1080}, false}}) {
        load({c.media});
        EXPECT_EQ(lookAShapeDiffers(*model, clipAt(0)), c.differs) << c.media.width << "x" << c.media.height;
    }
    load({{1080, 1920}});
    // A frame size passed in takes the place of the model's own, so a tall picture fits a tall
    // frame.
    EXPECT_FALSE(lookAShapeDiffers(*model, clipAt(0), SizeD {1080, 1920}));
}

TEST_F(LookToolsTest, FullFramePlacementAllowsOnlyTinyStillOffsets)
{
    struct Case {
        const char* what;
        std::function<void(Clip&)> change;
        bool full;
    };
    // The limit for the offset lies between the rows: 0.4 still counts as full frame and 0.5 does
    // not. Opacity has no say, since it doesn't move or uncover the picture's edges.
    const Case cases[] = {
        {"untouched", [](Clip&) {}, true},
        {"x 0.4", [](Clip& c) { c.transform.x.value = 0.4; }, true},
        {"x 0.5", [](Clip& c) { c.transform.x.value = 0.5; }, false},
        {"scale key at 1",
            [](Clip& c) {
                // A single key at the neutral scale of 1 is enough to rule the clip out: a keyed
                // value is not treated as still, whatever it holds.
                c.transform.scale.keys = {{0, 1, true}};
            },
            false},
        {"rotation 0.02", [](Clip& c) { c.transform.rotation.value = 0.02; }, false},
        {"mask on", [](Clip& c) { c.mask.enabled = true; }, false},
        {"opacity 0.3", [](Clip& c) { c.transform.opacity.value = 0.3; }, true},
    };
    for (const Case& c : cases) {
        Clip clip = makeClip("A", 0, 1);
        c.change(clip);
        EXPECT_EQ(lookAIsFullFramePlacement(clip), c.full) << c.what;
    }
}

TEST_F(LookToolsTest, TargetsReportWhyThereAreNone)
{
    Project p;
    const MediaItem m = picture(1080, 1920);
    p.media = {m};
    p.tracks[2].clips = {makeClip("locked", 0, 5, m.id)};
    // Video 1 alone is locked and the other video tracks are open but empty. The pass then finds
    // no clip to work on and reports an empty timeline, not the lock's text that appears when all
    // video tracks are locked.
    p.tracks[2].locked = true;
    EditOps::load(p);
    (void)fillBlackBars(*model, true);
    EXPECT_EQ(model->status(), "There are no video or photo clips on this timeline yet.");
    EXPECT_EQ(steps(), 0u);

    Project titles;
    Clip title = makeClip("T", 0, 5);
    // A title can be selected but is not a picture clip, so the command for one clip has no target
    // and shows an alert.
    title.kind = Clip::ClipKind::title;
    titles.tracks[2].clips = {title};
    EditOps::load(titles);
    select(title.id);
    (void)applyRetouch(*model, "Natural", false);
    // Exactly one alert also means that the fill above, which wrote to the status line, raised
    // none.
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].first, "Select a clip first");
    EXPECT_EQ(
        dialogs.alerts[0].second, "Click a video or photo clip on the timeline, then choose this again.");
}

TEST_F(LookToolsTest, RetouchReplacesEarlierRetouchRightAfterAutoEnhance)
{
    const QUuid id = load({{1920, 1080}})[0];
    (void)model->update(id, [](Clip& c) {
        // One layer that the retouch must follow and one that it must precede, so its position can
        // be told from both sides.
        c.effects = {effect("vibrance", "auto.enhance"), effect("gauss")};
    });
    // The update above is an edit of its own and would otherwise be counted as a step.
    model->clearHistory();
    select(id);
    (void)applyRetouch(*model, "Natural", false);
    EXPECT_EQ(engines(clipAt(0)), QStringList({"vibrance", "rt.skin", "rt.eyes", "rt.teeth", "gauss"}));
    EXPECT_EQ(model->status(),
        "Added Natural retouch. It follows every face in the clip; tune it in the clip's effects (no face = "
        "no "
        "change).");

    const Project before = project();
    model->clearHistory();
    (void)applyRetouch(*model, "Studio Portrait", false);
    // The three Natural layers are gone and five new ones stand in their place, still between the
    // same neighbours; stacking would have left eight.
    EXPECT_EQ(engines(clipAt(0)),
        QStringList({"vibrance", "rt.skin", "rt.eyes", "rt.teeth", "rt.makeup", "rt.slim", "gauss"}));
    // Taking out the old layers and adding the new ones must be a single step, and undoing it
    // brings the Natural retouch back.
    expectOneUndoStepBackTo(before);
}

TEST_F(LookToolsTest, RemovingSoftGlowTakesItsGlowLayerToo)
{
    const QList<QUuid> ids = load({{1920, 1080}, {1920, 1080}});
    select(ids[0]);
    (void)applyRetouch(*model, "Soft Glow", false);
    // The glow is a general "bloom" engine without the "rt." prefix, so a removal that went by
    // that prefix would leave it behind.
    ASSERT_EQ(engines(clipAt(0)), QStringList({"rt.skin", "rt.eyes", "bloom"}));
    (void)removeRetouch(*model, false);
    EXPECT_TRUE(clipAt(0).effects.isEmpty());
    // The count is of clips, not of layers: three layers were taken off one clip.
    EXPECT_EQ(model->status(), "Removed the retouch from 1 clip.");

    (void)applyRetouch(*model, "Strong", true);
    EXPECT_EQ(model->status(), "Added Strong retouch to 2 clips.");
    (void)removeRetouch(*model, true);
    EXPECT_EQ(model->status(), "Removed the retouch from 2 clips.");
    model->clearHistory();
    (void)removeRetouch(*model, true);
    // With nothing left to remove the command reports it and adds no empty undo step.
    EXPECT_EQ(model->status(), "No retouch to remove.");
    EXPECT_EQ(steps(), 0u);
}

TEST_F(LookToolsTest, FillOnEveryClipLeavesMovedClipsAlone)
{
    // Two tall clips to fill, a tall one that is moved below, and one that already has the frame's
    // shape. The last is neither filled nor counted as left alone, which gives 2 and 1 in the
    // status.
    const QList<QUuid> ids = load({{1080, 1920}, {1080, 1920}, {1080, 1920}, {1920, 1080}});
    (void)model->update(ids[1], [](Clip& c) { c.transform.x.value = 200; });
    model->clearHistory();
    const Project before = project();
    (void)fillBlackBars(*model, true);
    EXPECT_EQ(model->status(), tallFilled2LeftAlone1);
    EXPECT_EQ(engines(clipAt(0)), QStringList({"blurfill"}));
    EXPECT_TRUE(clipAt(1).effects.isEmpty());
    EXPECT_EQ(engines(clipAt(2)), QStringList({"blurfill"}));
    EXPECT_TRUE(clipAt(3).effects.isEmpty());
    expectOneUndoStepBackTo(before);

    load({{1080, 1920}});
    (void)model->update(clipAt(0).id, [](Clip& c) { c.transform.scale.value = 0.5; });
    (void)fillBlackBars(*model, true);
    // With no clip filled the first part of the status changes, but the scaled clip is still
    // mentioned, so the user learns why it was passed over.
    EXPECT_EQ(model->status(),
        "No clips with black bars found. 1 clip was left alone because you've moved or resized it.");
}

TEST_F(LookToolsTest, FillOnTheSelectedClip)
{
    const QList<QUuid> ids = load({{1920, 1080}, {1080, 1920}});
    select(ids[0]);
    model->clearHistory();
    (void)fillBlackBars(*model, false);
    // The clip has the frame's own shape, so the command explains itself and leaves the history
    // empty.
    EXPECT_EQ(model->status(), "This clip already fills the frame, so there are no black bars to fill.");
    EXPECT_EQ(steps(), 0u);

    // A moved selected clip is filled all the same; the fill goes after retouch, before the rest.
    select(ids[1]);
    (void)model->update(ids[1], [](Clip& c) {
        // The offset of 100 would make the pass over every clip skip this one; choosing the clip
        // by hand overrides that.
        c.transform.x.value = 100;
        c.effects = {effect("vibrance", "auto.enhance"), effect("rt.skin"), effect("gauss")};
    });
    (void)fillBlackBars(*model, false);
    EXPECT_EQ(engines(clipAt(1)), QStringList({"vibrance", "rt.skin", "blurfill", "gauss"}));
    EXPECT_EQ(model->status(),
        "Filled the black bars on 1 clip. Change the blur or darkness in the clip's effects.");

    // Another style replaces the fill; its values come from the preset and the engine's table.
    (void)fillBlackBars(*model, false, "Colour Fill");
    const QList<EffectInstance>& fx = clipAt(1).effects;
    // Still four layers with the fill in the same place, so the second style was swapped in and
    // not added on top.
    ASSERT_EQ(engines(clipAt(1)), QStringList({"vibrance", "rt.skin", "blurfill", "gauss"}));
    EXPECT_EQ(fx[2].presetID, "frame.colour-fill");
    EXPECT_EQ(fx[2].params.value("style").value, 2);
    EXPECT_EQ(fx[2].params.value("hue").value, 220);
    EXPECT_EQ(fx[2].params.value("blur").value, 40);

    (void)removeBlurFill(*model, false);
    EXPECT_EQ(model->status(), "Removed the fill from 1 clip.");
    // Cleared so that the zero below speaks for the second removal, which finds no fill.
    model->clearHistory();
    (void)removeBlurFill(*model, false);
    EXPECT_EQ(model->status(), "No fill to remove.");
    EXPECT_EQ(steps(), 0u);
}

TEST_F(LookToolsTest, LookPresetsApplyWithTheirEnginesRegistered)
{
    // The identifier is the group and the name in lower case with hyphens for spaces; the
    // ampersand stays.
    const Preset* lip = Library::find("retouch.lip-&-blush");
    ASSERT_NE(lip, nullptr);
    const QList<EffectInstance> fx = lip->instances();
    ASSERT_EQ(fx.size(), 1);
    EXPECT_EQ(fx[0].engine, "rt.makeup");
    EXPECT_EQ(fx[0].params.value("lip").value, 0.35);
    EXPECT_EQ(fx[0].params.value("blush").value, 0.3);
    EXPECT_EQ(fx[0].params.value("lhue").value, 350);
    EXPECT_EQ(fx[0].params.value("bhue").value, 355);
    for (const QString& name : retouchPresetNames())
        EXPECT_FALSE(Library::find(presetIdentifier("Retouch", name))->instances().isEmpty())
            << name.toStdString();
    // A fill style is exactly one layer, while a retouch may have several and is just required not
    // to be empty.
    for (const QString& name : fillStyleNames())
        EXPECT_EQ(Library::find(presetIdentifier("Frame", name))->instances().size(), 1)
            << name.toStdString();
}

TEST_F(LookToolsTest, MenusListTheCommandsInOrder)
{
    int reframes = 0, options = 0;
    // Counters stand in for the real reframe actions, so choosing an entry here shows that the
    // callback is reached without starting any reframing.
    ReframeActions reframe {
        [&](bool) { ++reframes; }, [&](const QString&) { ++reframes; }, [&] { ++options; }};
    const QList<LookMenuEntry> block = lookToolsMenuItems(*model, reframe);
    ASSERT_EQ(block.size(), 3);
    EXPECT_EQ(block[0].title, "Retouch Faces");
    EXPECT_EQ(block[1].title, "Auto Reframe (follow the person)");
    EXPECT_EQ(block[2].title, "Fill the Black Bars");

    const QList<LookMenuEntry>& retouch = block[0].submenu;
    // Ten presets at 0 to 9, a divider at 10, the submenu for every clip at 11, and the two
    // removals at 13 and 14. The positions are checked because later lines pick entries by index.
    ASSERT_EQ(retouch.size(), 15);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(retouch[i].title, retouchPresetNames()[i]);
    EXPECT_TRUE(retouch[10].isDivider());
    EXPECT_EQ(retouch[11].title, "Put on Every Clip");
    EXPECT_EQ(retouch[11].submenu.size(), 4);
    EXPECT_EQ(retouch[13].title, "Remove Retouch from This Clip");
    EXPECT_EQ(retouch[14].title, "Remove Retouch from Every Clip");

    QStringList reframeTitles;
    for (const LookMenuEntry& e : block[1].submenu)
        reframeTitles << e.title;
    // Dividers show up as empty titles, so the list also fixes where the groups are split.
    EXPECT_EQ(reframeTitles,
        QStringList({"Reframe This Clip", "Reframe Every Clip in This Sequence", "",
            "Make a Vertical 9:16 Version (new tab)", "Make a Square 1:1 Version (new tab)",
            "Make a Portrait 4:5 Version (new tab)", "", "Auto Reframe Options\u2026"}));
    block[1].submenu.last().action();
    EXPECT_EQ(options, 1);

    QStringList fillTitles;
    for (const LookMenuEntry& e : block[2].submenu)
        fillTitles << e.title;
    EXPECT_EQ(fillTitles,
        QStringList({"Fill the Bars on This Clip", "Fill the Bars on Every Clip", "Fill Style for This Clip",
            "", "Remove the Fill from This Clip", "Remove the Fill from Every Clip"}));
    EXPECT_EQ(block[2].submenu[2].submenu.size(), 5);

    // "Mirror Fill" for a tall selected clip replaces its earlier fill.
    const QUuid id = load({{1080, 1920}})[0];
    // The menu was built before this clip was loaded and selected, so its action has to look up
    // the selection when it is chosen and not when the menu is made.
    select(id);
    (void)fillBlackBars(*model, false);
    block[2].submenu[2].submenu[3].action();
    // One fill is left, and its preset is the new one: the entry replaced the plain fill applied
    // just before.
    ASSERT_EQ(engines(clipAt(0)), QStringList({"blurfill"}));
    EXPECT_EQ(clipAt(0).effects[0].presetID, "frame.mirror-fill");

    // Removing every fill on a timeline without picture clips says so and changes nothing.
    EditOps::load(Project());
    // Entry 5 is the removal from every clip. It still works after another project has been
    // loaded, because the menu was given the model and not a particular project.
    block[2].submenu[5].action();
    EXPECT_EQ(model->status(), "There are no video or photo clips on this timeline yet.");
    EXPECT_EQ(steps(), 0u);
}

} // namespace

} // namespace tx::test
