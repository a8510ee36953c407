/*
 * Checks how clips are chosen for a collage and how they are spread over tracks. plan picks the
 * clip ids without touching the project: clips stacked under the playhead come first, and
 * otherwise a run from one track that starts at the selection or at the clip under the playhead.
 * stackOnTracks then changes the project it is given, moving such a run onto tracks above the
 * first clip's and inserting tracks where none is free. Index 0 is the topmost track, so an
 * insertion shifts everything below it; ids are therefore collected before the call and looked up
 * with locate afterwards.
 */
#include "support/editor_fixture.h"
#include "tools/collage/collage_engine.h"

#include <gtest/gtest.h>

namespace tx::test {

namespace {

using Mode = CollageEngine::Plan::Mode;

// Default tracks: 0 "Video 3", 1 "Video 2", 2 "Video 1", 3 "Audio 1", 4 "Audio 2".
Project threeStacked()
{
    Project p;
    p.tracks[0].clips = {makeClip("top", 0, 5)};
    // Starts a second later than the others, but all three cover the playhead at 2 s that the
    // tests use.
    p.tracks[1].clips = {makeClip("middle", 1, 5)};
    p.tracks[2].clips = {makeClip("bottom", 0, 5)};
    return p;
}

// An id that is not in the project is skipped, so a lost clip shows up as a shorter list in the
// comparison.
QStringList names(const Project& p, const QList<QUuid>& ids)
{
    QStringList out;
    for (const QUuid& id : ids)
        if (const auto at = CollageEngine::locate(p, id))
            out << p.tracks[at->first].clips[at->second].name;
    return out;
}

TEST(CollagePlan, StackedClipsBottomFirstAndTheLeftOverCount)
{
    const Project p = threeStacked();
    // The arguments after the project are the playhead, the selected clip if any, and the number
    // of boxes. Two boxes are filled from the bottom track upwards, which leaves "top" over as the
    // one counted in the summary.
    const auto plan = CollageEngine::plan(p, 2, std::nullopt, 2);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->mode, Mode::stacked);
    EXPECT_EQ(names(p, plan->clipIDs), QStringList({"bottom", "middle"}));
    EXPECT_EQ(plan->summary,
        QStringLiteral(
            "Uses the 2 clips under the playhead, bottom track first: Video 1 (bottom), Video 2 (middle). "
            "1 more are left as they are."));
    // Four boxes take in all three clips, and the sentence about left-over clips goes away.
    const auto all = CollageEngine::plan(p, 2, std::nullopt, 4);
    EXPECT_EQ(all->summary,
        QStringLiteral(
            "Uses the 3 clips under the playhead, bottom track first: Video 1 (bottom), Video 2 (middle), "
            "Video 3 (top)."));
}

TEST(CollagePlan, StackedClipsBeatASelection)
{
    Project p = threeStacked();
    // Runs from 6 s to 8 s, so it is selected but not under the playhead. Three stacked clips are
    // enough for the selection to be ignored.
    p.tracks[2].clips.append(makeClip("later", 6, 2));
    const auto plan = CollageEngine::plan(p, 2, p.tracks[2].clips[1].id, 4);
    EXPECT_EQ(plan->mode, Mode::stacked);
    EXPECT_EQ(names(p, plan->clipIDs), QStringList({"bottom", "middle", "top"}));
}

TEST(CollagePlan, HiddenLockedTitleAndBackgroundClipsAreNotCounted)
{
    const struct {
        const char* what;
        // Alters the middle clip or its track, so a plan that skips it is left with "bottom" and
        // "top".
        std::function<void(Project&)> change;
    } cases[] = {
        {"hidden", [](Project& p) { p.tracks[1].hidden = true; }},
        {"locked", [](Project& p) { p.tracks[1].locked = true; }},
        {"title", [](Project& p) { p.tracks[1].clips[0].kind = Clip::ClipKind::title; }},
        {"background",
            [](Project& p) {
                p.tracks[1].clips[0].kind = Clip::ClipKind::color;
                p.tracks[1].clips[0].name = CollageEngine::backgroundName;
            }},
    };
    for (const auto& c : cases) {
        Project p = threeStacked();
        c.change(p);
        const auto plan = CollageEngine::plan(p, 2, std::nullopt, 4);
        ASSERT_TRUE(plan) << c.what;
        EXPECT_EQ(names(p, plan->clipIDs), QStringList({"bottom", "top"})) << c.what;
    }
    Project colour = threeStacked();
    // The colour kind by itself does not exclude a clip. In the background case above it is the
    // name that makes the difference.
    colour.tracks[1].clips[0].kind = Clip::ClipKind::color;
    EXPECT_EQ(CollageEngine::plan(colour, 2, std::nullopt, 4)->clipIDs.size(), 3);
}

TEST(CollagePlan, ARunFromOneTrackInStartOrderAcrossGaps)
{
    Project p;
    // Listed out of time order, and with a gap from 5 s to 6 s between B and C. The plan has to
    // sort by start and may not stop at the gap.
    p.tracks[2].clips = {makeClip("A", 0, 2), makeClip("C", 6, 2), makeClip("B", 2, 3)};
    const auto plan = CollageEngine::plan(p, 1, std::nullopt, 4);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->mode, Mode::fromOneTrack);
    EXPECT_EQ(names(p, plan->clipIDs), QStringList({"A", "B", "C"}));
    EXPECT_EQ(plan->summary,
        QStringLiteral(
            "Uses A and the 2 clips after it on Video 1. They're stacked on tracks above it, all starting "
            "where A starts."));
    // Two boxes cut the run after B, and the summary counts the clips taken, not those on the
    // track.
    const auto two = CollageEngine::plan(p, 1, std::nullopt, 2);
    EXPECT_EQ(names(p, two->clipIDs), QStringList({"A", "B"}));
    EXPECT_EQ(two->summary,
        QStringLiteral(
            "Uses A and the 1 clip after it on Video 1. They're stacked on tracks above it, all starting "
            "where A starts."));
    // The selection is the anchor when fewer than two clips are stacked, even away from the playhead.
    const auto selected = CollageEngine::plan(p, 20, p.tracks[2].clips[2].id, 4);
    // The playhead at 20 s is past every clip, so the selected B is the anchor. The run goes
    // forward from there and leaves A out.
    EXPECT_EQ(names(p, selected->clipIDs), QStringList({"B", "C"}));
    // At 7 s the playhead is on C, the last clip, so nothing follows it.
    const auto alone = CollageEngine::plan(p, 7, std::nullopt, 4);
    EXPECT_EQ(alone->summary,
        QStringLiteral(
            "Uses C on Video 1. Only one clip was found: stack more clips on the tracks above it to fill "
            "the other boxes."));
    // With neither a clip under the playhead nor a selection there is no anchor, and so no plan.
    EXPECT_FALSE(CollageEngine::plan(p, 20, std::nullopt, 4));
}

