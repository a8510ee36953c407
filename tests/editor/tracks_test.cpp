/*
 * Tests the track operations of the editor model: naming, adding, deleting, removing empty tracks,
 * moving, updating and lane heights. Most tests load a project, call one operation by track id,
 * then compare the track list, the status line and the undo steps; a refused operation must leave
 * the project and the undo count as they were. Indexes refer to the default order of three video
 * tracks above two audio tracks. Deletion can also pass through a confirmation, which a fake
 * dialog answers and records.
 */
#include "dialog_fakes.h"
#include "editor/viewport.h"
#include "support/editor_fixture.h"

#include "editor/track_names.h"

namespace tx::test {

namespace {

Track makeTrack(TrackKind kind, const QString& name)
{
    Track t;
    t.kind = kind;
    t.name = name;
    return t;
}

class Tracks : public EditOps {
protected:
    // Gives the names in track order, so one comparison checks which tracks are left and how they
    // are arranged.
    QStringList names() const
    {
        QStringList out;
        for (const Track& t : project().tracks)
            out << t.name;
        return out;
    }
    // Looks the id up in the project as it is now. After tracks were added, moved or deleted, the
    // same index can mean another track.
    QUuid id(int i) const { return project().tracks[i].id; }

    // Wires a confirmation that records what it was asked and answers with `answer`.
    void answerWith(int answer)
    {
        // The hook is set first and the model is then built anew with it. Call this before load(),
        // since a project loaded earlier goes away with the old model.
        dialogs.confirmAnswer = answer;
        hooks.dialogs = &dialogs;
        model.reset();
        make();
    }
    FakeDialogs dialogs;
    // Refers into dialogs and so must be declared after it, because members are initialised in the
    // order of their declaration.
    std::vector<FakeDialogs::Confirmation>& asked = dialogs.confirmations;
};

TEST(TrackNames, NextNumberFollowsTheHighestOfTheKind)
{
    struct Case {
        QStringList names;
        const char* expected;
    };
    // Only the last word of a name counts, whatever stands before it, and it must be a whole
    // number: "Cam 7" leads to 8, "Shot 4x" to 1. The highest is taken by value, so 10 beats 2,
    // and it may be negative: -3 leads to -2. The last row goes one past the signed 64-bit range,
    // so the sum must not wrap around.
    const Case cases[] = {
        {{"Video 2", "Video 10", "B-roll"}, "Video 11"},
        {{"  Cam   7  ", "Intro"}, "Video 8"},
        {{"Intro", ""}, "Video 1"},
        {{}, "Video 1"},
        {{"Shot -3"}, "Video -2"},
        {{"Shot +4"}, "Video 5"},
        {{"Shot 4x"}, "Video 1"},
        {{"Shot 99999999999999999999"}, "Video 1"}, // does not fit 64 bits: not a number
        {{"Shot 9223372036854775807"}, "Video 9223372036854775808"},
    };
    for (const Case& c : cases) {
        QList<Track> tracks;
        for (const QString& n : c.names)
            tracks.append(makeTrack(TrackKind::video, n));
        // Tracks of the other kind never count.
        tracks.append(makeTrack(TrackKind::audio, QStringLiteral("Audio 50")));
        EXPECT_EQ(nextTrackName(tracks, TrackKind::video), QString::fromUtf8(c.expected))
            << c.names.join('|').toStdString();
    }
    // The default project already has Audio 1 and Audio 2.
    EXPECT_EQ(nextTrackName(Project::defaultTracks(), TrackKind::audio), QStringLiteral("Audio 3"));
}

TEST_F(Tracks, AddTrackPlacesByKindReferenceAndBoundary)
{
    // Default: 0 Video 3, 1 Video 2, 2 Video 1, 3 Audio 1, 4 Audio 2.
    struct Case {
        TrackKind kind;
        int near; // index of the reference track; -1 none, 99 an unknown id
        bool above;
        // Where the new track must stand in the list of six, counted after it was inserted.
        int index;
        const char* name;
    };
    // Video tracks stay above audio tracks whatever is asked. Without a usable reference, a video
    // track goes to the top, index 0, and an audio track to the bottom, index 5.
    const Case cases[] = {
        {TrackKind::video, -1, true, 0, "Video 4"},
        {TrackKind::audio, -1, true, 5, "Audio 3"},
        {TrackKind::audio, 3, true, 3, "Audio 3"}, // above the first audio track: at the boundary
        {TrackKind::audio, 3, false, 4, "Audio 3"},
        {TrackKind::video, 2, false, 3, "Video 4"}, // below the last video track: at the boundary
        {TrackKind::video, 1, true, 1, "Video 4"},
        {TrackKind::video, 3, true, 0, "Video 4"}, // reference of the other kind is ignored
        {TrackKind::audio, 0, true, 5, "Audio 3"},
        {TrackKind::video, 99, false, 0, "Video 4"},
    };
    for (const Case& c : cases) {
        load(Project {});
        const Project before = project();
        // Stays empty for -1. The random id for 99 matches no track and must give the same place
        // as no reference.
        std::optional<QUuid> near;
        if (c.near == 99)
            near = QUuid::createUuid();
        else if (c.near >= 0)
            near = id(c.near);
        const QUuid made = model->addTrack(c.kind, near, c.above);
        // Checked before the lookup below, which reaches index 5 and would otherwise read past the
        // end.
        ASSERT_EQ(project().tracks.size(), 6);
        const Track& t = project().tracks[c.index];
        EXPECT_EQ(t.id, made) << c.index;
        EXPECT_EQ(t.name, QString::fromUtf8(c.name));
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_TRUE(t.clips.isEmpty());
        EXPECT_FALSE(t.locked || t.muted || t.hidden || t.solo);
        // Unset is a state of its own here, apart from an explicit true or false.
        EXPECT_FALSE(t.fxHidden.has_value());
        EXPECT_EQ(model->status(), QStringLiteral("Added %1.").arg(QString::fromUtf8(c.name)));
        expectOneUndoStepBackTo(before);
    }
}

TEST_F(Tracks, DeleteKeepsTheOnlyVideoTrack)
{
    Project p;
    p.tracks = {makeTrack(TrackKind::video, "Video 1"), makeTrack(TrackKind::audio, "Audio 1")};
    load(p);
    (void)model->deleteTrack(id(0));
    EXPECT_EQ(project(), p);
    EXPECT_EQ(model->status(), QStringLiteral("A project needs at least one video track."));
    EXPECT_EQ(steps(), 0u);
}

TEST_F(Tracks, DeleteAsksOnlyForATrackWithClips)
{
    answerWith(1); // "Cancel"
    Project p;
    p.tracks[3].clips = {makeClip("a", 0, 1)};
    // One clip on Audio 1 and three on Audio 2 bring out both the singular and the plural of the
    // question.
    p.tracks[4].clips = {makeClip("a", 0, 1), makeClip("b", 1, 1), makeClip("c", 2, 1)};
    load(p);
    // The selected clip is on Audio 1, yet deleting the empty Video 3 further down clears the
    // selection as well.
    model->setSelection(Selection::clip(p.tracks[3].clips[0].id));

    (void)model->deleteTrack(id(3));
    (void)model->deleteTrack(id(4));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].message, QStringLiteral("Delete Audio 1 and its 1 clip?"));
    EXPECT_EQ(asked[1].message, QStringLiteral("Delete Audio 2 and its 3 clips?"));
    EXPECT_EQ(asked[0].informative, QStringLiteral("You can bring it back with Undo."));
    EXPECT_EQ(asked[0].buttons, (QStringList {"Delete Track", "Cancel"}));
    // Both questions were declined, so nothing changed and id(0) below is still Video 3.
    EXPECT_EQ(project(), p);
    EXPECT_EQ(steps(), 0u);

