/*
 * Checks that music is turned down where other clips talk, from picking the music track to the
 * volume line on its clips. duckMusic() refuses at once when the track or the voices don't fit;
 * otherwise it listens to the sound files on a worker pool and applies the result through the
 * scheduler. The tests make real sound files for the voices and call finish() to bring both stages
 * to an end. They also check what happens when nothing is heard, nothing overlaps, or the project
 * changes in the meantime.
 */
#include "tools/voice/duck_music.h"

#include "editor/dialog_fakes.h"
#include "support/editor_fixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tx {
namespace {

using test::makeClip;

class DuckMusic : public test::EditOps {
protected:
    void SetUp() override
    {
        hooks.dialogs = &dialogs;
        make();
    }

    // A sound file of `seconds` with a 1 kHz tone at 0.1 over the given stretches.
    QString talk(const QString& name, double seconds, const std::vector<std::pair<double, double>>& on)
    {
        // Each stretch wraps the expression so far as its "else" branch, ending in 0 for silence.
        // Stretches 2 to 4.5 and 8 to 10.5 become: tone between 8 and 10.5, else tone between 2
        // and 4.5, else 0. The commas are escaped because a bare comma would end the filter.
        QString expr = QStringLiteral("0");
        for (const auto& [a, b] : on)
            expr = QStringLiteral("if(between(t\\,%1\\,%2)\\,0.1*sin(2*PI*1000*t)\\,%3)")
                       .arg(a)
                       .arg(b)
                       .arg(expr);
        const QString path = files->filePath(name);
        // An ASSERT can't be used in a function that returns a value, so a failure here is
        // recorded and the test goes on.
        EXPECT_TRUE(test::makeMedia(
            path, {"-f", "lavfi", "-i", QStringLiteral("aevalsrc=%1:s=48000:d=%2").arg(expr).arg(seconds)}));
        return path;
    }

    static MediaItem item(const QString& path, double duration, bool audio = true)
    {
        MediaItem m;
        m.url = QUrl::fromLocalFile(path);
        m.name = QStringLiteral("talk");
        m.duration = duration;
        m.hasAudio = audio;
        return m;
    }

    void finish()
    {
        // The order matters: the workers must be done before the scheduler runs, or their result
        // might not be queued yet and would be missed.
        VoiceTools::pool().waitForDone();
        scheduler.runPending();
    }

    QString lastAlert() const { return dialogs.alerts.empty() ? QString() : dialogs.alerts.back().first; }