TEST(CollagePlan, TheRunToleranceAndAnAnchorShorterThanIt)
{
    // A ends at 2 s. B at 1.9995 s still counts as following it, but B at 1.998 s overlaps too
    // far, so the tolerance lies between 0.0005 and 0.002.
    for (const auto& [offset, inRun] : {std::pair {0.0005, true}, std::pair {0.002, false}}) {
        Project p;
        p.tracks[2].clips = {makeClip("A", 0, 2), makeClip("B", 2 - offset, 3)};
        const auto plan = CollageEngine::plan(p, 0.5, std::nullopt, 4);
        EXPECT_EQ(plan->clipIDs.size(), inRun ? 2 : 1) << offset;
    }
    // A clip shorter than the tolerance starts after its own end minus it, yet fills one box only.
    Project p;
    // The blip ends at 1.0004 s. Less a tolerance of at least 0.0005 that is 0.9999 s or earlier,
    // before its own start, so a test on start times alone would pick the blip twice.
    p.tracks[2].clips = {makeClip("blip", 1, 0.0004), makeClip("B", 3, 3)};
    const auto plan = CollageEngine::plan(p, 20, p.tracks[2].clips[0].id, 4);
    EXPECT_EQ(names(p, plan->clipIDs), QStringList({"blip", "B"}));
}

TEST(CollagePlan, ALockedAnchorTrackOrAnUnusableSelectionGivesNoPlan)
{
    Project p;
    p.tracks[2].clips = {makeClip("A", 0, 2), makeClip("B", 2, 2)};
    p.tracks[2].locked = true;
    // The playhead at 20 s finds nothing to fall back on, so the lock on the selection's track
    // decides the result.
    EXPECT_FALSE(CollageEngine::plan(p, 20, p.tracks[2].clips[0].id, 4));
    p.tracks[2].locked = false;
    p.tracks[2].hidden = true;
    // Hidden tracks are searched for the selection.
    EXPECT_TRUE(CollageEngine::plan(p, 20, p.tracks[2].clips[0].id, 4));
    // A title cannot be an anchor, even on an unlocked track.
    p.tracks[2].clips[0].kind = Clip::ClipKind::title;
    EXPECT_FALSE(CollageEngine::plan(p, 20, p.tracks[2].clips[0].id, 4));
}

