// What a press on a sound clip takes and where a clip dragged onto the row below the last track
// lands, in the composed program, offscreen. A sound clip's volume line is taken at its dot only
// for an up-and-down drag within the clip's lane: a press on the dot in the middle of the clip that
// sets off sideways, or is dragged on into another track's lane, moves the clip and leaves its level
// as it was. (Before, the middle of a sound clip dragged down to the next track set its level to 0.)
// A clip dragged onto "Drop a clip here to put it on a new track" goes on a new track of its kind,
// and the track above that row keeps its clips. (Before, it landed on the last track, cutting what
// lay there.)
#include "app_driver.h"

#include "ui/timeline/volume_line.h"

namespace tx::test {

namespace {

class AppLaneGrabs : public AppDriver {
protected:
    // The clip with this id wherever it lies now, and the index of its track; none when it is gone.
    std::optional<std::pair<int, Clip>> toneClip(const QUuid& id) const
    {
        const QList<Track>& tracks = model().project().tracks;
        for (int i = 0; i < tracks.size(); ++i)
            for (const Clip& c : tracks[i].clips)
                if (c.id == id)
                    return std::pair {i, c};
        return std::nullopt;
    }
    // The base dot of the clip's volume line (the middle of a clip without points), in the lanes
    // view's coordinates.
    QPointF baseDot(int track, const Clip& clip) const
    {
        const TimelineRow r = row(track);
        return {xAt(clip.start + clip.duration / 2), r.y + r.height / 2};
    }
    // Another audio track than `track`, the nearest below it, else the nearest above; -1 when there
    // is none.
    int otherAudio(int track) const
    {
        const QList<Track>& tracks = model().project().tracks;
        for (int i = track + 1; i < tracks.size(); ++i)
            if (tracks[i].kind == TrackKind::audio)
                return i;
        for (int i = track - 1; i >= 0; --i)
            if (tracks[i].kind == TrackKind::audio)
                return i;
        return -1;
    }
};

TEST_F(AppLaneGrabs, APressOnTheVolumeDotMovesTheClipUnlessTheDragGoesUpOrDownInItsLane)
{
    int audio = -1;
    ASSERT_NO_FATAL_FAILURE(startWithTone(audio));
    const Clip placed = clips(audio).first();
    const QUuid id = placed.id;
    if (otherAudio(audio) < 0) {
        (void)model().addTrack(TrackKind::audio);
        // The lanes take the new row.
        const double rows
            = TimelineRows::totalHeight(TimelineRows::compute(model().project(), model().viewport()));
        ASSERT_TRUE(waitUntil([&] { return lanes()->minimumHeight() >= int(rows); }, 5000));
    }
    audio = toneClip(id)->first;
    const int below = otherAudio(audio);
    ASSERT_GE(below, 0);
    const double pps = model().viewport().pps();
    const double blockHeight = row(audio).height - 6;

    // Straight from the dot into the middle of the other audio track: a move, level kept.
    QPointF dot = baseDot(audio, placed);
    drag(lanes(), dot, QPointF(dot.x(), row(below).y + row(below).height / 2));
    std::optional<std::pair<int, Clip>> now = toneClip(id);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->first, below) << "the clip stayed on its track";
    EXPECT_DOUBLE_EQ(now->second.volume.value, 1) << "the drag set the clip's level";
    EXPECT_TRUE(now->second.volume.keys.isEmpty());

    // Sideways from the dot by a second's points: a move of a second, level kept.
    dot = baseDot(now->first, now->second);
    const double before = now->second.start;
    drag(lanes(), dot, dot + QPointF(pps, 3));
    now = toneClip(id);
    ASSERT_TRUE(now);
    EXPECT_NEAR(now->second.start, before + 1, 1e-6);
    EXPECT_DOUBLE_EQ(now->second.volume.value, 1);

    // Up by a quarter of the block within the lane: the level, 1.5, and the clip stays.
    dot = baseDot(now->first, now->second);
    const Clip still = now->second;
    drag(lanes(), dot, dot - QPointF(0, blockHeight / 4));
    now = toneClip(id);
    ASSERT_TRUE(now);
    EXPECT_NEAR(now->second.volume.value, 1.5, 1e-9);
    EXPECT_DOUBLE_EQ(now->second.start, still.start);
    EXPECT_EQ(now->first, below);

