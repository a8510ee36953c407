#include "media/media_placing.h"

#include "support/editor_fixture.h"

#include <gtest/gtest.h>

namespace tx {
namespace {

class Placing : public test::EditOps {
protected:
    static MediaItem movie(double duration) { return media(duration, false); }
    static MediaItem sound(double duration)
    {
        MediaItem m = media(duration, true);
        m.hasVideo = false;
        return m;
    }
    static Track track(TrackKind kind, const QString& name, bool locked = false)
    {
        Track t;
        t.id = QUuid::createUuid();
        t.kind = kind;
        t.name = name;
        t.locked = locked;
        return t;
    }
    // (track index, start) of every clip, in track order.
    std::vector<std::pair<int, double>> placed() const
    {
        std::vector<std::pair<int, double>> out;
        for (int i = 0; i < int(project().tracks.size()); ++i)
            for (const Clip& c : project().tracks[i].clips)
                out.push_back({i, c.start});
        return out;
    }
};

TEST_F(Placing, AnEmptyProjectGetsAVideoTrackWithTheClipAtZero)
{
    Project p;
    p.tracks.clear();
    load(p);
    append(*model, movie(4));
    ASSERT_EQ(project().tracks.size(), 1);
    EXPECT_EQ(project().tracks[0].kind, TrackKind::video);
    EXPECT_EQ(placed(), (std::vector<std::pair<int, double>> {{0, 0.0}}));
}

TEST_F(Placing, ItemsLineUpEndToEndOnTheLastUnlockedTrackOfTheirKind)
{
    Project p;
    p.tracks = {track(TrackKind::video, "V2"), track(TrackKind::video, "V1")};
    p.tracks[0].clips = {test::makeClip("long", 0, 30)};
    load(p);
    append(*model, movie(4));
    append(*model, movie(2));
    // The search runs from the last track: the empty one, not after the 30 s clip.
    EXPECT_EQ(placed(), (std::vector<std::pair<int, double>> {{0, 0.0}, {1, 0.0}, {1, 4.0}}));
}

TEST_F(Placing, ALockedOnlyVideoTrackGetsANewTrack)
{
    Project p;
    p.tracks = {track(TrackKind::video, "V1", true)};
    p.tracks[0].clips = {test::makeClip("kept", 0, 3)};
    load(p);
    append(*model, movie(4));
    ASSERT_EQ(project().tracks.size(), 2);
    const auto at = placed();
    ASSERT_EQ(at.size(), 2u);
    for (const auto& [index, start] : at)
        if (!project().tracks[index].locked) {
            EXPECT_EQ(project().tracks[index].kind, TrackKind::video);
            EXPECT_EQ(start, 0.0);
        }
}

TEST_F(Placing, ASoundGoesOnAnAudioTrack)
{
    Project p;
    p.tracks = {track(TrackKind::video, "V1"), track(TrackKind::audio, "A1", true)};
    load(p);
    append(*model, sound(3));
    ASSERT_EQ(project().tracks.size(), 3);
    const auto at = placed();
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(project().tracks[at[0].first].kind, TrackKind::audio);
    EXPECT_FALSE(project().tracks[at[0].first].locked);
    EXPECT_EQ(at[0].second, 0.0);
}

// An import of a few hundred files: one change, one undo step, the same places as one by one.
TEST_F(Placing, ManyItemsArePlacedInOneStep)
{
    Project p; // default tracks: 0..2 video ("Video 1" last), 3..4 audio ("Audio 2" last)
    QList<MediaItem> items;
    for (int i = 0; i < 240; ++i) {
        MediaItem m = media(2.5, i % 4 == 0, i % 4 == 3);
        m.id = QUuid::createUuid();
        m.name = QStringLiteral("file %1").arg(i);
        m.hasVideo = i % 4 != 2;
        m.hasAudio = m.hasAudio || i % 4 == 2;
        items.append(m);
    }
    p.media = items;
    load(p);
    const Project before = project();
    appendAll(*model, items);
    EXPECT_EQ(steps(), 1u);
    EXPECT_EQ(model->undoLabel(), QStringLiteral("Add clips"));

    const QList<Clip>& pictures = clips(2);
    QList<Clip> sounds; // the sound files; a movie's separated sound may share their track
    for (const Clip& c : clips(4))
        if (!c.linkID)
            sounds.append(c);
    ASSERT_EQ(pictures.size(), 180);
    ASSERT_EQ(sounds.size(), 60);
    for (int i = 0; i < pictures.size(); ++i)
        EXPECT_DOUBLE_EQ(pictures[i].start, i * 2.5) << i;
    for (int i = 0; i < sounds.size(); ++i)
        EXPECT_DOUBLE_EQ(sounds[i].start, i * 2.5) << i;
    // Each movie with sound has its sound on a linked clip of an audio track.
    int linked = 0;
    for (const Clip& c : pictures)
        if (c.linkID) {
            ++linked;
            EXPECT_TRUE(model->partner(c.id)) << c.name.toStdString();
        }
    EXPECT_EQ(linked, 60);
    EXPECT_EQ(model->selection(), Selection::clip(pictures.back().id));

    model->undo();
    EXPECT_EQ(project(), before);
}

} // namespace
} // namespace tx