    test::FakeDialogs dialogs;
    std::unique_ptr<QTemporaryDir> files = test::makeTempDir();
};

TEST_F(DuckMusic, TheDefaultTrackHasTheLongestClipAndTheFirstWinsATie)
{
    Project p;
    EXPECT_FALSE(VoiceTools::defaultMusicTrackID(p));
    p.tracks[2].clips = {makeClip("video", 0, 100)};
    EXPECT_FALSE(VoiceTools::defaultMusicTrackID(p)); // video tracks never count
    // The longest single clip decides, not the sum: track 3 holds 80 s in all, but its 50 s clip
    // only ties with the one on track 4, and the earlier track wins.
    p.tracks[3].clips = {makeClip("a", 0, 30), makeClip("b", 40, 50)};
    p.tracks[4].clips = {makeClip("c", 0, 50)};
    EXPECT_EQ(VoiceTools::defaultMusicTrackID(p), p.tracks[3].id);
    // Half a second more on one clip is enough to beat track 3, whose total is still larger.
    p.tracks[4].clips[0].duration = 50.5;
    EXPECT_EQ(VoiceTools::defaultMusicTrackID(p), p.tracks[4].id);
}

TEST_F(DuckMusic, RefusalsSayWhyAndChangeNothing)
{
    Project p;
    const MediaItem song = item(QStringLiteral("/nowhere/song.wav"), 60);
    p.media = {song};
    (void)VoiceTools::duckMusic(*model, QUuid::createUuid(), {});
    EXPECT_EQ(lastAlert(), QStringLiteral("Pick the music track"));
    load(p);
    (void)VoiceTools::duckMusic(*model, p.tracks[4].id, {}); // no clips
    EXPECT_EQ(lastAlert(), QStringLiteral("Pick the music track"));

    p.tracks[4].clips = {makeClip("song", 0, 60, song.id)};
    p.tracks[4].locked = true;
    load(p);
    // A locked track is reported twice, in the returned result and in an alert that names the
    // track to unlock.
    const EditResult locked = VoiceTools::duckMusic(*model, p.tracks[4].id, {});
    EXPECT_TRUE(locked.refusedEdit());
    EXPECT_EQ(locked.status, QStringLiteral("The music track is locked"));
    EXPECT_EQ(dialogs.alerts.back(),
        (std::pair<QString, QString> {QStringLiteral("The music track is locked"),
            QStringLiteral("Unlock Audio 2 (the padlock on the track) and try again.")}));

    // Muted tracks, muted clips, titles, stills, silent media and offline media are no voices.
    p.tracks[4].locked = false;
    MediaItem still = item(QStringLiteral("/nowhere/still.png"), 5);
    still.isImage = true;
    const MediaItem mute = item(QStringLiteral("/nowhere/v.mov"), 5, false);
    p.media += {still, mute};
    Clip title = makeClip("title", 0, 5);
    title.kind = Clip::ClipKind::title;
    Clip mutedClip = makeClip("muted", 0, 5, song.id);
    mutedClip.muted = true;
    // Each of these clips is ruled out for a reason of its own, so if one check is lost the tool
    // starts listening instead of showing the alert.
    p.tracks[0].clips = {title, makeClip("still", 5, 5, still.id)};
    p.tracks[1].clips = {makeClip("silent", 0, 5, mute.id), mutedClip};
    p.tracks[3].clips = {makeClip("on muted track", 0, 5, song.id)};
    p.tracks[3].muted = true;
    load(p);
    (void)VoiceTools::duckMusic(*model, p.tracks[4].id, {});
    EXPECT_EQ(dialogs.alerts.back().first, QStringLiteral("No voices to duck under"));
    EXPECT_EQ(steps(), 0u);
}

TEST_F(DuckMusic, TalkingOnAVideoClipDucksTheSongInOneStep)
{
    // The two stretches last 2.5 s each, which gives the "2 stretches" and "5 s" in the status
    // below.
    const QString voice = talk(QStringLiteral("voice.wav"), 12, {{2, 4.5}, {8, 10.5}});
    Project p;
    MediaItem v = item(voice, 12);
    v.hasVideo = true;
    // The song's file doesn't exist, and ducking still works: only the voices are listened to.
    const MediaItem song = item(QStringLiteral("/nowhere/song.wav"), 60);
    p.media = {v, song};
    p.tracks[2].clips = {makeClip("interview", 0, 12, v.id)};
    Clip music = makeClip("song", 0, 30, song.id);
    music.muted = true; // a muted music clip is ducked all the same
    p.tracks[4].clips = {music};
    load(p);
    const Project before = project();

    (void)VoiceTools::duckMusic(*model, p.tracks[4].id, {});
    EXPECT_EQ(model->status(), QStringLiteral("Listening for voices in 1 clip\u2026"));
    finish();
    EXPECT_EQ(model->status(),
        QStringLiteral(
            "Ducked the music -12 dB under 2 stretches of talking (5 s). Undo to put it back; see the "
            "volume line on the music clip."));
    const Keyframed& line = clips(4)[0].volume;
    // -12 dB is a gain of 10^(-12/20), about 0.25119. The narrow tolerance pins the stored value
    // to four decimals, 0.2512.
    EXPECT_NEAR(line.at(3), 0.2512, 1e-9);
    EXPECT_NEAR(line.at(9), 0.2512, 1e-9);
    // 6.5 s lies between the stretches ending at 4.5 and starting at 8, so the music has to be
    // back at full volume there, as it is after the last one.
    EXPECT_EQ(line.at(6.5), 1.0);
    EXPECT_EQ(line.at(20), 1.0);
    expectOneUndoStepBackTo(before);
}

TEST_F(DuckMusic, SilenceAndFarTalkingLeaveTheMusicAlone)
{
    // With no stretches the expression stays 0, a file of pure silence.
    const QString quiet = talk(QStringLiteral("quiet.wav"), 3, {});
    const QString voice = talk(QStringLiteral("voice.wav"), 6, {{1, 3}});
    Project p;
    const MediaItem q = item(quiet, 3);
    const MediaItem v = item(voice, 6);
    const MediaItem song = item(QStringLiteral("/nowhere/song.wav"), 60);
    p.media = {q, v, song};
    p.tracks[3].clips = {makeClip("quiet", 0, 3, q.id)};
    p.tracks[4].clips = {makeClip("song", 0, 10, song.id)};
    load(p);
    (void)VoiceTools::duckMusic(*model, p.tracks[4].id, {});
    EXPECT_EQ(model->status(), QStringLiteral("Listening for voices in 1 clip\u2026"));
    finish();
    EXPECT_EQ(dialogs.alerts.back(),
        (std::pair<QString, QString> {QStringLiteral("No talking found"),
            QStringLiteral(
                "The other clips seem to be silent (quieter than -40 dB), so the music was left alone.")}));
    // The "Listening" line must not stay behind once the alert has given the outcome.
    EXPECT_EQ(model->status(), QString());

    // The talking lies long after the song ends.
    p.tracks[3].clips = {makeClip("voice", 100, 6, v.id)};
    // Placed at 100 s, the voice talks from 101 to 103, while the song ends at 10. Talking was
    // found, so this is told in the status line and not in an alert.
    load(p);
    (void)VoiceTools::duckMusic(*model, p.tracks[4].id, {});
    finish();
    EXPECT_EQ(
        model->status(), QStringLiteral("The voices don't overlap the music, so nothing needed ducking."));
    EXPECT_EQ(steps(), 0u);

    // The music track deleted while listening: nothing at all.
    p.tracks[3].clips = {makeClip("voice", 0, 6, v.id)};
    // This time the talking, from 1 to 3 s, does lie under the song, so only the missing track can
    // keep the ducking from happening.
    load(p);
    (void)VoiceTools::duckMusic(*model, p.tracks[4].id, {});
    (void)model->edit(QStringLiteral("Delete"), wholeDocument(), [](Project& p) { p.tracks.removeLast(); });
    finish();
    EXPECT_EQ(model->status(), QStringLiteral("Listening for voices in 1 clip\u2026"));
    // The one step is the deletion itself; the late result adds none and leaves the status as it
    // was.
    EXPECT_EQ(steps(), 1u);
}

} // namespace
} // namespace tx
