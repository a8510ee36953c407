/*
 * Drives the editor model through placing media, titles and solid colours, and checks where each
 * clip lands, what the status says and how many undo steps result. Media goes to the track it was
 * dropped on when the kinds match, else to a free track of its own kind, else to a new one; titles
 * and solids pick their track themselves and start at the playhead. A typical test builds a
 * Project, hands it to start(), which must come before any use of the model, then places something
 * and reads the live project back through tracks(). Refused placings must leave both the project
 * and the undo stack as they were.
 */
#include "dialog_fakes.h"

#include "editor/title_template.h"

#include <cmath>

namespace tx::test {

namespace {

// Default tracks: 0 "Video 3", 1 "Video 2", 2 "Video 1", 3 "Audio 1", 4 "Audio 2".
class Placing : public DialogFixture {
protected:
    // The three flags steer the placing: video and audio decide which kind of track is fitting and
    // whether there is sound to separate, while an image counts as picture without sound.
    static MediaItem item(const QString& name, double duration, bool video, bool audio, bool image = false)
    {
        MediaItem m;
        m.name = name;
        m.url = QUrl::fromLocalFile("/nonexistent/" + name);
        m.duration = duration;
        m.hasVideo = video;
        m.hasAudio = audio;
        m.isImage = image;
        return m;
    }
    // A project whose media bin holds the items (the sound separation looks them up there).
    static Project with(std::initializer_list<MediaItem> items, Project p = Project {})
    {
        for (const MediaItem& m : items)
            p.media.append(m);
        return p;
    }
    // This is a reference into the live project, not a copy, so references to clips taken from it
    // should be read before the next edit or undo changes the lists under them.
    const QList<Track>& tracks() const { return model->project().tracks; }
    std::size_t steps() const { return model->undoStack().size(); }
};

TitleTemplate fiveSecondTitle()
{
    // The -360 comes back as the clip's transform.y and the 5 as its duration in seconds, which
    // the title tests below rely on.
    TitleSettings s;
    s.text = "HELLO";
    return TitleTemplate("Big", s, -360, 5);
}

// Covers the three rules in turn: an empty timeline ignores the wished time, so 12.3 gives 0;
// without snapping the time is held at 0 or above and rounded down to a frame; with snapping
// either end of the item may catch an edge.
TEST_F(Placing, DropStartIsZeroOnAnEmptyTimelineAndNeverNegative)
{
    start(Project {});
    const MediaItem m = item("m", 2, true, false);
    EXPECT_EQ(model->dropStart(m, 12.3), 0);

    Project p;
    p.tracks[2].clips = {makeClip("A", 0, 5)};
    (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
    model->setSnapping(false);
    EXPECT_EQ(model->dropStart(m, -2), 0);
    EXPECT_EQ(model->dropStart(m, std::nan("")), 0);
    // At 30 frames a second 5.05 s is frame 151.5, so the drop falls back to frame 151, about
    // 5.033 s.
    EXPECT_EQ(model->dropStart(m, 5.05), 151 / 30.0); // the start of the frame that holds it

    model->setSnapping(true); // 8 px at 80 px/s reach 0.1 s
    EXPECT_DOUBLE_EQ(model->dropStart(m, 5.05), 5);
    // The item is 2 s long, so a start at 2.95 puts its end at 4.95, within the 0.1 s reach of A's
    // end at 5; the start shifts by the same 0.05 s.
    EXPECT_DOUBLE_EQ(model->dropStart(m, 2.95), 3); // its end lands on 5
    EXPECT_DOUBLE_EQ(model->dropStart(m, -2), 0);
}

// An index past the last track, a negative one and a locked track are each refused before anything
// changes: no clip, no undo step, but one log entry per attempt.
TEST_F(Placing, RefusesMissingAndLockedTracks)
{
    Project p;
    p.tracks[1].locked = true;
    start(p);
    const MediaItem m = item("Beach", 2, true, false);

    (void)model->place(m, 7, 1);
    EXPECT_EQ(model->status(), "Couldn't place Beach: that track is no longer there. Try dropping it again.");
    (void)model->place(m, -1, 1);
    (void)model->place(m, 1, 1);
    EXPECT_EQ(model->status(), "Video 2 is locked, so nothing can be dropped on it. Unlock it first.");
    EXPECT_EQ(model->project(), p);
    EXPECT_EQ(steps(), 0u);
    const QString log = logText();
    EXPECT_TRUE(log.contains("place: track index 7 out of range (5 tracks)"));
    EXPECT_TRUE(log.contains("place: track index -1 out of range (5 tracks)"));
    EXPECT_TRUE(log.contains("place: track 1 is locked"));
    EXPECT_EQ(log.count("DROP"), 3);
}

// Old runs from 0 to 10 and the 3 s still is dropped at 4, so Old is split into 0 to 4 and 7 to 10
// with the still between them. The cut and the new clip form a single step, so one undo gives back
// the whole project.
TEST_F(Placing, MediaClipOnItsTrackWinsOverWhatItCovers)
{
    const MediaItem still = item("Photo", 3, true, false, true);
    Project p = with({still});
    p.tracks[2].clips = {makeClip("Old", 0, 10)};
    start(p);
    model->setSnapping(false);

    (void)model->place(still, 2, 4);
    const QList<Clip>& clips = tracks()[2].clips;
    ASSERT_EQ(clips.size(), 3);
    EXPECT_DOUBLE_EQ(clips[0].end(), 4);
    const Clip& placed = clips[1];
    EXPECT_EQ(placed.mediaID, still.id);
    EXPECT_EQ(placed.name, "Photo");
    EXPECT_EQ(placed.start, 4);
    EXPECT_EQ(placed.inPoint, 0);
    EXPECT_EQ(placed.duration, 3);
    EXPECT_EQ(placed.kind, Clip::ClipKind::media);
    EXPECT_DOUBLE_EQ(clips[2].start, 7);
    EXPECT_EQ(model->selection(), Selection::clip(placed.id));
    // A still: no sound to separate; the clip it cut in two is named.
    EXPECT_EQ(model->status(), "It cut back Old on Video 1. Undo brings it back.");
    ASSERT_EQ(steps(), 1u);
    model->undo();
    EXPECT_EQ(model->project(), p);
}

// The drop at 2 would occupy 2 to 6. Video 3 is taken from 0 to 10, so the search from the top
// down moves on to Video 2.
TEST_F(Placing, PictureOnAnAudioTrackGoesToTheTopmostFreeVideoTrack)
{
    const MediaItem film = item("Surf", 4, true, true);
    Project p = with({film});
    p.tracks[0].clips = {makeClip("Busy", 0, 10)};
    start(p);
    // The status must not be left as start() made it: as
    // SeparatedSoundKeepsItsOwnTextRightAfterStartUp shows, the text of the sound separation is
    // what remains in that case.
    model->setStatus("Ready.");

    (void)model->place(film, 3, 2);
    ASSERT_EQ(tracks()[1].clips.size(), 1);
    const Clip& placed = tracks()[1].clips[0];
    EXPECT_EQ(placed.start, 2);
    EXPECT_EQ(model->status(), "Surf has picture, so it went on Video 2.");
    EXPECT_TRUE(model->partner(placed.id)); // its sound was separated in the same step
    EXPECT_EQ(steps(), 1u);
}

// Neither audio track can take the song: Audio 1 is empty but locked, and Audio 2 is busy until 40
// while the song needs 1 to 31.
TEST_F(Placing, SoundOnlyWithEveryAudioTrackTakenGetsANewTrackAtTheBottom)
{
    const MediaItem song = item("Song", 30, false, true);
    Project p = with({song});
    p.tracks[3].locked = true;
    p.tracks[4].clips = {makeClip("Busy", 0, 40)};
    p.tracks[2].clips = {makeClip("V", 0, 40)};
    start(p);
    model->setSnapping(false);

    (void)model->place(song, 2, 1);
    // Stops the test here if no track was added, since index 5 would then lie past the end of the
    // list.
    ASSERT_EQ(tracks().size(), 6);
    EXPECT_EQ(tracks()[5].kind, TrackKind::audio);
    ASSERT_EQ(tracks()[5].clips.size(), 1);
    EXPECT_EQ(tracks()[5].clips[0].start, 1);
    EXPECT_EQ(model->status(), "Song is sound only, so it went on " + tracks()[5].name + ".");
    EXPECT_EQ(steps(), 1u); // the track and the clip together
}

// The new video track is inserted at index 0 and shifts the locked ones down by one, unlike a new
// audio track, which is appended last.
TEST_F(Placing, PictureWithEveryVideoTrackLockedGetsANewTopTrack)
{
    const MediaItem clip = item("Clip", 2, true, false);
    Project p = with({clip});
    for (int i = 0; i < 3; ++i)
        p.tracks[i].locked = true;
    start(p);

    (void)model->place(clip, 4, 0);
    ASSERT_EQ(tracks().size(), 6);
    EXPECT_EQ(tracks()[0].kind, TrackKind::video);
    EXPECT_FALSE(tracks()[0].locked);
    EXPECT_EQ(tracks()[0].clips.size(), 1);
    EXPECT_EQ(model->status(), "Clip has picture, so it went on " + tracks()[0].name + ".");
}

TEST_F(Placing, ATrackFitsWhenAClipReachesAtMostAMillisecondIn)
{
    struct Case {
        double blockerEnd;
        int expectedTrack;
    };
    const MediaItem m = item("M", 2, true, false);
    for (const Case c : {Case {5.0005, 0}, Case {5.002, 1}}) {
        SCOPED_TRACE(c.blockerEnd);
        Project p = with({m});
        p.tracks[0].clips = {makeClip("Blocker", 0, c.blockerEnd)};
        start(p);
        // The blocker's end is well within snapping reach of 5, and a drop pulled onto that end
        // would no longer overlap it, so the tolerance would go untested.
        model->setSnapping(false);
        (void)model->place(m, 3, 5);
        EXPECT_EQ(tracks()[c.expectedTrack].clips.last().mediaID, m.id);
    }
}

// The first placing leaves the separation's message in place; once another status has been set,
// the placing reports both the track and the linked sound in its own words.
TEST_F(Placing, SeparatedSoundKeepsItsOwnTextRightAfterStartUp)
{
    const MediaItem film = item("Surf", 4, true, true);
    start(with({film}));
    (void)model->place(film, 2, 0);
    EXPECT_TRUE(model->status().startsWith("The sound is now on "));
    EXPECT_EQ(steps(), 1u);

    model->setStatus("Ready.");
    (void)model->place(film, 1, 10);
    EXPECT_EQ(model->status(), "Surf is on Video 2, its sound on its own track (linked).");
}

// The first placing adds a track at the top, making six, so the song's new track at the bottom is
// the seventh, index 6.
TEST_F(Placing, PlaceOnNewTrackMakesATrackOfTheItemsKind)
{
    const MediaItem clip = item("Clip", 2, true, false);
    const MediaItem song = item("Song", 3, false, true);
    start(with({clip, song}));

    (void)model->placeOnNewTrack(clip, 1);
    EXPECT_EQ(tracks().size(), 6);
    EXPECT_EQ(tracks()[0].clips.size(), 1);
    EXPECT_EQ(tracks()[0].clips[0].start, 0); // the first clip on an empty timeline starts at 0

    (void)model->placeOnNewTrack(song, 1);
    EXPECT_EQ(tracks().size(), 7);
    EXPECT_EQ(tracks()[6].kind, TrackKind::audio);
    EXPECT_EQ(tracks()[6].clips.size(), 1);
    EXPECT_EQ(steps(), 2u); // one a placing, its track with it
}

TEST_F(Placing, TitleGoesOnTheTopmostVideoTrackAtThePlayhead)
{
    Project p;
    // A lies on Video 1 and reaches past the playhead at 40, while Video 3 stays empty and can
    // take the title without cutting anything.
    p.tracks[2].clips = {makeClip("A", 0, 42)};
    start(p);
    model->seek(40, SeekMode::exact);
    EffectInstance glow;
    glow.engine = "glow";
    TitleTemplate tpl = fiveSecondTitle();
    tpl.setEffects({glow});

    (void)model->addTitle(tpl);
    ASSERT_EQ(tracks()[0].clips.size(), 1);
    const Clip& t = tracks()[0].clips[0];
    EXPECT_EQ(t.kind, Clip::ClipKind::title);
    // A title is generated from its settings and has no item in the media bin to point to.
    EXPECT_FALSE(t.mediaID);
    EXPECT_EQ(t.name, "Big");
    EXPECT_EQ(t.start, 40);
    EXPECT_EQ(t.duration, 5);
    EXPECT_EQ(t.title, tpl.settings());
    EXPECT_EQ(t.transform.y, Keyframed(-360));
    EXPECT_EQ(t.effects, tpl.effects());
    EXPECT_EQ(model->selection(), Selection::clip(t.id));
    EXPECT_EQ(model->status(), "Added the title Big on Video 3 at 00:00:40:00.");
    EXPECT_EQ(steps(), 1u);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0], (RecordedEdit {RecordedEdit::Title {"Big", "HELLO", true}})); // 40 > max(1, 36.5)
}

// The project is only 1 s long, so the lower bound of 1 s decides: a title at 0.5 is not recorded
// as standing at the end.
TEST_F(Placing, TitleNearTheStartOfAShortProjectIsNotAtTheEnd)
{
    Project p;
    p.tracks[2].clips = {makeClip("A", 0, 1)};
    start(p);
    model->seek(0.5, SeekMode::exact);
    (void)model->addTitle(fiveSecondTitle());
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_FALSE(std::get<RecordedEdit::Title>(recorded[0].step).atEnd); // 0.5 is not > 1
}

// Solids search in the opposite direction to titles: with all video tracks empty, the solid takes
// index 2, where a title would take index 0. The song gives the timeline length without using a
// video track.
TEST_F(Placing, SolidGoesOnTheBottomMostVideoTrack)
{
    Project p;
    p.tracks[3].clips = {makeClip("Song", 0, 30)};
    start(p);
    model->seek(3, SeekMode::exact);
    (void)model->addSolid(RGBA {1, 0, 0, 1}, "Red");
    ASSERT_EQ(tracks()[2].clips.size(), 1);
    const Clip& c = tracks()[2].clips[0];
    EXPECT_EQ(tracks()[2].name, "Video 1");
    EXPECT_EQ(c.kind, Clip::ClipKind::color);
    EXPECT_EQ(c.solid, (RGBA {1, 0, 0, 1}));
    EXPECT_EQ(c.name, "Red");
    EXPECT_EQ(c.start, 3);
    EXPECT_EQ(c.duration, 5);
    EXPECT_EQ(model->selection(), Selection::clip(c.id));
    EXPECT_EQ(steps(), 1u);
}

TEST_F(Placing, TitlesAndSolidsNeverCutClipsOnALockedTrack)
{
    Project p;
    for (int i = 0; i < 3; ++i)
        p.tracks[i].clips = {makeClip("Under", 0, 20)};
    // Replaces the full-length clip on Video 2 with two short ones, leaving 4 to 17 free: the
    // title fits at 5 to 10 and the solid right after it at 10 to 15.
    p.tracks[1].clips = {makeClip("Under", 0, 4), makeClip("Under", 17, 3)};
    p.tracks[0].locked = true;
    p.tracks[2].locked = true;
    start(p);
    model->seek(5, SeekMode::exact);

    // Both go on the one unlocked video track with room, "Video 2".
    (void)model->addTitle(fiveSecondTitle());
    EXPECT_EQ(tracks()[1].clips[1].kind, Clip::ClipKind::title);
    model->seek(10, SeekMode::exact);
    (void)model->addSolid(RGBA {0, 0, 0, 1}, "Black");
    EXPECT_EQ(tracks()[1].clips[2].kind, Clip::ClipKind::color);
    EXPECT_EQ(model->status(), "Added the colour Black on Video 2 at 00:00:10:00.");
    EXPECT_EQ(tracks()[0].clips, p.tracks[0].clips);
    EXPECT_EQ(tracks()[2].clips, p.tracks[2].clips);

    // With every video track locked the title gets a track of its own, made at the top; the
    // locked tracks keep their clips.
    Project allLocked = p;
    allLocked.tracks[1].locked = true;
    (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = allLocked; });
    // Counted after the project was swapped, so that a step made by that edit is not mistaken for
    // one of the title's.
    const auto before = steps();
    (void)model->addTitle(fiveSecondTitle());
    EXPECT_EQ(model->status(),
        "Added the title Big on a new track, Video 4, at 00:00:10:00: the other video tracks have clips "
        "there.");
    ASSERT_EQ(tracks().size(), allLocked.tracks.size() + 1);
    EXPECT_EQ(tracks()[0].name, "Video 4");
    ASSERT_EQ(tracks()[0].clips.size(), 1);
    EXPECT_EQ(tracks()[0].clips[0].kind, Clip::ClipKind::title);
    // The new track sits at index 0, so each earlier track is compared with the one a place
    // further down.
    for (int i = 0; i < allLocked.tracks.size(); ++i)
        EXPECT_EQ(tracks()[i + 1], allLocked.tracks[i]);
    EXPECT_EQ(steps(), before + 1) << "one step: the track and the title";
}

// Keeps a single audio track. Unlike the case where video tracks exist but are locked, no new
// track is made here: project, status and record all stay untouched.
TEST_F(Placing, NoVideoTrackMeansNoTitleAndNoRecord)
{
    Project p;
    p.tracks = {p.tracks[3]};
    start(p);
    (void)model->addTitle(fiveSecondTitle());
    (void)model->addSolid(RGBA {}, "Clear");
    EXPECT_EQ(model->project(), p);
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(model->status(), "");
}

// One call has to reach both places: the dialog, where the fake keeps title and text as a pair,
// and the log, which must hold both texts.
TEST_F(Placing, AlertIsLoggedAndShown)
{
    start(Project {});
    model->alert("Export failed", "The disk is full.");
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0], std::make_pair(QString("Export failed"), QString("The disk is full.")));
    const QString log = logText();
    EXPECT_TRUE(log.contains("ALERT"));
    EXPECT_TRUE(log.contains("Export failed"));
    EXPECT_TRUE(log.contains("The disk is full."));
}

} // namespace

} // namespace tx::test
