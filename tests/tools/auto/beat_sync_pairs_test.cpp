// Beat Sync over pictures with their sound linked: every picture piece keeps a sound piece of its
// own under it, no piece of a few frames is cut off a clip's start or end, and a picture whose sound
// lies on a locked track is left whole and named. A click song at 120 BPM whose beats fall on frame
// 8 + 15k at 30 fps drives them.
#include "tools/auto/beat_analysis.h"
#include "tools/auto/beat_sync_fixture.h"
#include "tools/auto/signals.h"
#include "tools/auto/wav_file.h"

#include "editor/frame_grid.h"
#include "support/editor_fixture.h"

#include <QHash>
#include <gtest/gtest.h>

namespace tx::test {
namespace {

// Where the song starts on the timeline: half a frame in, so its beats (clickOffset + 0.5 k after
// it) lie on the frame boundaries 8 + 15 k at 30 fps, whatever a few milliseconds the analysis
// errs by.
constexpr double kSongStart = 1.0 / 60;
constexpr std::int64_t kFps = 30;

class BeatSyncPairs : public BeatSyncFixture {
protected:
    // A click song of `seconds` on "Audio 2" from kSongStart.
    Project withSong(double seconds)
    {
        const QString path = dir->filePath(QStringLiteral("click-%1.wav").arg(seconds));
        EXPECT_TRUE(writeMonoWav(path, clickTrack(120, seconds, beatRate), int(beatRate)));
        MediaItem song;
        song.name = QStringLiteral("click");
        song.url = QUrl::fromLocalFile(path);
        song.duration = seconds;
        song.hasVideo = false;
        song.hasAudio = true;
        Project p;
        p.settings.fps = kFps;
        p.media = {song};
        p.tracks[4].clips = {makeClip(QStringLiteral("Song"), kSongStart, seconds, song.id)};
        return p;
    }

    // A picture on "Video 1" and its sound on `soundTrack`, linked; the sound starts `slide`
    // seconds after the picture (an L-cut's or J-cut's offset).
    static void addPair(
        Project& p, const QString& name, double start, double length, double slide = 0, int soundTrack = 3)
    {
        const QUuid link = QUuid::createUuid();
        Clip picture = makeClip(name, start, length);
        picture.linkID = link;
        picture.muted = true;
        Clip sound = makeClip(name + QStringLiteral(" (sound)"), start + slide, length);
        sound.linkID = link;
        p.tracks[2].clips.append(picture);
        p.tracks[soundTrack].clips.append(sound);
    }

    // The timeline time of beat k of the song, on its frame.
    static double beat(int k) { return FrameGrid::frameTime(8 + 15 * k, kFps); }

