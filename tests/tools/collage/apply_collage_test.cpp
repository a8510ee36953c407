/*
 * Runs applyCollage against the fixture's model and compares what it leaves behind: the project,
 * undo stack, status line, alerts and stored style. A test builds a Project, hands it over through
 * load, places the playhead where that matters, applies a layout with a style, and then reads the
 * model again. Clips are looked up by id after the call, because a collage may insert tracks and
 * so shift the indices. The model and the dialogs come from the fixture, and the Defaults object
 * is passed in as the place where the style is remembered.
 */
#include "editor/dialog_fakes.h"
#include "platform/sys/defaults.h"
#include "tools/collage/apply_collage.h"
#include "tools/collage/collage_engine.h"

#include <gtest/gtest.h>

namespace tx::test {

namespace {

class CollageApply : public DialogFixture {
protected:
    void SetUp() override { start(Project()); }

    // Clears the history after putting the project in, so that the undo stack counts only what
    // happens afterwards: a size of 1 then means that applyCollage added a single step. SetUp has
    // to have run start first, since that precedes any use of the model.
    void load(const Project& p)
    {
        putProject(p);
        model->clearHistory();
    }
    const Project& project() const { return model->project(); }
    // Goes by id because a track inserted by the collage moves the ones below it. The result of
    // locate is dereferenced unchecked, so the id must be in the project. The clip is returned as
    // a copy and does not follow later edits.
    Clip find(const QUuid& id) const
    {
        const auto at = CollageEngine::locate(project(), id);
        return project().tracks[at->first].clips[at->second];
    }
    // The corner matters to the "pip" layout alone; other layouts resolve the same for any corner.
    static CollageLayout layout(const char* id)
    {
        return CollageLayouts::resolved(QString::fromLatin1(id), LogoCorner::topRight);
    }