TEST(CollageTracks, FreeRangesAndNewTrackNumbers)
{
    Track t;
    t.clips = {makeClip("x", 5, 5)};
    // The clip covers 5 s to 10 s, and a range that begins exactly at its end does not overlap it.
    // Starting at 9.9 s does.
    EXPECT_TRUE(CollageEngine::free(t, 10, 12));
    EXPECT_FALSE(CollageEngine::free(t, 9.9, 12));
    // Clips named in the last argument are left out of the test, so a clip that is about to move
    // does not block its own range.
    EXPECT_TRUE(CollageEngine::free(t, 9.9, 12, {t.clips[0].id}));
    EXPECT_TRUE(CollageEngine::free(Track(), 0, 100));

    Project p;
    p.tracks[0].name = QStringLiteral("Video 7");
    p.tracks[1].name = QStringLiteral("B-roll");
    p.tracks[2].name = QStringLiteral("  Video   1 ");
    p.tracks[3].name = QStringLiteral("Audio 40");
    const Track made = CollageEngine::newVideoTrack(p);
    // One more than the highest number among the video names: 7 gives 8. "Audio 40" does not push
    // it to 41, and "B-roll" has no number to count.
    EXPECT_EQ(made.name, QStringLiteral("Video 8"));
    EXPECT_EQ(made.kind, TrackKind::video);
    EXPECT_TRUE(made.clips.isEmpty());
    // A name that is passed in is used as it stands.
    EXPECT_EQ(CollageEngine::newVideoTrack(p, QStringLiteral("Mine")).name, QStringLiteral("Mine"));
    // With no numbered video name left, counting starts at 1.
    p.tracks[0].name = p.tracks[2].name = QStringLiteral("Cam");
    EXPECT_EQ(CollageEngine::newVideoTrack(p).name, QStringLiteral("Video 1"));
}

TEST(CollageStacking, ClipsGoAboveTheAnchorOnFreeOrNewTracks)
{
    // Only one video track above nothing: every clip needs a new numbered track.
    Project p;
    // Keeps one video and one audio track, so there is no track above the anchor's to move clips
    // to.
    p.tracks = {p.tracks[0], p.tracks[3]};
    p.tracks[0].name = QStringLiteral("Video 7");
    p.tracks[0].clips = {makeClip("A", 1, 2), makeClip("B", 3, 4), makeClip("C", 8, 1)};
    Track one = CollageEngine::newVideoTrack(p, QStringLiteral("Video 1"));
    p.tracks.insert(1, one); // below the anchor's track: never used
    // Taken now, because stackOnTracks moves the clips and shifts the track indices.
    const QList<QUuid> ids {p.tracks[0].clips[0].id, p.tracks[0].clips[1].id, p.tracks[0].clips[2].id};
    EXPECT_EQ(CollageEngine::stackOnTracks(ids, p), ids);
    // Three tracks before and two inserted, for B and for C; A stays on its own.
    ASSERT_EQ(p.tracks.size(), 5);
    // Each new track goes directly above the one before it: the later one is higher.
    EXPECT_EQ(p.tracks[0].name, QStringLiteral("Video 9"));
    EXPECT_EQ(p.tracks[1].name, QStringLiteral("Video 8"));
    EXPECT_EQ(p.tracks[2].name, QStringLiteral("Video 7"));
    EXPECT_EQ(names(p, {p.tracks[2].clips[0].id}), QStringList({"A"}));
    EXPECT_EQ(p.tracks[2].clips.size(), 1);
    EXPECT_EQ(p.tracks[1].clips[0].name, QStringLiteral("B"));
    // B began at 3 s and C, below, at 8 s. Both now start with A at 1 s.
    EXPECT_EQ(p.tracks[1].clips[0].start, 1);
    EXPECT_EQ(p.tracks[0].clips[0].name, QStringLiteral("C"));
    EXPECT_EQ(p.tracks[0].clips[0].start, 1);
}

TEST(CollageStacking, FreeUnlockedVisibleTracksAreReused)
{
    Project p;
    p.tracks[2].clips = {makeClip("A", 0, 2), makeClip("B", 2, 2), makeClip("C", 4, 2)};
    // Covers 1 s to 2 s, which overlaps the range from 0 s to 2 s that B would take on this track.
    p.tracks[1].clips = {makeClip("busy", 1, 1)};
    p.tracks[0].locked = true;
    const QList<QUuid> ids {p.tracks[2].clips[0].id, p.tracks[2].clips[1].id, p.tracks[2].clips[2].id};
    CollageEngine::stackOnTracks(ids, p);
    // Video 2 is busy and Video 3 locked: two new tracks above the anchor's, in order.
    EXPECT_EQ(p.tracks.size(), 7);
    // The two insertions moved the anchor's track from index 2 to 4, and A is now alone on it.
    EXPECT_EQ(p.tracks[4].clips.size(), 1);
    // The highest existing number is 3, so B's track becomes Video 4 and C's, inserted above it,
    // Video 5.
    EXPECT_EQ(p.tracks[2].name, QStringLiteral("Video 5"));
    EXPECT_EQ(p.tracks[3].name, QStringLiteral("Video 4"));
    EXPECT_EQ(p.tracks[3].clips[0].name, QStringLiteral("B"));
    EXPECT_EQ(p.tracks[2].clips[0].name, QStringLiteral("C"));
}