    // Every sound piece of a pair lies under the one picture piece it is linked to, and every
    // picture piece hears no sound but its own: a pair that lined up before lines up exactly, piece
    // by piece; a picture piece of a slid pair that no sound reaches is linked to none.
    void expectEveryPictureOverItsSound(const QSet<QString>& slid) const
    {
        QHash<QUuid, QList<Clip>> byLink;
        for (const Track& t : project().tracks)
            for (const Clip& c : t.clips)
                if (c.linkID)
                    byLink[*c.linkID].append(c);
        for (auto it = byLink.cbegin(); it != byLink.cend(); ++it) {
            const QList<Clip>& link = *it;
            ASSERT_LE(link.size(), 2) << link.front().name.toStdString() << " at " << link.front().start;
            if (link.size() == 1) {
                EXPECT_TRUE(slid.contains(link.front().name))
                    << link.front().name.toStdString() << " at " << link.front().start << " lost its partner";
                EXPECT_FALSE(link.front().name.endsWith(QStringLiteral("(sound)")))
                    << "a sound with no picture at " << link.front().start;
                continue;
            }
            const Clip& a = link[0];
            const Clip& b = link[1];
            EXPECT_TRUE(a.start < b.end() && a.end() > b.start)
                << a.name.toStdString() << " at " << a.start << " is linked to " << b.name.toStdString()
                << " at " << b.start;
            if (!slid.contains(a.name) && !slid.contains(b.name)) {
                EXPECT_NEAR(a.start, b.start, 1e-9) << a.name.toStdString();
                EXPECT_NEAR(a.end(), b.end(), 1e-9) << a.name.toStdString();
            }
        }
        for (const Track& t : project().tracks) {
            if (t.kind != TrackKind::audio)
                continue;
            for (const Clip& c : t.clips)
                EXPECT_TRUE(c.linkID || c.name == QStringLiteral("Song")) << c.name.toStdString();
        }
    }
};

// A three-minute song over six pairs end to end, one of them an L-cut whose sound runs 1.3 s
// late: hundreds of beats cut every picture and its sound, each piece keeping its own.
TEST_F(BeatSyncPairs, HundredsOfBeatsCutEveryPictureWithItsSound)
{
    Project p = withSong(180);
    Track more;
    more.kind = TrackKind::audio;
    more.name = QStringLiteral("Audio 3");
    p.tracks.append(more);
    for (int i = 0; i < 6; ++i)
        addPair(p, QStringLiteral("Shot %1").arg(i), 30.0 * i, 30, i == 3 ? 1.3 : 0, i == 3 ? 5 : 3);
    load(p);
    const Project before = project();
    ASSERT_NO_FATAL_FAILURE(runBeatSync());

    const QList<Marker> markers = model->markers();
    ASSERT_GE(markers.size(), 350);
    // Every picture is cut at every beat inside it; no piece is shorter than six frames.
    EXPECT_GE(clips(2).size(), 350);
    for (const Clip& piece : clips(2))
        EXPECT_GE(FrameGrid::framesIn(piece.start, piece.end(), kFps), 6) << piece.start;
    expectEveryPictureOverItsSound({QStringLiteral("Shot 3"), QStringLiteral("Shot 3 (sound)")});
    // The sound of the pairs that line up was cut as often as their pictures; the song not at all.
    EXPECT_EQ(clips(3).size(), std::count_if(clips(2).cbegin(), clips(2).cend(), [](const Clip& c) {
        return c.name != QStringLiteral("Shot 3");
    }));
    EXPECT_GT(clips(5).size(), 50);
    EXPECT_EQ(project().tracks[4], before.tracks[4]);
    EXPECT_EQ(model->status(),
        QStringLiteral("120 BPM. %1 beat markers, %2 cuts in the video.")
            .arg(markers.size())
            .arg(clips(2).size() - 6));
    // One step, and undo brings everything back.
    ASSERT_EQ(steps(), 1u);
    EXPECT_EQ(model->undoLabel(), QStringLiteral("Beat Sync"));
    model->undo();
    EXPECT_EQ(project().tracks, before.tracks);
}

// A beat fewer than six frames from a clip's start or end leaves the clip whole there; six frames
// or more from it is cut.
TEST_F(BeatSyncPairs, NoPieceOfAFewFramesAtAClipsEnds)
{
    struct Case {
        const char* what;
        int framesToFirstBeat; // from the picture's start to the first beat inside it
        int framesAfterLastBeat; // from the last beat inside it to its end
        double firstPiece; // the first piece's length in frames
        double lastPiece;
    };
    const Case cases[] = {
        {"two frames each side, the sliver of 0.0667 s", 2, 2, 17, 17},
        {"five frames each side", 5, 5, 20, 20},
        {"six frames each side", 6, 6, 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Project p = withSong(12);
        // Over beats 2..8: the picture starts before beat 2 and ends after beat 8.
        const double start = FrameGrid::frameTime(8 + 15 * 2 - c.framesToFirstBeat, kFps);
        const double end = FrameGrid::frameTime(8 + 15 * 8 + c.framesAfterLastBeat, kFps);
        addPair(p, QStringLiteral("Shot"), start, end - start);
        load(p);
        ASSERT_NO_FATAL_FAILURE(runBeatSync());
        const QList<Clip>& pieces = clips(2);
        ASSERT_GE(pieces.size(), 2);
        EXPECT_EQ(FrameGrid::framesIn(pieces.front().start, pieces.front().end(), kFps), c.firstPiece);
        EXPECT_EQ(FrameGrid::framesIn(pieces.back().start, pieces.back().end(), kFps), c.lastPiece);
        for (const Clip& piece : pieces)
            EXPECT_GE(FrameGrid::framesIn(piece.start, piece.end(), kFps), 6) << piece.start;
        expectEveryPictureOverItsSound({});
        EXPECT_EQ(pieces.front().start, start);
        EXPECT_NEAR(pieces.back().end(), end, 1e-9);
    }
}

// A picture whose sound lies on a locked track keeps its sound whole, so it is not cut either; the
// status line says so. A picture of its own beside it is cut as before.
TEST_F(BeatSyncPairs, APictureWhoseSoundIsLockedIsLeftWholeAndNamed)
{
    Project p = withSong(12);
    addPair(p, QStringLiteral("Held"), 0, 6);
    p.tracks[3].locked = true;
    p.tracks[2].clips.append(makeClip(QStringLiteral("Free"), 6, 6));
    load(p);
    const Clip held = clips(2).front();
    ASSERT_NO_FATAL_FAILURE(runBeatSync());

    int heldPieces = 0, freePieces = 0;
    for (const Clip& c : clips(2))
        (c.name == QStringLiteral("Held") ? heldPieces : freePieces) += 1;
    EXPECT_EQ(heldPieces, 1);
    EXPECT_GT(freePieces, 5);
    EXPECT_EQ(model->clip(held.id), held);
    EXPECT_TRUE(
        model->status().endsWith(QStringLiteral(" Left 1 clip whole, as its sound is on a locked track.")))
        << model->status().toStdString();
}

} // namespace
} // namespace tx::test
