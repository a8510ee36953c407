/*
 * Checks the buttons and menus beside a timeline track and the items of the timeline toolbar, all
 * of which are plain lists built from the model. The tests ask for a list, run an item's action
 * directly with no widget or mouse event, then read the result back from the project, the status
 * text or a newly built list. Tracks are addressed by index and looked up again on each call, so
 * an index means whatever track stands there at that moment.
 */
#include "support/editor_fixture.h"

#include "editor/interaction.h"
#include "editor/viewport.h"
#include "ui/timeline/toolbar_model.h"
#include "ui/timeline/track_controls.h"

namespace tx::test {

namespace {

class TrackControlsTest : public EditorFixture {
protected:
    void SetUp() override { makeReady(); }
    Track track(int i) const { return model->project().tracks[i]; }
    QStringList symbols(int i) const
    {
        QStringList out;
        // The buttons are rebuilt here, so the result shows the model as it is now; a star marks a
        // lit one.
        for (const HeaderButton& b : TrackControls::headerButtons(*model, track(i)))
            out << b.symbol + (b.lit ? "*" : "");
        return out;
    }
    void press(int i, const QString& help)
    {
        // A help text that matches no button presses nothing, so a misspelt one shows up only in
        // the later expectations.
        for (const HeaderButton& b : TrackControls::headerButtons(*model, track(i)))
            if (b.help == help)
                b.action();
    }
    void choose(int i, const QString& title)
    {
        // The title must be in the menu as it stands, since the result is dereferenced at once.
        // "Show FX Lane", for example, is chosen below only after the lane was hidden.
        findItem(TrackControls::menu(*model, track(i)), title)->action();
    }
};

TEST_F(TrackControlsTest, HeaderButtonsByKindAndState)
{
    EXPECT_EQ(
        symbols(0), (QStringList {"eye*", "lock.open", "chevron.up", "chevron.down", "minus.circle.fill"}));
    EXPECT_EQ(symbols(3),
        (QStringList {
            "speaker.wave.2*", "s.circle", "lock.open", "chevron.up", "chevron.down", "minus.circle.fill"}));

    // Lit does not simply mean switched on: hiding and muting turn off the light of the eye and
    // the speaker, while locking and soloing turn theirs on.
    press(0, "Show / hide this track");
    press(0, "Lock: protect this track from changes");
    press(3, "Mute");
    press(3, "Solo: hear only this track");
    EXPECT_EQ(symbols(0),
        (QStringList {"eye.slash", "lock.fill*", "chevron.up", "chevron.down", "minus.circle.fill"}));
    EXPECT_EQ(symbols(3),
        (QStringList {
            "speaker.slash", "s.circle*", "lock.open", "chevron.up", "chevron.down", "minus.circle.fill"}));
}

TEST_F(TrackControlsTest, ActionsOnARemovedTrackChangeNothing)
{
    // Built before the deletion, so the actions outlive their track. The copy passed in is gone
    // after this statement too, so they must not keep a reference to it.
    const QList<HeaderButton> buttons = TrackControls::headerButtons(*model, track(1));
    (void)model->deleteTrack(track(1).id);
    // Taken after the deletion, when index 1 already holds the next track; an action that went by
    // index would alter that neighbour and fail the comparison.
    const Project before = model->project();
    for (const HeaderButton& b : buttons)
        b.action();
    EXPECT_EQ(model->project(), before);
}

TEST_F(TrackControlsTest, RenameStoresTheEmptyText)
{
    TrackControls::rename(*model, track(2), "");
    EXPECT_EQ(track(2).name, "");
    EXPECT_EQ(TrackControls::fxTitle(track(2)), QString::fromUtf8("FX \u00B7 "));
}

TEST_F(TrackControlsTest, MenuEnablesItemsByKindAndShowsFxItemOnVideoOnly)
{
    const auto enabledTitles = [&](int i) {
        QStringList out;
        for (const MenuItem& m : TrackControls::menu(*model, track(i)))
            if (!m.separator)
                out << m.title + (m.enabled ? "" : " (off)") + (m.destructive ? " (!)" : "");
        return out;
    };
    // Items of the wrong kind stay listed but disabled, and moving up stays enabled even for the
    // first track.
    EXPECT_EQ(enabledTitles(0),
        (QStringList {"Add Video Track Above", "Add Video Track Below", "Add Audio Track Above (off)",
            "Add Audio Track Below (off)", "Add Video Track (off)", "Add Audio Track", "Move Track Up",
            "Move Track Down", "Track Color", "Hide FX Lane", "Delete Track (!)"}));
    EXPECT_EQ(enabledTitles(4),
        (QStringList {"Add Video Track Above (off)", "Add Video Track Below (off)", "Add Audio Track Above",
            "Add Audio Track Below", "Add Video Track", "Add Audio Track (off)", "Move Track Up",
            "Move Track Down", "Track Color", "Delete Track (!)"}));
}

TEST_F(TrackControlsTest, ColourAndFxLaneRoundTrips)
{
    choose(2, "Teal");
    EXPECT_EQ(track(2).colorIndex, 5);
    // Going back to the standard colour clears the optional instead of storing an index for it.
    choose(2, "Standard");
    EXPECT_FALSE(track(2).colorIndex.has_value());

    choose(2, "Hide FX Lane");
    EXPECT_EQ(track(2).fxHidden, true);
    EXPECT_DOUBLE_EQ(Viewport::fxLaneHeight(track(2)), 0);
    choose(2, "Show FX Lane");
    EXPECT_FALSE(track(2).fxHidden.has_value()); // never stored as false

    // This call returns an action, and the second pair of parentheses runs it.
    TrackControls::hideFxLane(*model, track(2))();
    EXPECT_EQ(track(2).fxHidden, true);
}

TEST_F(TrackControlsTest, DeletingTheOnlyVideoTrackIsRefused)
{
    Project p = model->project();
    // Leaves the former track 2 at index 0 as the one video track, so the deletion below hits the
    // limit.
    p.tracks.remove(0, 2);
    (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
    const Project before = model->project();
    choose(0, "Delete Track");
    EXPECT_EQ(model->project(), before);
    EXPECT_EQ(model->status(), "A project needs at least one video track.");
}

class ToolbarTest : public EditorFixture {
protected:
    void SetUp() override { makeReady(); }
    QStringList titles(bool compact)
    {
        QStringList out;
        for (const ToolbarItem& item : ToolbarModel::items(*model, {}, compact))
            if (!item.title.isEmpty())
                out << item.title;
        return out;
    }
};

TEST_F(ToolbarTest, RowsAndCutCount)
{
    const QStringList full = titles(false);
    EXPECT_EQ(full.first(), "Timeline");
    EXPECT_TRUE(full.contains("Tracks"));
    // The match is on whole titles, so this long form would not satisfy the check for "ALL CUTS"
    // below.
    EXPECT_TRUE(full.contains("TRANSITION ON ALL CUTS"));
    const QStringList compact = titles(true);
    EXPECT_FALSE(compact.contains("Timeline"));
    EXPECT_FALSE(compact.contains("Tracks"));
    EXPECT_TRUE(compact.contains("ALL CUTS"));

    // The ids are random and belong to no cut: the title counts the selected ids, and appears for
    // two but not in this form for one.
    model->setSelectedCuts({QUuid::createUuid()});
    EXPECT_FALSE(titles(true).contains("1 CUTS SELECTED"));
    model->setSelectedCuts({QUuid::createUuid(), QUuid::createUuid()});
    EXPECT_TRUE(titles(true).contains("2 CUTS SELECTED"));
}

TEST_F(ToolbarTest, BladeTwiceIsOffAndSaysSo)
{
    ToolbarModel::toggleBlade(*model);
    EXPECT_TRUE(model->interaction().bladeMode());
    EXPECT_TRUE(model->status().startsWith("Blade on:"));
    ToolbarModel::toggleBlade(*model);
    EXPECT_FALSE(model->interaction().bladeMode());
    EXPECT_EQ(model->status(), "Blade off.");
}

TEST_F(ToolbarTest, VariantAndTransitionMenu)
{
    // The limits are inclusive at the first step: 900 against 900 still gives variant 0, 899 falls
    // to 1, and 699, below both limits, gives 2.
    EXPECT_EQ(ToolbarModel::variantFor(900, 900, 700), 0);
    EXPECT_EQ(ToolbarModel::variantFor(899, 900, 700), 1);
    EXPECT_EQ(ToolbarModel::variantFor(699, 900, 700), 2);

    EXPECT_TRUE(ToolbarModel::transitionMenu(*model, {}).isEmpty());
    const QList<TransitionPresetRef> presets {{"a", "Wipe", "Wipes", "wipe", {}},
        {"b", "Cross", "Dissolves", "x", {}}, {"c", "Push", "Wipes", "push", {}}};
    QStringList shape;
    for (const MenuItem& sub : ToolbarModel::transitionMenu(*model, presets)) {
        shape << sub.title;
        for (const MenuItem& m : sub.submenu)
            shape << "  " + m.title;
    }
    // Dissolves comes first although a Wipes preset leads the input, so groups do not follow input
    // order; inside Wipes, Wipe stays ahead of Push as given, not alphabetically.
    EXPECT_EQ(shape, (QStringList {"Dissolves", "  Cross", "Wipes", "  Wipe", "  Push"}));
}

} // namespace

} // namespace tx::test