    // Down past the block's bottom within the lane: 0, as the volume line promises.
    dot = baseDot(now->first, now->second);
    dot.setY(row(below).y + 3 + VolumeLine::y(1.5, blockHeight));
    drag(lanes(), dot, QPointF(dot.x(), row(below).bottom() + 2));
    now = toneClip(id);
    ASSERT_TRUE(now);
    EXPECT_DOUBLE_EQ(now->second.volume.value, 0);
    EXPECT_EQ(now->first, below);
}

TEST_F(AppLaneGrabs, AClipDraggedOntoTheNewTrackRowGoesOnANewTrackOfItsKind)
{
    int audio = -1;
    ASSERT_NO_FATAL_FAILURE(startWithTone(audio));
    // The tone on an audio track above the last one, which holds a sound of its own under the
    // tone's time: the track above the row.
    const int last = int(model().project().tracks.size()) - 1;
    ASSERT_EQ(model().project().tracks[last].kind, TrackKind::audio);
    if (audio == last) {
        audio = otherAudio(last);
        ASSERT_GE(audio, 0);
        ASSERT_TRUE(model().move(clips(last).first().id, clips(last).first().start, audio).changed);
    }
    const Clip tone = clips(audio).first();
    Clip other = tone;
    other.id = QUuid::createUuid();
    other.name = QStringLiteral("other");
    ASSERT_TRUE(model()
                    .edit(QStringLiteral("Add a sound"), wholeDocument(),
                        [&](Project& p) { p.tracks[last].clips.append(other); })
                    .changed);
    const QList<Clip> lastBefore = clips(last);
    const int tracksBefore = int(model().project().tracks.size());

    // Grabbed away from the volume dot (a quarter in), dropped on the row below the last track.
    const QPointF from(xAt(tone.start + tone.duration / 4), row(audio).y + row(audio).height / 2);
    drag(lanes(), from, onNewTrackRow(tone.start + tone.duration / 4));
    ASSERT_EQ(int(model().project().tracks.size()), tracksBefore + 1) << "no new track";
    const std::optional<std::pair<int, Clip>> now = toneClip(tone.id);
    ASSERT_TRUE(now);
    const Track& home = model().project().tracks[now->first];
    EXPECT_EQ(home.kind, TrackKind::audio);
    EXPECT_EQ(home.clips.size(), 1) << "the tone is not alone on a new track";
    EXPECT_NEAR(now->second.start, tone.start, 1e-9);
    EXPECT_EQ(now->second.duration, tone.duration);
    // The track that was last keeps its sound whole.
    const std::optional<std::pair<int, Clip>> kept = toneClip(other.id);
    ASSERT_TRUE(kept) << "the sound on the track above the row is gone";
    EXPECT_DOUBLE_EQ(kept->second.start, other.start);
    EXPECT_DOUBLE_EQ(kept->second.duration, other.duration);
    EXPECT_EQ(clips(kept->first).size(), lastBefore.size());
}

TEST_F(AppLaneGrabs, APictureDraggedOntoTheNewTrackRowGoesOnANewVideoTrackUnderTheOthers)
{
    const Clip block = solidClip(QStringLiteral("Block"), RGBA {1, 0, 0, 1}, 0, 3);
    ASSERT_NO_FATAL_FAILURE(start());
    const int video = videoTrack();
    ASSERT_TRUE(model()
                    .edit(QStringLiteral("Add a block"), wholeDocument(),
                        [&](Project& p) { p.tracks[video].clips.append(block); })
                    .changed);
    const int videosBefore = int(std::count_if(model().project().tracks.cbegin(),
        model().project().tracks.cend(), [](const Track& t) { return t.kind == TrackKind::video; }));

    drag(lanes(), pointAt(video, 1.5), onNewTrackRow(1.5));
    const QList<Track>& tracks = model().project().tracks;
    int videos = 0, lastVideo = -1, holder = -1;
    for (int i = 0; i < tracks.size(); ++i) {
        if (tracks[i].kind == TrackKind::video) {
            ++videos;
            lastVideo = i;
        }
        for (const Clip& c : tracks[i].clips)
            if (c.id == block.id)
                holder = i;
    }
    EXPECT_EQ(videos, videosBefore + 1) << "no new video track";
    EXPECT_EQ(holder, lastVideo) << "the picture is not on the new video track under the others";
    EXPECT_TRUE(model().project().tracks[video].clips.isEmpty() || holder != video);
}

} // namespace

} // namespace tx::test
