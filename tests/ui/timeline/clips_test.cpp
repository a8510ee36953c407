/*
 * Checks the rules behind timeline clips without a panel or mouse events: block sizes and badges,
 * what clicks, drags and drops do to the project, and which items the clip menu offers. The
 * fixture loads a small project, and target() packs one of its clips for the gesture functions,
 * which edit the model. Results are read back from the model, or from lists that the fake services
 * fill. Drops are applied later on the event queue, so a test must process events before looking
 * at their effect.
 */
#include "support/editor_fixture.h"

#include "editor/interaction.h"
#include "editor/viewport.h"
#include "menu_titles.h"
#include "model/speed_ramps.h"
#include "ui/timeline/clip_block.h"
#include "ui/timeline/clip_gestures.h"
#include "ui/timeline/clip_menu.h"
#include "ui/timeline/menu_builder.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>

namespace tx::test {

namespace {

// At 80 points per second, 80 points of drag are one second and 40 are half a second; the expected
// times in the gesture tests follow from that.
class ClipsTest : public EditorFixture {
protected:
    void SetUp() override
    {
        hooks.openEffectPanel = [this](const QUuid& c, const QUuid&) { opened.append(c); };
        makeReady();
        Project p = sample(); // "A" 0..5 and "B" 5..8 on track 2, audio tracks 3 and 4
        movie.name = "movie";
        movie.duration = 20;
        movie.hasVideo = true;
        movie.hasAudio = true;
        // Copying the movie copies its id too, so the still and the sound each need a new one to
        // count as separate media.
        still = movie;
        still.id = QUuid::createUuid();
        still.isImage = true;
        still.hasAudio = false;
        sound = movie;
        sound.id = QUuid::createUuid();
        sound.hasVideo = false;
        p.media = {movie, still, sound};
        // Only A gets the movie; B is left as the sample made it. The menu tests rely on A having
        // both picture and sound.
        p.tracks[2].clips[0].mediaID = movie.id;
        p.tracks[3].clips = {makeClip("S", 2, 4, sound.id)};
        (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
        model->setSnapping(false);
        model->viewport().setPps(80);
        services.openClipPanel = [this](const QUuid& id) { opened.append(id); };
        services.setSpeed = [this](EditorModel&, const QUuid&, double s) { speeds.append(s); };
        services.freezeFrame = [](EditorModel&, double) {};
    }
    // Builds the target from the model's present state. Call it again after an edit, as the tests
    // do, or the gesture works from an old clip or lock state.
    ClipGestures::Target target(int track, int clip) const
    {
        const Track& t = model->project().tracks[track];
        return {t.clips[clip], t, track, 60};
    }
    // The reference points into the current project, so fetch it anew after an edit instead of
    // keeping it.
    const Clip& clipAt(int track, int clip) const { return model->project().tracks[track].clips[clip]; }

    MediaItem movie, still, sound;
    TimelineDropServices services;
    // Both the effect panel hook and the clip panel service append here, so an empty list means
    // that neither was opened.
    QList<QUuid> opened;
    QList<double> speeds;
};

TEST_F(ClipsTest, BlockSizesTilesAndOpacities)
{
    Clip c = makeClip("c", 0, 0.05);
    // 0.05 s would be 4 points wide; the block is held at a minimum of 6.
    EXPECT_DOUBLE_EQ(ClipBlock::width(c, 80), 6);
    c.duration = 2;
    // Trim offsets during a drag: 2 s give 160 points, 30 off the left edge and 10 added at the
    // right make 140.
    EXPECT_DOUBLE_EQ(ClipBlock::width(c, 80, 30, 10), 140);
    EXPECT_DOUBLE_EQ(ClipBlock::tileWidth(60), 96);
    c.duration = 10;
    // 800 points over tiles of 96 is 8.33, rounded up to 9 so that the end of the block is
    // covered.
    EXPECT_EQ(ClipBlock::tileCount(c, 80, 60), 9);
    c.duration = 3600;
    // This block would need 22500 tiles; the count is capped at 120.
    EXPECT_EQ(ClipBlock::tileCount(c, 600, 60), 120);
    c.duration = 0.01;
    EXPECT_EQ(ClipBlock::tileCount(c, 80, 60), 1);

    // 12 thumbnails over 20 s of media; a clip from 4 s of media at double speed: tile 1 starts
    // 96/80 = 1.2 s in, that is 2.4 s of media later, at 6.4 s: slot 3 (of 12 per 20 s).
    c = makeClip("c", 0, 10);
    c.inPoint = 4;
    c.speed = 2;
    // Tile 0 starts at 4 s of media: 4 / 20 × 12 = 2.4, rounded down to slot 2.
    EXPECT_EQ(ClipBlock::tileThumb(c, 0, 80, 60, 20, 12), 2);
    EXPECT_EQ(ClipBlock::tileThumb(c, 1, 80, 60, 20, 12), 3);
    EXPECT_EQ(ClipBlock::tileThumb(c, 50, 80, 60, 20, 12), 11); // past the media's end: the last
    EXPECT_EQ(ClipBlock::tileThumb(c, 3, 80, 60, 20, 1), 0); // a still: always its one picture

    Track t;
    EXPECT_DOUBLE_EQ(ClipBlock::opacity(t), 1);
    t.muted = true;
    EXPECT_DOUBLE_EQ(ClipBlock::opacity(t), 0.45);
    t.muted = false;
    t.hidden = true;
    EXPECT_DOUBLE_EQ(ClipBlock::opacity(t), 0.45);
    EXPECT_DOUBLE_EQ(ClipBlock::handleOpacity(true), 0.35);
    EXPECT_DOUBLE_EQ(ClipBlock::handleOpacity(false), 0.001);
    // Without a fade the opacity is nearly zero, though not zero; either the flag or a fade on the
    // clip raises it to 1.
    EXPECT_DOUBLE_EQ(ClipBlock::fadeOpacity(c, false), 0.0001);
    EXPECT_DOUBLE_EQ(ClipBlock::fadeOpacity(c, true), 1);
    c.fadeIn = 0.5;
    EXPECT_DOUBLE_EQ(ClipBlock::fadeOpacity(c, false), 1);

    Track audio;
    audio.kind = TrackKind::audio;
    // The volume line needs both an audio track and a clip that is not a title, so each condition
    // is broken once below.
    EXPECT_TRUE(ClipBlock::showsVolumeLine(audio, c));
    EXPECT_FALSE(ClipBlock::showsVolumeLine(Track {}, c));
    c.kind = Clip::ClipKind::title;
    EXPECT_FALSE(ClipBlock::showsVolumeLine(audio, c));
}

TEST_F(ClipsTest, BadgeRowAndAccessibilityLabel)
{
    Clip c = makeClip("Beach", 2, 3.44, movie.id);
    // Turns the badges into strings that can be compared in order. The transition badge has no
    // text, so it is written as <tr>.
    auto kinds = [](const QList<ClipBlock::Badge>& badges) {
        QStringList out;
        for (const auto& b : badges)
            out << (b.text.isEmpty() ? QStringLiteral("<tr>") : b.text);
        return out;
    };
    EXPECT_EQ(kinds(ClipBlock::badges(c, false)), QStringList {"Beach"});
    c.effects = {EffectInstance {}, EffectInstance {}, EffectInstance {}};
    c.transitionIn = TransitionInstance {};
    c.key.enabled = true;
    c.blend = BlendMode::multiply;
    c.speed = 2;
    // The order is part of the expectation, with the offline and transition badges ahead of the
    // name. speedBadge() is dereferenced here, which needs a speed that has a badge, such as the 2
    // set above.
    EXPECT_EQ(kinds(ClipBlock::badges(c, true)),
        (QStringList {"OFFLINE", "<tr>", "Beach", "FX 3", *c.speedBadge(), "KEY",
            label(BlendMode::multiply).toUpper()}));

    // The length is shown with one decimal, so 3.44 s reads as 3.4; the start is a timecode at 30
    // frames per second.
    EXPECT_EQ(ClipBlock::accessibilityLabel(c, true, 30).toStdString(),
        "Beach, offline, starts 00:00:02:00, 3.4 seconds");
    EXPECT_FALSE(ClipBlock::accessibilityLabel(c, false, 30).contains("offline"));

    EXPECT_FALSE(ClipBlock::isOffline(model->offline(), c));
    model->setOffline({movie.id});
    EXPECT_TRUE(ClipBlock::isOffline(model->offline(), c));
    // A clip without media is not offline, even while the offline set holds an id.
    EXPECT_FALSE(ClipBlock::isOffline(model->offline(), makeClip("no media", 0, 1)));
}

TEST_F(ClipsTest, ClickBladesAddsVolumePointsOrSelects)
{
    // A blade click 40 pt into B (2 s in at pps 80 would be 5.5 s): cut at 5 + 0.5.
    model->interaction().setBladeMode(true);
    ClipGestures::click(*model, services, target(2, 1), 40, false, 1);
    // The cut turns B into two clips, so index 2 is its right half. The undo below makes B whole
    // again for the steps that follow.
    ASSERT_EQ(model->project().tracks[2].clips.size(), 3);
    EXPECT_DOUBLE_EQ(clipAt(2, 2).start, 5.5);
    model->undo();

    // On a locked track the blade selects.
    (void)model->updateTrack(model->project().tracks[2].id, [](Track& t) { t.locked = true; });
    // Blade mode is still on here, so it is the lock alone that turns the cut into a selection.
    ClipGestures::click(*model, services, target(2, 1), 40, false, 1);
    EXPECT_EQ(model->project().tracks[2].clips.size(), 2);
    EXPECT_EQ(model->selection(), Selection::clip(clipAt(2, 1).id));

    // Alt on a locked track selects too and adds no key.
    model->interaction().setBladeMode(false);
    ClipGestures::click(*model, services, target(2, 0), 120, true, 1);
    EXPECT_TRUE(clipAt(2, 0).volume.keys.isEmpty());
    EXPECT_EQ(model->selection(), Selection::clip(clipAt(2, 0).id));

    // Alt-click at 120 pt: keys at 0 (the base value) and 1.5 (the same value); selection kept.
    (void)model->updateTrack(model->project().tracks[2].id, [](Track& t) { t.locked = false; });
    (void)model->update(clipAt(2, 1).id, [](Clip& c) { c.volume.value = 0.7; });
    // Cleared first, so that the check at the end shows the Alt-click itself selected nothing.
    model->setSelection(Selection::none());
    ClipGestures::click(*model, services, target(2, 1), 120, true, 1);
    const Keyframed& v = clipAt(2, 1).volume;
    ASSERT_EQ(v.keys.size(), 2);
    EXPECT_DOUBLE_EQ(v.keys[0].t, 0);
    EXPECT_DOUBLE_EQ(v.keys[0].v, 0.7);
    EXPECT_DOUBLE_EQ(v.keys[1].t, 1.5);
    // Both keys hold the base value 0.7, so adding the point leaves the sound as loud as before
    // until someone moves it.
    EXPECT_DOUBLE_EQ(v.keys[1].v, 0.7);
    EXPECT_EQ(model->status(), ClipGestures::volumeHint);
    EXPECT_TRUE(model->selection().isNone());

    // A plain click selects and clears cuts; the second click of a double click opens the panel.
    model->setSelectedCuts({clipAt(2, 1).id});
    ClipGestures::click(*model, services, target(2, 0), 10, false, 1);
    EXPECT_TRUE(model->selectedCuts().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    // The last argument is the click count: 1 only selects, 2 opens the panel.
    ClipGestures::click(*model, services, target(2, 0), 10, false, 2);
    EXPECT_EQ(opened, QList<QUuid> {clipAt(2, 0).id});
}

// One vertical drag: the track it starts on, the distance in points (positive is down) and the
// track where the clip must land.
struct MoveCase {
    const char* name;
    int fromTrack;
    double dy;
    int expectTrack;
};

// Each case runs with its own fresh project from ClipsTest, so the moves do not affect one
// another.
class MoveTest : public ClipsTest, public ::testing::WithParamInterface<MoveCase> { };

TEST_P(MoveTest, RowsRoundHalvesAwayFromZeroAndKeepTheKind)
{
    const MoveCase& c = GetParam();
    // Track 3 holds only S, at index 0; on track 2 the case moves B, at index 1.
    const int clip = c.fromTrack == 3 ? 0 : 1;
    const ClipGestures::Target t = target(c.fromTrack, clip);
    // Asked before the move is carried out, so the predicted track and the real landing place are
    // both checked.
    EXPECT_EQ(ClipGestures::moveTarget(model->project(), t, c.dy), c.expectTrack);
    ClipGestures::moveEnded(*model, t, 80, c.dy);
    bool found = false;
    // The clip is looked up by id, since its index on the new track need not be the old one.
    for (const Clip& moved : model->project().tracks[c.expectTrack].clips)
        if (moved.id == t.clip.id) {
            found = true;
            // 80 points are one second. This relies on the target still holding the start from
            // before the move.
            EXPECT_DOUBLE_EQ(moved.start, t.clip.start + 1);
        }
    EXPECT_TRUE(found);
}

// The limits fit rows 66 points apart: 33 / 66 is exactly half and moves one row, while 32 / 66 is
// about 0.48 and stays. A drag far above the top stops at track 0, and a video clip dragged over
// an audio track keeps its own track.
INSTANTIATE_TEST_SUITE_P(Cases, MoveTest,
    ::testing::Values(MoveCase {"down32Stays", 2, -32, 2}, MoveCase {"up33MovesOne", 2, -33, 1},
        MoveCase {"up40MovesOne", 2, -40, 1}, MoveCase {"far upClampsToTop", 2, -500, 0},
        MoveCase {"videoOntoAudioKeepsTrack", 2, 66, 2}, MoveCase {"audioDown33", 3, 33, 4},
        MoveCase {"audioDown32", 3, 32, 3}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so the spaces are taken out:
        // "far upClampsToTop" becomes "farupClampsToTop".
        std::string n = info.param.name;
        n.erase(std::remove(n.begin(), n.end(), ' '), n.end());
        return n;
    });

TEST_F(ClipsTest, MoveAndTrimAreIgnoredWhereTheyMustNotAct)
{
    const Project before = model->project();
    model->interaction().setBladeMode(true);
    // Blade mode blocks moving altogether: movable() says no, and a finished drag leaves the
    // project untouched.
    EXPECT_FALSE(ClipGestures::movable(*model, target(2, 1)));
    ClipGestures::moveEnded(*model, target(2, 1), 80, 0);
    EXPECT_EQ(model->project(), before);
    model->interaction().setBladeMode(false);

    // The right handle dragged −80 pt at pps 80 ends the clip 1 s earlier.
    ClipGestures::trimEnded(*model, target(2, 1), ClipGestures::Edge::right, -80);
    EXPECT_DOUBLE_EQ(clipAt(2, 1).end(), 7);
    // The left edge dragged 40 points to the right makes B start half a second later, at 5.5.
    ClipGestures::trimEnded(*model, target(2, 1), ClipGestures::Edge::left, 40);
    EXPECT_DOUBLE_EQ(clipAt(2, 1).start, 5.5);
    // Each trim is its own undo step, so two undos bring back the starting project.
    model->undo();
    model->undo();
    EXPECT_EQ(model->project(), before);

    // A locked track keeps its clips as they are: trims there do nothing.
    (void)model->updateTrack(model->project().tracks[2].id, [](Track& t) { t.locked = true; });
    // Taken after the lock is set, because locking is itself a change to the project.
    const Project locked = model->project();
    EXPECT_FALSE(ClipGestures::trimmable(target(2, 1)));
    ClipGestures::trimEnded(*model, target(2, 1), ClipGestures::Edge::right, -80);
    ClipGestures::trimEnded(*model, target(2, 1), ClipGestures::Edge::left, 80);
    ClipGestures::moveEnded(*model, target(2, 1), 80, 0);
    EXPECT_EQ(model->project(), locked);
}

TEST_F(ClipsTest, AClipDroppedOntoALockedTrackGoesBackAndTheStatusLineSaysWhy)
{
    (void)model->updateTrack(model->project().tracks[1].id, [](Track& t) { t.locked = true; });
    const Project before = model->project();
    // Emptied first, so that the text checked below can only come from this move.
    model->setStatus({});
    ClipGestures::moveEnded(*model, target(2, 1), 80, -40); // one row up, onto the locked track
    EXPECT_EQ(model->project(), before);
    EXPECT_EQ(model->status(), EditorModel::lockedRefusal);
}

TEST_F(ClipsTest, DropsOnAClipActOnThatClip)
{
    // Knows a single preset, "glow", with one effect layer, so a successful drop adds exactly one
    // effect.
    services.effectByID = [](const QString& id) -> std::optional<EffectPresetRef> {
        if (id != "glow")
            return std::nullopt;
        EffectInstance layer;
        layer.engine = "glow";
        return EffectPresetRef {id, "Glow", {layer}};
    };
    QList<double> fileTimes;
    services.dropFiles = [&](EditorModel&, const QList<QUrl>&, std::optional<int> track, double t) {
        EXPECT_EQ(track, 2);
        fileTimes.append(t);
    };
    // A is selected while the drop goes to B, which shows that the target decides and not the
    // selection.
    model->setSelection(Selection::clip(clipAt(2, 0).id));
    const Project before = model->project();
    // The return value only says that the drop was taken. The "media:x" entry ahead of the effect
    // does not keep the effect from being applied.
    EXPECT_TRUE(ClipGestures::drop(*model, services, target(2, 1), 40, {}, {"media:x", "fx:glow"}));
    EXPECT_EQ(model->project(), before); // applied later, on the queue
    QCoreApplication::processEvents();
    EXPECT_EQ(clipAt(2, 1).effects.size(), 1);
    EXPECT_TRUE(clipAt(2, 0).effects.isEmpty());

    // When files and an effect text arrive together, the files win: dropFiles gets the time 5 + 40
    // / 80 = 5.5, and B still has the one effect from before.
    EXPECT_TRUE(ClipGestures::drop(
        *model, services, target(2, 1), 40, {QUrl::fromLocalFile("/tmp/a.mov")}, {"fx:glow"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(fileTimes, QList<double> {5.5});
    EXPECT_EQ(clipAt(2, 1).effects.size(), 1);
}

TEST_F(ClipsTest, MenuShowsWhatTheClipAllows)
{
    // A title clip: items 1–6, 13 and 14 (no linked sound).
    Clip title = makeClip("T", 0, 2);
    title.kind = Clip::ClipKind::title;
    // The items that stay the same for a title clip; the lists below add what a link or its
    // absence changes.
    const QStringList base {"Open Adjustments Panel", "-", "Cut at Playhead", "Duplicate",
        "Remove Transition", "Remove All Effects", "Copy Effects to Every Clip on This Track"};
    EXPECT_EQ(titles(ClipMenu::build(*model, services, title, Track {}, false)),
        (base + QStringList {"-", "Delete", "Ripple Delete"}));
    title.linkID = QUuid::createUuid();
    const QList<MenuItem> linked = ClipMenu::build(*model, services, title, Track {}, false);
    EXPECT_EQ(
        titles(linked), (base + QStringList {"Unlink Picture & Sound", "-", "Delete", "Ripple Delete"}));
    // Items that have nothing to act on stay in the menu but are disabled, so the list of titles
    // does not depend on effects or transitions.
    EXPECT_FALSE(findItem(linked, "Remove Transition")->enabled);
    EXPECT_FALSE(findItem(linked, "Remove All Effects")->enabled);
    EXPECT_TRUE(findItem(linked, "Delete")->destructive);

    // A movie clip with sound on a video track.
    const Clip a = clipAt(2, 0);
    const QList<MenuItem> items = ClipMenu::build(*model, services, a, model->project().tracks[2], false);
    ASSERT_NE(findItem(items, "Separate Sound to Its Own Track", false), nullptr);
    // Points into the items list, which has to stay alive for as long as this pointer is used.
    const MenuItem* speed = findItem(items, "Speed", false);
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(titles(speed->submenu),
        (QStringList {"0.25×", "0.5×", "1×", "2×", "4×", "8×", "-", "Ramp: Montage", "Ramp: Hero",
            "Ramp: Bullet", "Ramp: Jump Cut", "Ramp: Flash In", "Ramp: Flash Out", "-", "Reverse",
            "Freeze Frame at Playhead"}));
    EXPECT_TRUE(findItem(speed->submenu, "Freeze Frame at Playhead")->enabled); // playhead at 0
    // A runs from 0 to 5, so at 7 there is no frame of it to freeze. The menu is built again
    // because the new playhead position has to be taken into account.
    model->setPlayhead(7);
    EXPECT_FALSE(findItem(
        findItem(ClipMenu::build(*model, services, a, model->project().tracks[2], false), "Speed", false)
            ->submenu,
        "Freeze Frame at Playhead")
                     ->enabled);
    // The action reaches the fake setSpeed, which only records the number; the clip in the project
    // keeps its speed.
    findItem(speed->submenu, "2×")->action();
    EXPECT_EQ(speeds, QList<double> {2});
    const MenuItem* loudness = findItem(items, "Normalize Loudness", false);
    ASSERT_NE(loudness, nullptr);
    // The title uses the minus sign U+2212, not a hyphen, so a search for the plain character
    // would not match.
    EXPECT_EQ(loudness->submenu[0].title, QString::fromUtf8("YouTube / Spotify (\u221214 LUFS)"));
    ASSERT_NE(findItem(items, "Add Audio Effect", false), nullptr);

    // Reversed: "Play Forwards"; a ramp: "Remove Ramp".
    Clip reversed = a;
    // The changes are made to a local copy: the menu follows the clip it is given, even where that
    // differs from the one in the model.
    reversed.reversedFrom = MediaRef {};
    reversed.speedCurve = SpeedRamps::presets()[0].points;
    const QList<MenuItem> reversedItems
        = ClipMenu::build(*model, services, reversed, model->project().tracks[2], false);
    const MenuItem* rs = findItem(reversedItems, "Speed", false);
    EXPECT_NE(findItem(rs->submenu, "Play Forwards"), nullptr);
    EXPECT_NE(findItem(rs->submenu, "Remove Ramp"), nullptr);
    // "Play Forwards" takes the place of "Reverse"; the two are not offered together.
    EXPECT_EQ(findItem(rs->submenu, "Reverse"), nullptr);

    // A still: no Speed; sound only: speeds and ramps, no Reverse or Freeze.
    Clip stillClip = makeClip("P", 0, 3, still.id);
    EXPECT_EQ(
        findItem(ClipMenu::build(*model, services, stillClip, Track {}, false), "Speed", false), nullptr);
    const Clip s = clipAt(3, 0);
    const QList<MenuItem> soundItems
        = ClipMenu::build(*model, services, s, model->project().tracks[3], false);
    const MenuItem* soundSpeed = findItem(soundItems, "Speed", false);
    ASSERT_NE(soundSpeed, nullptr);
    // Six speeds, one separator and six ramps make 13, so there is no trailing separator where the
    // picture items would have been.
    EXPECT_EQ(soundSpeed->submenu.size(), 13);
    EXPECT_EQ(findItem(soundSpeed->submenu, "Reverse"), nullptr);

    // Offline: ends with the relink item before the deletes.
    const QStringList off = titles(ClipMenu::build(*model, services, a, model->project().tracks[2], true));
    // Only the last five titles are compared, which fixes the place of the relink item without
    // repeating the whole menu.
    EXPECT_EQ(
        off.mid(off.size() - 5), (QStringList {"-", "Relink Offline File…", "-", "Delete", "Ripple Delete"}));
}

TEST_F(ClipsTest, MenuDeleteActsOnThisClipNotTheSelectedOne)
{
    model->setSelection(Selection::clip(clipAt(2, 0).id));
    const Clip b = clipAt(2, 1);
    // A is selected but the menu is built for B, so Delete must leave A as the one clip on the
    // track.
    findItem(ClipMenu::build(*model, services, b, model->project().tracks[2], false), "Delete")->action();
    ASSERT_EQ(model->project().tracks[2].clips.size(), 1);
    EXPECT_EQ(clipAt(2, 0).name, "A");
}

// The text a menu shows for an action's text: "&&" is one "&", a single "&" marks the next
// character as the mnemonic and is not shown.
QString shownText(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the first "&" and keeps what follows it, so "&&&&" becomes "&&". A lone "&" at the
        // very end has nothing to mark and is kept.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// Titles with "&" appear in the built menu as written, on entries and submenus alike, and none of
// them turns a character into a mnemonic (which a menu underlines, "Unlink Picture _Sound").
TEST_F(ClipsTest, BuiltMenuShowsTitlesWithAnAmpersandAsWritten)
{
    // The link is needed only to make "Unlink Picture & Sound" appear, so it is set on a copy.
    Clip linked = clipAt(2, 0);
    linked.linkID = QUuid::createUuid();
    QList<MenuItem> items = ClipMenu::build(*model, services, linked, model->project().tracks[2], false);
    int ran = 0;
    // The entry's title already holds two ampersands. Both must be shown, which fails if the title
    // is passed to the menu unescaped.
    items << MenuItem::sub("Picture & Sound", {MenuItem::entry("Fade && Dip", [&] { ++ran; })});
    QMenu menu;
    fillMenu(menu, items);

    QStringList shown;
    QList<QAction*> actions = menu.actions();
    // The list grows while it is walked: actions of a submenu are appended and visited in turn, so
    // entries at every depth are checked. An index is used because appending can invalidate
    // iterators.
    for (qsizetype i = 0; i < actions.size(); ++i) {
        QAction* action = actions[i];
        if (action->isSeparator())
            continue;
        EXPECT_TRUE(QKeySequence::mnemonic(action->text()).isEmpty()) << action->text().toStdString();
        shown << shownText(action->text());
        if (action->menu())
            actions << action->menu()->actions();
    }
    EXPECT_TRUE(shown.contains("Unlink Picture & Sound"));
    EXPECT_TRUE(shown.contains("Picture & Sound"));
    EXPECT_TRUE(shown.contains("Fade && Dip"));
    // By now the list also holds the submenu actions, so the nested entry can be found and
    // triggered; its callback must run exactly once.
    for (QAction* action : actions)
        if (shownText(action->text()) == "Fade && Dip")
            action->trigger();
    EXPECT_EQ(ran, 1);
}

} // namespace

} // namespace tx::test
