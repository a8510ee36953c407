#include "support/editor_fixture.h"

namespace tx::test {

namespace {

class Split : public EditOps { };

TransitionInstance splitDissolve()
{
    TransitionInstance t;
    t.presetID = "t.cross-dissolve";
    t.engine = "dissolve";
    return t;
}

TEST_F(Split, SplitAtPlayheadCutsEveryUnlockedClipUnderIt)
{
    Project p;
    p.tracks[0].clips = {makeClip("L", 0, 4)};
    p.tracks[0].locked = true;
    // Out of order on purpose: every unlocked track comes back sorted, a locked one untouched.
    p.tracks[1].clips = {makeClip("late", 6, 1), makeClip("V2", 1, 3)};
    p.tracks[3].clips = {makeClip("S", 0, 5)};
    p.tracks[4].clips = {makeClip("z", 9, 1), makeClip("y", 7, 1)};
    p.tracks[0].clips.prepend(makeClip("L0", 5, 1));
    load(p);
    model->setPlayhead(2);
    (void)model->splitAtPlayhead();

    EXPECT_EQ(model->status(), QStringLiteral("Cut 2 clips at 00:00:02:00."));
    EXPECT_EQ(project().tracks[0], p.tracks[0]);
    ASSERT_EQ(clips(1).size(), 3);
    EXPECT_EQ(clips(1)[0].id, p.tracks[1].clips[1].id);
    EXPECT_DOUBLE_EQ(clips(1)[0].end(), 2);
    EXPECT_DOUBLE_EQ(clips(1)[1].start, 2);
    EXPECT_EQ(clips(1)[2].name, QStringLiteral("late"));
    EXPECT_EQ(clips(3).size(), 2);
    EXPECT_EQ(clips(4)[0].name, QStringLiteral("y"));
    expectOneUndoStepBackTo(p);

    Project one;
    one.tracks[2].clips = {makeClip("A", 0, 5)};
    load(one);
    model->setPlayhead(1);
    (void)model->splitAtPlayhead();
    EXPECT_EQ(model->status(), QStringLiteral("Cut 1 clip at 00:00:01:00."));
}

TEST_F(Split, NothingToCutNearAnEdge)
{
    Project p;
    p.tracks[2].clips = {makeClip("A", 1, 4)};
    load(p);
    for (const double t : {0.5, 1.0, 1.02, 4.98, 5.0, 6.0}) {
        model->setPlayhead(t);
        (void)model->splitAtPlayhead();
        EXPECT_EQ(model->status(),
            QStringLiteral("Nothing to cut here. Move the playhead over a clip (not right on its edge), then "
                           "press Split."))
            << t;
        EXPECT_EQ(project(), p);
    }
    EXPECT_EQ(steps(), 0u);
    for (const double t : {1.021, 4.979}) {
        Project copy = p;
        EXPECT_EQ(EditorModel::cut(copy, t), 1) << t;
    }
}

// A playhead within the same instant of an edit point (a typed or stepped time a hair off it) is on
// that edit, and the other tracks are cut right there, not at the frame before it.
TEST_F(Split, APlayheadAtAnEditPointCutsTheOtherTracksThere)
{
    Project p;
    p.tracks[1].clips = {makeClip("Long", 0, 6)};
    p.tracks[2].clips = {makeClip("Short", 0, 2.51)}; // ends between two frames at 30 fps
    load(p);
    for (const double t : {2.51, 2.5104, 2.5096}) {
        SCOPED_TRACE(t);
        load(p);
        model->setPlayhead(t);
        (void)model->splitAtPlayhead();
        const QList<Clip>& cut = project().tracks[1].clips;
        ASSERT_EQ(cut.size(), 2);
        EXPECT_DOUBLE_EQ(cut[0].end(), 2.51);
        EXPECT_DOUBLE_EQ(cut[1].start, 2.51);
    }
}

TEST_F(Split, PiecesCarryTheClipAndKeepWhatPlays)
{
    Project p;
    Clip c = makeClip("A", 1, 5);
    c.inPoint = 10;
    c.transitionIn = splitDissolve();
    c.effects = {EffectInstance {}};
    c.fadeIn = 0.5;
    c.fadeOut = 0.75;
    c.gainDB = -3;
    c.volume.keys = {Keyframed::Key {3, 0.5, true}};
    p.tracks[2].clips = {c};
    const Project before = p;
    EXPECT_EQ(EditorModel::cut(p, 3), 1);
    ASSERT_EQ(p.tracks[2].clips.size(), 2);
    const Clip& left = p.tracks[2].clips[0];
    const Clip& right = p.tracks[2].clips[1];

    EXPECT_EQ(left.id, c.id);
    EXPECT_EQ(left.transitionIn, c.transitionIn);
    EXPECT_DOUBLE_EQ(left.duration, 2);
    EXPECT_NE(right.id, c.id);
    EXPECT_FALSE(right.transitionIn);
    EXPECT_DOUBLE_EQ(right.start, 3);
    EXPECT_DOUBLE_EQ(right.inPoint, 12);
    EXPECT_DOUBLE_EQ(right.duration, 3);
    EXPECT_EQ(right.effects, c.effects);
    EXPECT_EQ(right.gainDB, c.gainDB);
    // A keyframe 3 s into the clip lies 1 s into the right piece.
    ASSERT_EQ(right.volume.keys.size(), 1);
    EXPECT_DOUBLE_EQ(right.volume.keys[0].t, 1);
    // The fades stay at the clip's outer edges; the cut plays as before.
    EXPECT_EQ(left.fadeIn, 0.5);
    EXPECT_FALSE(left.fadeOut);
    EXPECT_FALSE(right.fadeIn);
    EXPECT_EQ(right.fadeOut, 0.75);
    // `cut` changes only its value.
    EXPECT_NE(p, before);
}

TEST_F(Split, RightPiecesOfALinkedPairShareANewLink)
{
    model->setSnapping(false);
    Project p = linkedPair(0, 6);
    const QUuid old = *p.tracks[2].clips[0].linkID;
    load(p);
    model->setPlayhead(2);
    (void)model->splitAtPlayhead();
    ASSERT_EQ(clips(2).size(), 2);
    ASSERT_EQ(clips(3).size(), 2);
    EXPECT_EQ(clips(2)[0].linkID, old);
    EXPECT_EQ(clips(3)[0].linkID, old);
    ASSERT_TRUE(clips(2)[1].linkID);
    EXPECT_NE(*clips(2)[1].linkID, old);
    EXPECT_EQ(clips(2)[1].linkID, clips(3)[1].linkID);

    // Moving a right piece carries only the other right piece.
    (void)model->move(clips(2)[1].id, 10);
    EXPECT_DOUBLE_EQ(clips(3)[1].start, 10);
    EXPECT_DOUBLE_EQ(clips(3)[0].start, 0);
}

TEST_F(Split, BladeCutsTheClipAndItsPartner)
{
    Project p = linkedPair(0, 6);
    p.tracks[1].clips = {makeClip("other", 0, 6)};
    load(p);
    const QUuid picture = p.tracks[2].clips[0].id;
    model->setStatus("before");

    // Snapping on, 5 pixels from the clip's own edge: snaps onto the edge and cuts nothing.
    (void)model->blade(picture, 6 - 5.0 / 80);
    EXPECT_EQ(project(), p);
    EXPECT_EQ(model->status(), QStringLiteral("before"));

    (void)model->blade(picture, 3);
    EXPECT_EQ(clips(2).size(), 2);
    EXPECT_EQ(clips(3).size(), 2);
    EXPECT_EQ(clips(1).size(), 1); // not named: not cut
    EXPECT_EQ(model->status(), QStringLiteral("Cut at 00:00:03:00."));
    expectOneUndoStepBackTo(p);

    // A clip on a locked track is not cut.
    Project q = p;
    q.tracks[2].locked = true;
    q.tracks[3].locked = true;
    load(q);
    (void)model->blade(picture, 3);
    EXPECT_EQ(project(), q);
    EXPECT_EQ(steps(), 0u);
}

TEST_F(Split, ABladeCutBesideATrackOutOfTimeOrderStillCuts)
{
    // A project whose "Audio 2" lists its clips out of time order (as an older file may): a blade
    // cut on "Video 1" cuts its clip, and the other track keeps its clips, in time order as a
    // split leaves every track.
    Project p;
    p.tracks[2].clips = {makeClip("shot", 0, 6)};
    p.tracks[4].clips = {makeClip("late", 20, 2), makeClip("early", 1, 2)};
    load(p);
    (void)model->blade(p.tracks[2].clips[0].id, 3);
    EXPECT_EQ(clips(2).size(), 2);
    EXPECT_EQ(clips(4), (QList<Clip> {p.tracks[4].clips[1], p.tracks[4].clips[0]}));
    EXPECT_EQ(model->status(), QStringLiteral("Cut at 00:00:03:00."));
    expectOneUndoStepBackTo(p);
}

TEST_F(Split, RippleDeleteClosesUpOnlyItsOwnTrack)
{
    model->setSnapping(false);
    Project p;
    p.tracks[2].clips = {makeClip("before", 0, 2), makeClip("gone", 2, 3), makeClip("at end", 5, 1),
        makeClip("overlapping", 4.9995, 0.0001)};
    p.tracks[1].clips = {makeClip("other", 6, 1)};
    load(p);
    model->setSelection(Selection::clip(p.tracks[2].clips[1].id));
    (void)model->deleteSelected(true);
    ASSERT_EQ(clips(2).size(), 3);
    EXPECT_DOUBLE_EQ(clips(2)[0].start, 0);
    EXPECT_DOUBLE_EQ(clips(2)[1].start, 2);
    EXPECT_DOUBLE_EQ(clips(2)[2].start, 1.9995);
    EXPECT_DOUBLE_EQ(clips(1)[0].start, 6);
    EXPECT_TRUE(model->selection().isNone());
    expectOneUndoStepBackTo(p);

    // Without ripple the gap stays.
    model->setSelection(Selection::clip(p.tracks[2].clips[1].id));
    (void)model->deleteSelected();
    EXPECT_DOUBLE_EQ(clips(2)[1].start, 5);
}

TEST_F(Split, DeleteTakesLinkedClipsExceptOnLockedTracks)
{
    for (const bool locked : {false, true}) {
        Project p = linkedPair(0, 4, locked);
        load(p);
        model->setSelection(Selection::clip(p.tracks[2].clips[0].id));
        (void)model->deleteSelected();
        EXPECT_TRUE(clips(2).isEmpty());
        EXPECT_EQ(clips(3).size(), locked ? 1 : 0);
        expectOneUndoStepBackTo(p);
    }
    // Nothing selected, a clip that is gone, a locked track: no change.
    Project p = linkedPair(0, 4);
    p.tracks[2].locked = true;
    load(p);
    (void)model->deleteSelected();
    model->setSelection(Selection::clip(QUuid::createUuid()));
    (void)model->deleteSelected();
    model->setSelection(Selection::clip(p.tracks[2].clips[0].id));
    (void)model->deleteSelected();
    EXPECT_EQ(project(), p);
    EXPECT_EQ(steps(), 0u);
}

TEST_F(Split, DuplicatePutsTheCopyAfterTheClip)
{
    Project p;
    Clip b = makeClip("B", 6, 3);
    b.transitionIn = splitDissolve();
    p.tracks[2].clips = {makeClip("A", 2, 3), b};
    p.tracks[2].clips[0].linkID = QUuid::createUuid();
    p.tracks[3].clips = {makeClip("A (sound)", 2, 3)};
    p.tracks[3].clips[0].linkID = p.tracks[2].clips[0].linkID;
    load(p);
    (void)model->duplicateSelected(); // nothing selected
    EXPECT_EQ(steps(), 0u);

    model->setSelection(Selection::clip(p.tracks[2].clips[0].id));
    (void)model->duplicateSelected();
    ASSERT_EQ(clips(2).size(), 3);
    const Clip& copy = clips(2)[1];
    EXPECT_NE(copy.id, p.tracks[2].clips[0].id);
    EXPECT_DOUBLE_EQ(copy.start, 5);
    EXPECT_DOUBLE_EQ(copy.end(), 8);
    EXPECT_EQ(copy.name, QStringLiteral("A"));
    EXPECT_EQ(model->selection(), Selection::clip(copy.id));
    EXPECT_EQ(clips(2)[2].id, b.id);
    EXPECT_DOUBLE_EQ(clips(2)[2].start, 8);
    EXPECT_DOUBLE_EQ(clips(2)[2].end(), 9);
    EXPECT_FALSE(clips(2)[2].transitionIn);
    // The copy has a sound of its own, linked to it and not to the original: deleting the copy
    // takes its sound and leaves the original's pair whole.
    ASSERT_TRUE(copy.linkID);
    EXPECT_NE(copy.linkID, p.tracks[2].clips[0].linkID);
    ASSERT_EQ(clips(3).size(), 2);
    EXPECT_EQ(clips(3)[1].linkID, copy.linkID);
    EXPECT_DOUBLE_EQ(clips(3)[1].start, 5);
    EXPECT_DOUBLE_EQ(clips(3)[1].end(), 8);
    (void)model->deleteSelected();
    EXPECT_EQ(clips(2).size(), 2);
    EXPECT_EQ(clips(3).size(), 1);
    model->undo();
    model->undo();
    EXPECT_EQ(project(), p);
}

TEST_F(Split, DuplicateNeverChangesALockedTrack)
{
    Project p;
    p.tracks[2].clips = {makeClip("A", 2, 3), makeClip("B", 6, 3)};
    p.tracks[2].locked = true;
    load(p);
    model->setSelection(Selection::clip(p.tracks[2].clips[0].id));
    (void)model->duplicateSelected();
    EXPECT_EQ(project(), p);
    EXPECT_EQ(steps(), 0u);
}

TEST(ResolveOverlaps, CutsBackOrRemovesWhatLiesUnderTheKeptClip)
{
    struct Case {
        double start;
        double duration;
        std::vector<std::pair<double, double>> remains; // (start, end) of the pieces, in order
    };
    // The kept clip runs from 4 to 6.
    const Case cases[] = {
        {0, 10, {{0, 4}, {6, 10}}},
        {0, 4.0008, {{0, 4.0008}}}, // ends 0.0008 s into the kept clip: tolerated
        {5.9992, 2, {{5.9992, 7.9992}}},
        {3.99, 1, {{3.99, 4}}}, // no minimum length for the piece before
        {4.5, 1, {}}, // inside: removed
        {4, 2, {}},
        {5, 3, {{6, 8}}},
        {0, 2, {{0, 2}}},
    };
    for (const Case& c : cases) {
        Project p;
        Clip other = makeClip("c", c.start, c.duration);
        other.transitionIn = TransitionInstance {};
        const Clip kept = makeClip("K", 4, 2);
        p.tracks[2].clips = {kept, other};
        EditorModel::resolveOverlaps(p, 2, kept.id);
        const QList<Clip>& out = p.tracks[2].clips;
        ASSERT_EQ(out.size(), qsizetype(c.remains.size() + 1)) << c.start;
        int piece = 0;
        for (int i = 0; i < out.size(); ++i) {
            if (i > 0) {
                EXPECT_LE(out[i - 1].start, out[i].start);
            }
            if (out[i].id == kept.id) {
                EXPECT_EQ(out[i], kept);
                continue;
            }
            const auto [s, e] = c.remains[piece];
            EXPECT_NEAR(out[i].start, s, 1e-9) << c.start;
            EXPECT_NEAR(out[i].end(), e, 1e-9) << c.start;
            // The first piece keeps the clip's identity; only a piece that starts where the
            // clip did keeps what leads into it.
            EXPECT_EQ(out[i].id == other.id, piece == 0);
            EXPECT_EQ(out[i].transitionIn.has_value(), s == c.start);
            ++piece;
        }
    }
    // An unknown clip to keep leaves the track as it is.
    Project p;
    p.tracks[2].clips = {makeClip("b", 5, 1), makeClip("a", 0, 10)};
    const Project before = p;
    EditorModel::resolveOverlaps(p, 2, QUuid::createUuid());
    EXPECT_EQ(p, before);
}

} // namespace

} // namespace tx::test