    // An empty track goes without asking; the selection is cleared.
    (void)model->deleteTrack(id(0));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(project().tracks.size(), 4);
    EXPECT_TRUE(model->selection().isNone());
    expectOneUndoStepBackTo(p);
}

TEST_F(Tracks, DeleteWithClipsWhenConfirmed)
{
    // The answer is an index into the buttons: 0 is "Delete Track", 1 is "Cancel".
    answerWith(0);
    Project p;
    p.tracks[3].clips = {makeClip("a", 0, 1)};
    load(p);
    (void)model->deleteTrack(id(3));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(names(), (QStringList {"Video 3", "Video 2", "Video 1", "Audio 2"}));
    expectOneUndoStepBackTo(p);
}

TEST_F(Tracks, DeleteWithoutADialogDeclines)
{
    Project p;
    // answerWith() is not called here, so nobody can confirm, and a track with clips has to stay.
    p.tracks[3].clips = {makeClip("a", 0, 1)};
    load(p);
    (void)model->deleteTrack(id(3));
    (void)model->deleteTrack(QUuid::createUuid());
    EXPECT_EQ(project(), p);
}

TEST_F(Tracks, RemoveEmptyTracks)
{
    load(Project {});
    const Project before = project();
    (void)model->removeEmptyTracks();
    // One track of each kind survives even when the whole project is empty, and it is the lowest
    // one: Video 1 of the three, Audio 2 of the two. That makes 5 - 2 = 3 removed.
    EXPECT_EQ(names(), (QStringList {"Video 1", "Audio 2"}));
    EXPECT_EQ(model->status(), QStringLiteral("Removed 3 empty tracks. Undo brings them back."));
    ASSERT_EQ(steps(), 1u);

    (void)model->removeEmptyTracks();
    EXPECT_EQ(model->status(), QStringLiteral("There are no empty tracks to remove."));
    // A call that finds nothing to remove adds no undo step, so the single undo below brings the
    // three tracks back.
    EXPECT_EQ(steps(), 1u);
    model->undo();
    EXPECT_EQ(project(), before);

    Project p;
    p.tracks[3].clips = {makeClip("a", 0, 1)};
    load(p);
    (void)model->removeEmptyTracks();
    // A clip on Audio 1 lets Audio 2 go, while Video 1 stays although it is empty, as the last
    // video track.
    EXPECT_EQ(names(), (QStringList {"Video 1", "Audio 1"}));

    Project q;
    q.tracks[0].clips = {makeClip("a", 0, 1)};
    q.tracks[3].clips = {makeClip("a", 0, 1)};
    // The higher index goes first, so that removing it does not shift the other. Video 3, Video 1
    // and Audio 1 remain, and only Video 1 is empty.
    q.tracks.removeAt(4);
    q.tracks.removeAt(1);
    load(q);
    (void)model->removeEmptyTracks();
    EXPECT_EQ(names(), (QStringList {"Video 3", "Audio 1"}));
    EXPECT_EQ(model->status(), QStringLiteral("Removed 1 empty track. Undo brings them back."));
}