    // applyCollage saves the style here when it succeeds, and the tests read it back with
    // CollageStyle::saved.
    Defaults defaults;
};

// Two stacked clips under the playhead at 2 s, with a linked sound for the upper one.
Project twoStacked()
{
    Project p;
    // The shared link id is what ties the sound to the upper clip, so that muting one mutes the
    // other.
    const QUuid link = QUuid::createUuid();
    Clip upper = makeClip("upper", 0, 5);
    upper.linkID = link;
    Clip sound = makeClip("upper (sound)", 0, 5);
    sound.linkID = link;
    p.tracks[1].clips = {upper};
    // Ends at 4 s while the upper clip ends at 5 s, so a background of 5 s shows that its length
    // reaches the later end and not that of the first box's clip.
    p.tracks[2].clips = {makeClip("lower", 0, 4)};
    p.tracks[3].clips = {sound};
    return p;
}

TEST_F(CollageApply, OneUndoStepThatRestoresTheProjectExactly)
{
    // Kept apart from the model's project, both to compare against after undo and to supply the
    // clip ids.
    const Project before = twoStacked();
    load(before);
    model->setPlayhead(2);
    CollageStyle style;
    style.border = 0.6;
    style.corner = 0.5;
    (void)applyCollage(*model, model->clock(), layout("side2"), style, defaults);
    ASSERT_EQ(model->undoStack().size(), 1u);
    EXPECT_EQ(model->undoLabel(), CollageEngine::undoLabel);
    EXPECT_EQ(CollageStyle::saved(defaults), style);

    const Clip lower = find(before.tracks[2].clips[0].id);
    // The lower clip gets box 1, which with the default gap of 12 is 942 by 1056 at (12, 12). Its
    // centre is 12 + 471 = 483, and less the frame's centre at 960 that gives -477.
    EXPECT_EQ(lower.transform.x.value, -477);
    EXPECT_EQ(lower.transform.scale.value, 1056.0 / 1080.0);
    EXPECT_TRUE(lower.transform.x.keys.isEmpty());
    EXPECT_TRUE(lower.mask.enabled);
    // The mask is in fractions of the frame: the centre is 483 / 1920 = 0.2515625 and the width
    // 942 / 1920 = 0.490625.
    EXPECT_EQ(lower.mask.cx.value, 0.2515625);
    EXPECT_EQ(lower.mask.cy.value, 0.5);
    EXPECT_EQ(lower.mask.w.value, 0.490625);
    EXPECT_EQ(lower.mask.h.value, 1056.0 / 1080.0);
    EXPECT_EQ(lower.mask.feather, 0);
    EXPECT_EQ(lower.mask.border, 0.6);
    EXPECT_EQ(lower.mask.borderColor, (RGBA {1, 1, 1, 1}));
    // The style's corner of 0.5 does not reach the mask, whereas its border of 0.6 does.
    EXPECT_FALSE(lower.mask.corner);
    EXPECT_FALSE(lower.mask.edge);
    // Box 1 keeps its sound because the default style takes sound from the first box only.
    EXPECT_FALSE(lower.muted);
    // Box 2's clip and its linked sound are muted.
    EXPECT_TRUE(find(before.tracks[1].clips[0].id).muted);
    EXPECT_TRUE(find(before.tracks[3].clips[0].id).muted);
    // The background sits on the first free video track below the lowest collage track: a new one,
    // named for it (a number below "Video 1" would read out of order).
    const int bottomVideo = 3;
    // Index 3 held the first audio track before; the inserted track has pushed the audio down by
    // one.
    EXPECT_EQ(project().tracks[bottomVideo].name, CollageEngine::backgroundName);
    ASSERT_EQ(project().tracks[bottomVideo].clips.size(), 1);
    const Clip bg = project().tracks[bottomVideo].clips[0];
    EXPECT_EQ(bg.name, CollageEngine::backgroundName);
    EXPECT_EQ(bg.kind, Clip::ClipKind::color);
    EXPECT_EQ(bg.solid, style.backgroundColor);
    EXPECT_EQ(bg.start, 0);
    EXPECT_EQ(bg.duration, 5);
    EXPECT_EQ(model->status(),
        QStringLiteral(
            "Side by side: 2 of 2 boxes filled. Select a clip and use Transform (Position, Scale) to "
            "choose what shows in its box. Ctrl+Z undoes the whole collage."));

    model->undo();
    // Compares the encoded projects, so the inserted track has to be gone and the mute, mask and
    // transform values back as they were.
    EXPECT_EQ(Project::encode(project()), Project::encode(before));
}

TEST_F(CollageApply, ARefusalChangesNothingAndRaisesTheAlert)
{
    Project before;
    // The clip runs from 10 s to 12 s and the playhead will stand at 1 s, so with nothing selected
    // there is no clip to start from.
    before.tracks[2].clips = {makeClip("only", 10, 2)};
    load(before);
    CollageStyle previous;
    // The stored gap of 3 differs from the 40 passed in below, so a refusal that still saved its
    // style would show.
    previous.gap = 3;
    CollageStyle::setSaved(previous, defaults);
    model->setPlayhead(1);
    model->setStatus(QStringLiteral("as it was"));
    CollageStyle other;
    other.gap = 40;
    (void)applyCollage(*model, model->clock(), layout("grid4"), other, defaults);
    EXPECT_EQ(Project::encode(project()), Project::encode(before));
    EXPECT_TRUE(model->undoStack().empty());
    EXPECT_EQ(CollageStyle::saved(defaults), previous);
    EXPECT_EQ(model->status(), QStringLiteral("as it was"));
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].first, QStringLiteral("Nothing to put in the collage yet"));
    EXPECT_EQ(dialogs.alerts[0].second, CollageEngine::refusalMessage);
}

// Clips under the playhead on locked tracks only: refused with the alert, nothing changed.
TEST_F(CollageApply, ClipsOnLockedTracksAreRefused)
{
    Project before = twoStacked();
    // Only the video tracks are locked. Both clips still lie under the playhead at 2 s, so it is
    // the lock that rules them out.
    for (Track& t : before.tracks)
        if (t.kind == TrackKind::video)
            t.locked = true;
    load(before);
    model->setPlayhead(2);
    const EditResult r = applyCollage(*model, model->clock(), layout("side2"), CollageStyle(), defaults);
    // The caller learns of the refusal from the result too, whose status is the same text as the
    // alert's title.
    EXPECT_TRUE(r.refusedEdit());
    EXPECT_EQ(r.status, CollageEngine::refusalTitle);
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].first, CollageEngine::refusalTitle);
    EXPECT_EQ(project(), before);
    EXPECT_TRUE(model->undoStack().empty());
}

TEST_F(CollageApply, MessagesForPartlyFilledAndStackedCollages)
{
    Project p;
    // The playhead at 1 s meets A alone, so the plan falls back to the run on this track: A and B
    // fill two of the four boxes.
    p.tracks[2].clips = {makeClip("A", 0, 2), makeClip("B", 2, 2)};
    load(p);
    model->setPlayhead(1);
    (void)applyCollage(*model, model->clock(), layout("grid4"), CollageStyle(), defaults);
    EXPECT_EQ(model->status(),
        QStringLiteral(
            "2 \u00D7 2 grid: 2 of 4 boxes filled. To fill the rest, stack more clips on the tracks above "
            "at the playhead and choose the layout again. The clips were stacked on tracks above the first "
            "one (their old spots on the timeline are left empty). Select a clip and use Transform "
            "(Position, Scale) to choose what shows in its box. Ctrl+Z undoes the whole collage."));
    // B began at 2 s and was moved to A's start.
    EXPECT_EQ(find(p.tracks[2].clips[1].id).start, 0);

    // One clip: one box, no stacking sentence, still a background.
    Project one;
    one.tracks[2].clips = {makeClip("A", 0, 2)};
    load(one);
    (void)applyCollage(*model, model->clock(), layout("side2"), CollageStyle(), defaults);
    EXPECT_TRUE(
        model->status().startsWith(QStringLiteral("Side by side: 1 of 2 boxes filled. To fill the rest")));
    EXPECT_FALSE(model->status().contains(QStringLiteral("stacked")));
    // Five default tracks and one new track for the background. A single clip stays where it is
    // and needs no track above.
    EXPECT_EQ(project().tracks.size(), 6);
}