// A run of five on the default project: the clips climb the free tracks and then new ones, and the
// video tracks read from the top down in their numbers' order.
TEST(CollageStacking, FiveClipsLeaveTheTracksInOrder)
{
    Project p;
    // Five clips of 3 s, back to back from 0 s to 15 s.
    for (int i = 0; i < 5; ++i)
        p.tracks[2].clips.append(makeClip(QString(QChar('A' + i)), 3 * i, 3));
    QList<QUuid> ids;
    // Collected in a loop of its own before the call, which takes clips off the track being read
    // here.
    for (const Clip& c : p.tracks[2].clips)
        ids.append(c.id);
    CollageEngine::stackOnTracks(ids, p);
    QStringList order;
    QStringList clipsUp;
    for (const Track& t : p.tracks)
        if (t.kind == TrackKind::video) {
            order << t.name;
            // The tracks are read from the top down, so prepending gives the clips from the bottom
            // up: A stays on Video 1, B and C take Video 2 and Video 3, and D and E get the new
            // ones.
            for (const Clip& c : t.clips)
                clipsUp.prepend(c.name);
        }
    EXPECT_EQ(order, QStringList({"Video 5", "Video 4", "Video 3", "Video 2", "Video 1"}));
    EXPECT_EQ(clipsUp, QStringList({"A", "B", "C", "D", "E"}));
}

TEST(CollageStacking, StillsTakeTheLongestLengthAndAStillAnchorGrowsIntoItsRoomOnly)
{
    MediaItem photo;
    photo.isImage = true;
    Project p;
    p.media = {photo};
    // "next" is not stacked: it stays 3 s after the anchor's start and limits its growth.
    p.tracks[2].clips = {makeClip("still", 0, 1, photo.id), makeClip("next", 3, 2), makeClip("movie", 5, 6),
        makeClip("photo", 12, 1, photo.id)};
    // Leaves out index 1, the clip "next".
    const QList<QUuid> ids {p.tracks[2].clips[0].id, p.tracks[2].clips[2].id, p.tracks[2].clips[3].id};
    CollageEngine::stackOnTracks(ids, p);
    auto find = [&p](const QUuid& id) {
        const auto at = CollageEngine::locate(p, id);
        return p.tracks[at->first].clips[at->second];
    };
    // The movie is the longest of the three stacked clips at 6 s and keeps its length. The photo,
    // 1 s long before, is stretched to match it.
    EXPECT_EQ(find(ids[1]).duration, 6);
    EXPECT_EQ(find(ids[2]).duration, 6);
    EXPECT_EQ(find(ids[2]).start, 0);
    // The still would grow to 6 s as well, but it stays on its own track, where "next" begins at 3
    // s.
    EXPECT_EQ(find(ids[0]).duration, 3);
}

TEST(CollageStacking, ALinkedSoundFollowsWhenItHasRoom)
{
    // Runs the same project twice, first with room for the sound and then with a clip in its way.
    for (const bool blocked : {false, true}) {
        Project p;
        const QUuid link = QUuid::createUuid();
        Clip b = makeClip("B", 4, 2);
        b.linkID = link;
        Clip sound = makeClip("B (sound)", 4, 2);
        sound.linkID = link;
        // B moves from 4 s to A's start at 1 s, so its sound wants the range from 1 s to 3 s on
        // the audio track. The clip "other" covers 0 s to 2 s and blocks that, and the sound then
        // stays at 4 s.
        p.tracks[2].clips = {makeClip("A", 1, 3), b};
        p.tracks[3].clips = {sound};
        if (blocked)
            p.tracks[3].clips.append(makeClip("other", 0, 2));
        CollageEngine::stackOnTracks({p.tracks[2].clips[0].id, b.id}, p);
        const auto at = CollageEngine::locate(p, sound.id);
        EXPECT_EQ(p.tracks[at->first].clips[at->second].start, blocked ? 4 : 1) << blocked;
    }
}

} // namespace

} // namespace tx::test