TEST_F(Tracks, MoveTrackOnlyAmongItsKind)
{
    struct Case {
        int from;
        int by;
        QStringList expected;
    };
    const QStringList unchanged {"Video 3", "Video 2", "Video 1", "Audio 1", "Audio 2"};
    const Case cases[] = {
        {2, +1, unchanged}, // into the audio tracks
        {0, -1, unchanged},
        {4, +1, unchanged},
        {3, -1, unchanged},
        {0, +1, {"Video 2", "Video 3", "Video 1", "Audio 1", "Audio 2"}},
        {0, +2, {"Video 1", "Video 2", "Video 3", "Audio 1", "Audio 2"}}, // exchange, middle stays
        {4, -1, {"Video 3", "Video 2", "Video 1", "Audio 2", "Audio 1"}},
    };
    for (const Case& c : cases) {
        load(Project {});
        (void)model->moveTrack(id(c.from), c.by);
        EXPECT_EQ(names(), c.expected) << c.from << " by " << c.by;
        // Loading starts the undo count afresh for each case; a refused move must leave it at 0.
        EXPECT_EQ(steps(), c.expected == unchanged ? 0u : 1u);
    }
    (void)model->moveTrack(QUuid::createUuid(), 1);
    // The one step is left over from the last case above, so the unknown id added none.
    EXPECT_EQ(steps(), 1u);
}

TEST_F(Tracks, UpdateTrackRunsTheChangeOnlyOnAKnownTrack)
{
    Project p;
    p.tracks[2].locked = true; // a lock does not restrict track changes
    load(p);
    int runs = 0;
    (void)model->updateTrack(QUuid::createUuid(), [&](Track&) { ++runs; });
    // An unknown id must not run the callback at all, as there is no track to pass to it.
    EXPECT_EQ(runs, 0);
    (void)model->updateTrack(id(2), [&](Track& t) {
        ++runs;
        t.name = "Dialogue";
    });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(project().tracks[2].name, QStringLiteral("Dialogue"));
    expectOneUndoStepBackTo(p);
}

TEST_F(Tracks, LaneHeights)
{
    Track video = makeTrack(TrackKind::video, "V");
    Track audio = makeTrack(TrackKind::audio, "A");
    EXPECT_EQ(Viewport::fxLaneHeight(video), 21); // no clips: one row
    // The clip with the most effects sets the height: 15 for each row plus 6. Two effects give 2 *
    // 15 + 6 = 36. Seven give 66, which is four rows, so the lane stops growing there.
    for (const int n : {0, 2, 7}) {
        Clip c = makeClip("c", 0, 1);
        for (int i = 0; i < n; ++i)
            c.effects.append(EffectInstance {});
        video.clips.append(c);
    }
    EXPECT_EQ(Viewport::fxLaneHeight(video), 66);
    video.clips.removeLast();
    EXPECT_EQ(Viewport::fxLaneHeight(video), 36);
    audio.clips = video.clips;
    // The same clips with the same effects take no lane on an audio track.
    EXPECT_EQ(Viewport::fxLaneHeight(audio), 0);
    video.fxHidden = true;
    EXPECT_EQ(Viewport::fxLaneHeight(video), 0);
    video.fxHidden = false;

    // This 66 is the height of the track itself; the effects lane is 36 at this point and is not
    // part of it.
    EXPECT_EQ(model->viewport().laneHeight(video), 66);
    EXPECT_EQ(model->viewport().laneHeight(audio), 50);
    model->viewport().setTrackScale(1.5);
    EXPECT_EQ(model->viewport().laneHeight(video), 99);
    EXPECT_EQ(model->viewport().laneHeight(audio), 75);
    EXPECT_EQ(model->viewport().videoTrackHeight(), 99);
    EXPECT_EQ(model->viewport().audioTrackHeight(), 75);
    // The track scale leaves the effects lane alone: the track grew from 66 to 99, the lane is
    // still 36.
    EXPECT_EQ(Viewport::fxLaneHeight(video), 36);
    EXPECT_EQ(Viewport::fxLaneRow, 15);
}

} // namespace

} // namespace tx::test