TEST_F(CollageApply, ASecondCollageReusesTheBackgroundAndPictureInPictureAddsNone)
{
    load(twoStacked());
    model->setPlayhead(2);
    (void)applyCollage(*model, model->clock(), layout("side2"), CollageStyle(), defaults);
    // Counted after the first collage, when the background's track already exists. The second
    // collage has to find that background and recolour it, which leaves the count as it is.
    const qsizetype tracks = project().tracks.size();
    CollageStyle red;
    red.backgroundColor = {1, 0, 0, 1};
    (void)applyCollage(*model, model->clock(), layout("stack2"), red, defaults);
    EXPECT_EQ(project().tracks.size(), tracks);
    // Searches every track by name, so a second background placed anywhere would be counted.
    int backgrounds = 0;
    for (const Track& t : project().tracks)
        for (const Clip& c : t.clips)
            if (c.name == CollageEngine::backgroundName) {
                ++backgrounds;
                EXPECT_EQ(c.solid, red.backgroundColor);
            }
    EXPECT_EQ(backgrounds, 1);

    // A new call makes new clip ids, so the lookup below must use this project and not the first
    // one.
    const Project fresh = twoStacked();
    load(fresh);
    (void)applyCollage(*model, model->clock(), layout("pip"), CollageStyle(), defaults);
    EXPECT_EQ(project().tracks.size(), 5);
    const Clip full = find(fresh.tracks[2].clips[0].id);
    // The lower clip goes into the first cell of "pip", which covers the whole frame and so needs
    // no mask.
    EXPECT_FALSE(full.mask.enabled);
}

TEST_F(CollageApply, SoundFromEveryBoxLeavesMuteStatesAlone)
{
    Project p = twoStacked();
    // The first box's clip starts out muted and the upper clip does not. With soundFromFirstOnly
    // off, both states must survive, so neither muting nor unmuting may take place.
    p.tracks[2].clips[0].muted = true;
    load(p);
    model->setPlayhead(2);
    CollageStyle style;
    style.soundFromFirstOnly = false;
    (void)applyCollage(*model, model->clock(), layout("side2"), style, defaults);
    EXPECT_TRUE(find(p.tracks[2].clips[0].id).muted);
    EXPECT_FALSE(find(p.tracks[1].clips[0].id).muted);
    EXPECT_FALSE(find(p.tracks[3].clips[0].id).muted);
}

TEST_F(CollageApply, TheBackgroundSkipsLockedTracksButNotHiddenOnes)
{
    Project p;
    p.tracks[0].clips = {makeClip("a", 0, 3)};
    p.tracks[1].clips = {makeClip("b", 0, 3)};
    // This track is empty and directly below b's, so it is the first candidate for the background,
    // and being hidden does not rule it out.
    p.tracks[2].hidden = true;
    load(p);
    (void)applyCollage(*model, model->clock(), layout("side2"), CollageStyle(), defaults);
    ASSERT_EQ(project().tracks[2].clips.size(), 1);
    EXPECT_EQ(project().tracks[2].clips[0].name, CollageEngine::backgroundName);

    // The first collage changed the model's project and not p, so p can be altered and loaded
    // again.
    p.tracks[2].hidden = false;
    p.tracks[2].locked = true;
    load(p);
    (void)applyCollage(*model, model->clock(), layout("side2"), CollageStyle(), defaults);
    // A new track directly below the lowest collage track, above the locked one.
    EXPECT_TRUE(project().tracks[3].clips.isEmpty());
    // The new track took index 2 and pushed the locked one, still empty, down to 3.
    EXPECT_EQ(project().tracks[2].name, CollageEngine::backgroundName);
    ASSERT_EQ(project().tracks[2].clips.size(), 1);
    EXPECT_EQ(project().tracks[2].clips[0].name, CollageEngine::backgroundName);
}

} // namespace

} // namespace tx::test
