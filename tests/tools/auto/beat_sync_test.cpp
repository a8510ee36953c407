// Beat Sync on a click song: its markers and cuts fall on frame boundaries, and it cuts the pictures
// only, never the caption tracks' lines nor any sound.
#include "tools/auto/beat_analysis.h"
#include "tools/auto/beat_sync_fixture.h"
#include "tools/auto/signals.h"
#include "tools/auto/wav_file.h"

#include "editor/track_names.h"
#include "support/editor_fixture.h"

#include <gtest/gtest.h>

namespace tx::test {
namespace {

class BeatSync : public BeatSyncFixture {
protected:
    // At `fps`: a 12 s click song at 120 BPM on "Audio 1" starting `songStart` in (its beats fall
    // between frames), a 12.5 s picture on "Video 1", and above them the caption tracks, each with
    // lines across the song.
    void loadSong(std::int64_t fps, double songStart)
    {
        const QString path = dir->filePath(QStringLiteral("click.wav"));
        ASSERT_TRUE(writeMonoWav(path, clickTrack(120, 12, beatRate), int(beatRate)));
        MediaItem song;
        song.name = QStringLiteral("click");
        song.url = QUrl::fromLocalFile(path);
        song.duration = 12;
        song.hasVideo = false;
        song.hasAudio = true;

        Project p;
        p.settings.fps = fps;
        p.media = {song};
        p.tracks[2].clips = {makeClip(QStringLiteral("Picture"), 0, 12.5)};
        p.tracks[3].clips = {makeClip(QStringLiteral("Song"), songStart, 12, song.id)};
        for (const QString& name : {captionsTrackName, captionsHighlightTrackName}) {
            Track captions;
            captions.kind = TrackKind::video;
            captions.name = name;
            for (int i = 0; i < 4; ++i) {
                Clip line = makeClip(QStringLiteral("Line %1").arg(i), 0.1 + 3 * i, 2.9);
                line.kind = Clip::ClipKind::title;
                line.title = TitleSettings {};
                line.title->text = line.name;
                captions.clips.append(line);
            }
            p.tracks.prepend(captions);
        }
        load(p);
    }

    int trackNamed(const QString& name) const
    {
        for (int i = 0; i < project().tracks.size(); ++i)
            if (project().tracks[i].name == name)
                return i;
        return -1;
    }
};

TEST_F(BeatSync, MarkersAndCutsLandOnFramesAndSpareCaptionsAndSound)
{
    struct Case {
        std::int64_t fps;
        double songStart;
    };
    for (const Case& c : {Case {30, 0.013}, Case {25, 0.2071}, Case {24, 1.0 / 7}, Case {60, 0.0042}}) {
        SCOPED_TRACE(std::to_string(c.fps) + " fps");
        ASSERT_NO_FATAL_FAILURE(loadSong(c.fps, c.songStart));
        const Project before = project();
        ASSERT_NO_FATAL_FAILURE(runBeatSync());

        // Every beat of the song inside it (the first click at 0.25 s, then every 0.5 s) gets a
        // marker on the frame boundary nearest to it.
        const QList<Marker> markers = model->markers();
        ASSERT_GE(markers.size(), 20);
        for (int i = 0; i < markers.size(); ++i) {
            const double beat = c.songStart + clickOffset + 0.5 * i;
            EXPECT_TRUE(onFrameGrid(markers[i].t, c.fps)) << markers[i].t;
            EXPECT_NEAR(markers[i].t, beat, 0.5 / double(c.fps) + 0.015) << i;
        }

        // The picture is cut at each of them, every piece starting and ending on a frame boundary.
        const QList<Clip>& pieces = project().tracks[trackNamed(QStringLiteral("Video 1"))].clips;
        EXPECT_EQ(pieces.size(), markers.size() + 1);
        for (const Clip& piece : pieces) {
            EXPECT_TRUE(onFrameGrid(piece.start, c.fps)) << piece.start;
            EXPECT_TRUE(piece.end() == 12.5 || onFrameGrid(piece.end(), c.fps)) << piece.end();
        }

        // The captions and the song are as they were.
        for (const QString& name : {captionsTrackName, captionsHighlightTrackName, QStringLiteral("Audio 1")})
            EXPECT_EQ(project().tracks[trackNamed(name)], before.tracks[trackNamed(name)])
                << name.toStdString();
        EXPECT_EQ(model->status(),
            QStringLiteral("120 BPM. %1 beat markers, %1 cuts in the video.").arg(markers.size()));
    }
}

} // namespace
} // namespace tx::test
