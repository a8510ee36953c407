#include "editor/frame_grid.h"
#include "editor/viewport.h"
#include "support/editor_fixture.h"

namespace tx::test {

namespace {

class Clips : public EditOps {
protected:
    // Clip "A" 0..5 and "B" 5..8 on "Video 1" (track 2), "S" 1..3 on "Audio 1" (track 3).
    Project base()
    {
        Project p;
        p.tracks[2].clips = {makeClip("A", 0, 5), makeClip("B", 5, 3)};
        p.tracks[3].clips = {makeClip("S", 1, 2)};
        return p;
    }
    const Clip& at(int track, int i) const { return clips(track)[i]; }
};

TEST_F(Clips, LocateAndUpdateOneClip)
{
    const Project p = base();
    load(p);
    const QUuid b = p.tracks[2].clips[1].id;
    EXPECT_EQ(model->locate(b), (EditorModel::ClipLocation {2, 1}));
    EXPECT_EQ(model->clip(b)->name, QStringLiteral("B"));
    EXPECT_FALSE(model->locate(QUuid::createUuid()));
    EXPECT_FALSE(model->clip(QUuid::createUuid()));
    EXPECT_FALSE(model->selectedClip());

    int runs = 0;
    (void)model->update(QUuid::createUuid(), [&](Clip&) { ++runs; });
    (void)model->updateSelected([&](Clip&) { ++runs; });
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(steps(), 0u);

    model->setSelection(Selection::clip(b));
    EXPECT_EQ(model->selectedClip()->id, b);
    (void)model->updateSelected([](Clip& c) { c.name = "Renamed"; });
    EXPECT_EQ(at(2, 1).name, QStringLiteral("Renamed"));
    expectOneUndoStepBackTo(p);

    // A selection naming a clip that is gone gives no selected clip.
    model->setSelection(Selection::clip(QUuid::createUuid()));
    EXPECT_FALSE(model->selectedClip());
}

TEST_F(Clips, SnapToTheNearestTargetWithinEightPixels)
{
    // 64 pixels per second: the threshold is exactly 0.125 s.
    Project p;
    p.tracks[2].clips
        = {makeClip("A", 1, 2.4375), makeClip("B", 3.5625, 1.4375)}; // edges 1, 3.4375, 3.5625, 5
    // Z makes the timeline long enough for the playhead to stand at 20 s.
    p.tracks[0].clips = {makeClip("T", 8, 2), makeClip("Z", 25, 5)};
    p.tracks[0].locked = true; // locked tracks are targets too
    load(p);
    model->viewport().setPps(64);
    model->setPlayhead(20);
    const QUuid a = p.tracks[2].clips[0].id;

    struct Case {
        double t;
        std::optional<QUuid> ignoring;
        double length;
        double expected;
    };
    const Case cases[] = {
        {5.0625, {}, 0, 5}, // B's end
        {5.125, {}, 0, 5.125}, // exactly at the threshold: no snap
        {0.1, {}, 0, 0}, // 0 is a target
        {19.9375, {}, 0, 20}, // the playhead
        {3.5, {}, 0, FrameGrid::atOrAfter(3.4375, 30)}, // A's end and B's start equally near: A's
        {0.9375, {}, 0, 1}, // A's start
        {0.9375, a, 0, 0.9375}, // ... unless A is ignored
        {7.9, {}, 0, 8}, // a clip on a locked track
        {15.9375, {}, 4, 16}, // a span's end lands on the playhead
        {9.9375, {}, 0, 10}, {12, {}, 0, 12}, // nothing near
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(model->snap(c.t, c.ignoring, c.length), c.expected) << c.t;

    // A target as near to the span's start as to its end: the start edge wins.
    Project q;
    q.tracks[2].clips = {makeClip("E", 2.0625, 5)};
    load(q);
    EXPECT_DOUBLE_EQ(model->snap(2, std::nullopt, 0.125), FrameGrid::atOrAfter(2.0625, 30));

    // The default zoom: 80 pixels per second makes 0.1 s.
    model->viewport().setPps(80);
    load(base());
    EXPECT_DOUBLE_EQ(model->snap(8.09), 8);
    EXPECT_DOUBLE_EQ(model->snap(8.11), 8.11);
}

TEST_F(Clips, MoveRefusals)
{
    const Project p = base();
    load(p);
    Project locked = p;
    locked.tracks[1].locked = true;
    const QUuid s = p.tracks[3].clips[0].id;
    const QUuid a = p.tracks[2].clips[0].id;
    struct Case {
        QUuid id;
        int track;
    };
    const Case cases[] = {
        {s, 2}, // audio clip onto a video track
        {s, -1},
        {s, 5},
        {a, 1}, // onto a locked track
        {QUuid::createUuid(), 2},
    };
    load(locked);
    for (const Case& c : cases) {
        (void)model->move(c.id, 10, c.track);
        EXPECT_EQ(project(), locked) << c.track;
    }
    EXPECT_EQ(steps(), 0u);
}

TEST_F(Clips, MoveClampsAndCutsBackWhatLiesUnderIt)
{
    model->setSnapping(false);
    Project p = base();
    p.tracks[2].locked = true; // the lock of the clip's own track does not stop a move away
    p.tracks[1].clips = {makeClip("U", 9, 6)};
    load(p);
    const QUuid a = p.tracks[2].clips[0].id;
    const QUuid u = p.tracks[1].clips[0].id;

    (void)model->move(a, 7, 1);
    ASSERT_EQ(clips(1).size(), 2);
    EXPECT_EQ(clips(1)[0].id, a);
    EXPECT_DOUBLE_EQ(clips(1)[0].start, 7);
    EXPECT_DOUBLE_EQ(clips(1)[0].duration, 5); // the moved clip keeps its full length
    EXPECT_EQ(clips(1)[1].id, u);
    EXPECT_DOUBLE_EQ(clips(1)[1].start, 12);
    EXPECT_DOUBLE_EQ(clips(1)[1].end(), 15);
    EXPECT_EQ(clips(2).size(), 1);
    expectOneUndoStepBackTo(p);

    Project q = base();
    load(q);
    const QUuid b = q.tracks[2].clips[1].id;
    (void)model->move(b, -2);
    EXPECT_DOUBLE_EQ(model->clip(b)->start, 0);
    (void)model->move(b, std::nan(""));
    EXPECT_DOUBLE_EQ(model->clip(b)->start, 0);
}

TEST_F(Clips, MoveSnapsEitherEdge)
{
    using Source = EditorModel::EditSource;
    Project p = base();
    p.tracks[4].clips = {makeClip("Long", 0, 30)}; // the playhead can stand at 20 s
    load(p);
    model->setPlayhead(20);
    const QUuid b = p.tracks[2].clips[1].id; // 3 s long
    (void)model->move(b, 16.95, std::nullopt, Source::dragged); // its end 0.05 s from the playhead
    EXPECT_DOUBLE_EQ(model->clip(b)->start, 17);
    (void)model->move(b, 5.06, std::nullopt, Source::dragged); // its start 0.06 s from A's end
    EXPECT_DOUBLE_EQ(model->clip(b)->start, 5);
    // A typed start is taken as typed (on its frame), snapping on or off.
    (void)model->move(b, 5.2, std::nullopt, Source::typed);
    EXPECT_DOUBLE_EQ(model->clip(b)->start, 5.2);
    model->setSnapping(false);
    (void)model->move(b, 5.06, std::nullopt, Source::dragged);
    EXPECT_DOUBLE_EQ(model->clip(b)->start, 5.0666666666666664); // the nearest frame at 30 fps
}

TEST_F(Clips, LinkedClipFollowsAMoveUnlessLocked)
{
    model->setSnapping(false);
    for (const bool locked : {false, true}) {
        const Project p = linkedPair(2, 3, locked);
        load(p);
        const QUuid picture = p.tracks[2].clips[0].id;
        (void)model->move(picture, 3.5);
        EXPECT_DOUBLE_EQ(clips(2)[0].start, 3.5);
        EXPECT_DOUBLE_EQ(clips(3)[0].start, locked ? 2 : 3.5) << locked;
        expectOneUndoStepBackTo(p);
    }
    // The follower is clamped at 0; where other sound lies under it on its own track, it goes on
    // the next audio track with room, and what lay there stays.
    Project p = linkedPair(2, 3);
    p.tracks[3].clips[0].start = 1; // out of step with the picture by 1 s
    p.tracks[3].clips.append(makeClip("X", 0, 0.5));
    load(p);
    (void)model->move(p.tracks[2].clips[0].id, 0);
    const Clip sound = *model->clip(p.tracks[3].clips[0].id);
    EXPECT_DOUBLE_EQ(sound.start, 0);
    EXPECT_EQ(model->locate(sound.id)->track, 4);
    EXPECT_EQ(*model->clip(p.tracks[3].clips[1].id), p.tracks[3].clips[1]);
    EXPECT_EQ(model->status(), "P (sound) went on Audio 2, as Audio 1 has other sound there.");
}

TEST_F(Clips, TrimLeftEdge)
{
    model->setSnapping(false);
    Project p;
    p.media = {media(20)};
    Clip c = makeClip("C", 2, 5, p.media[0].id);
    c.inPoint = 0;
    p.tracks[2].clips = {c};
    load(p);

    (void)model->trim(c.id, 1, std::nullopt); // before the start of the source
    EXPECT_EQ(project(), p);
    (void)model->trim(c.id, 6.95, 12); // leaves less than 0.1 s: the right edge is not applied either
    EXPECT_EQ(project(), p);
    EXPECT_EQ(steps(), 0u);

    (void)model->trim(c.id, 3, std::nullopt);
    EXPECT_DOUBLE_EQ(clips(2)[0].start, 3);
    EXPECT_DOUBLE_EQ(clips(2)[0].inPoint, 1);
    EXPECT_DOUBLE_EQ(clips(2)[0].duration, 4);
    expectOneUndoStepBackTo(p);

    // Back to the left again, down to the source's start.
    (void)model->trim(c.id, 4, std::nullopt);
    (void)model->trim(c.id, 2, std::nullopt);
    EXPECT_DOUBLE_EQ(clips(2)[0].start, 2);
    EXPECT_DOUBLE_EQ(clips(2)[0].inPoint, 0);
    EXPECT_DOUBLE_EQ(clips(2)[0].duration, 5);
}

TEST_F(Clips, TrimLeftEdgeStopsAtTheTimelineStart)
{
    model->setSnapping(false);
    Project p;
    p.media = {media(20)};
    Clip c = makeClip("C", 1, 5, p.media[0].id);
    c.inPoint = 5;
    p.tracks[2].clips = {c};
    load(p);

    // Source enough for 5 s more to the left, but the timeline has nothing before 0.
    (void)model->trim(c.id, -2, std::nullopt);
    EXPECT_DOUBLE_EQ(clips(2)[0].start, 0);
    EXPECT_DOUBLE_EQ(clips(2)[0].inPoint, 4);
    EXPECT_DOUBLE_EQ(clips(2)[0].duration, 6);
    expectOneUndoStepBackTo(p);
}

TEST_F(Clips, TrimRightEdgeIsClampedToTheSource)
{
    model->setSnapping(false);
    struct Case {
        bool title;
        bool image;
        double speed;
        double rightTo;
        double expected;
    };
    const Case cases[] = {
        {false, false, 1, 100, 8}, // 10 s of video from in-point 2
        {false, false, 2, 100, 4},
        {false, false, 1, 5, 4}, // plain trim
        {false, false, 1, 0, 0.1}, // before the clip's start
        {true, false, 1, 5000, 3598}, // titles and stills: an hour of source from in-point 2
        {false, true, 1, 5000, 3598},
    };
    for (const Case& c : cases) {
        Project p;
        p.media = {media(10, true, c.image)};
        Clip clip = makeClip("C", 1, 2, p.media[0].id);
        clip.inPoint = 2;
        clip.speed = c.speed;
        if (c.title)
            clip.kind = Clip::ClipKind::title;
        p.tracks[2].clips = {clip};
        load(p);
        (void)model->trim(clip.id, std::nullopt, c.rightTo);
        EXPECT_NEAR(clips(2)[0].duration, c.expected, 1e-9) << c.rightTo << " speed " << c.speed;
        EXPECT_DOUBLE_EQ(clips(2)[0].start, 1);
        EXPECT_DOUBLE_EQ(clips(2)[0].inPoint, 2);
    }
}

TEST_F(Clips, TrimSnapsAndCutsBackItsNeighbour)
{
    Project p = base();
    load(p);
    const QUuid a = p.tracks[2].clips[0].id;
    (void)model->trim(a, std::nullopt, 6.5);
    ASSERT_EQ(clips(2).size(), 2);
    EXPECT_DOUBLE_EQ(clips(2)[0].end(), 6.5);
    EXPECT_DOUBLE_EQ(clips(2)[1].start, 6.5); // B cut back, keeping its identifier
    EXPECT_EQ(clips(2)[1].id, p.tracks[2].clips[1].id);
    expectOneUndoStepBackTo(p);

    (void)model->trim(a, std::nullopt, 7.95, EditorModel::EditSource::dragged); // snaps to B's end at 8
    EXPECT_DOUBLE_EQ(model->clip(a)->end(), 8);
}

TEST_F(Clips, LinkedClipFollowsATrimOnlyWhenAligned)
{
    model->setSnapping(false);
    struct Case {
        double offset; // the sound clip's start relative to the picture's
        bool follows;
    };
    const Case cases[] = {{0.0005, true}, {0.002, false}, {0, true}};
    for (const Case& c : cases) {
        Project p = linkedPair(2, 4);
        p.tracks[3].clips[0].start += c.offset;
        p.tracks[3].clips[0].speed = 2;
        load(p);
        const QUuid picture = p.tracks[2].clips[0].id;
        (void)model->trim(picture, 3, 5);
        const Clip& sound = clips(3)[0];
        if (c.follows) {
            EXPECT_DOUBLE_EQ(sound.start, 3);
            EXPECT_DOUBLE_EQ(sound.inPoint, 1);
            EXPECT_DOUBLE_EQ(sound.duration, 2);
            EXPECT_DOUBLE_EQ(sound.speed, 1);
        } else {
            EXPECT_EQ(sound, p.tracks[3].clips[0]) << c.offset;
        }
    }
    // A locked partner never follows.
    Project p = linkedPair(2, 4, true);
    load(p);
    (void)model->trim(p.tracks[2].clips[0].id, 3, std::nullopt);
    EXPECT_EQ(clips(3)[0], p.tracks[3].clips[0]);
}

} // namespace

} // namespace tx::test
