// The voice tools in the composed program, offscreen: TOOLS › Text to Speech… opens the sheet, a
// typed sentence is added to the timeline as a recording made by eSpeak NG, and the exported
// movie's sound holds speech where the clip sits and silence before it; a song dropped on another
// audio track is ducked under the voice through TOOLS › Duck Music Under Voices…, and the exported
// song is 12 dB lower while the voice speaks. The Voice Changer submenu puts a preset on the
// recording.
#include "app_driver.h"

#include "tools/voice/voice_preset.h"
#include "ui/timeline/tools_menu.h"
#include "ui/voice/ducking_sheet.h"
#include "ui/voice/speech_sheet.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstring>

namespace tx::test {
namespace {

class AppVoice : public AppDriver {
protected:
    TimelinePanel* panel() const { return app->view().compact()->timeline(); }

    int trackWith(const QUuid& clipID) const
    {
        const QList<Track>& tracks = model().project().tracks;
        for (int i = 0; i < tracks.size(); ++i)
            for (const Clip& c : tracks[i].clips)
                if (c.id == clipID)
                    return i;
        return -1;
    }
};

TEST_F(AppVoice, ASpokenSentenceIsExportedWhereItSitsAndTheMusicDucksUnderIt)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // A silent picture under the whole piece: the playhead stands within the timeline, at 2 s.
    Project p = model().project();
    p.tracks[videoTrack()].clips = {solidClip(QStringLiteral("Backdrop"), RGBA {0, 0, 0, 1}, 0, 14)};
    (void)model().edit(QStringLiteral("Add clip"), wholeDocument(), [&](Project& q) { q = p; });
    model().setPlayhead(2.0);

    // TOOLS › Text to Speech…: type, then Add to Timeline.
    QAction* tts = toolsAction(QStringLiteral("Text to Speech\u2026"));
    ASSERT_NE(tts, nullptr);
    tts->trigger();
    auto* speech = qobject_cast<SpeechSheet*>(panel()->sheet());
    ASSERT_NE(speech, nullptr);
    ASSERT_FALSE(speech->voices().isEmpty()) << "no eSpeak NG voices";
    EXPECT_FALSE(speech->addButton()->isEnabled());
    QTest::keyClicks(speech->textEdit(),
        QStringLiteral("Welcome to the show. Today we talk about cutting video with a synthetic voice."));
    ASSERT_TRUE(speech->addButton()->isEnabled());
    QTest::mouseClick(speech->addButton(), Qt::LeftButton);
    EXPECT_EQ(panel()->sheet(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return model().status().startsWith(QStringLiteral("Added ")); }, importWait))
        << model().status().toStdString();

    const auto voiceID = model().selection().clipID();
    ASSERT_TRUE(voiceID);
    const Clip voice = *model().clip(*voiceID);
    const int voiceTrack = trackWith(voice.id);
    ASSERT_GE(voiceTrack, 0);
    EXPECT_EQ(model().project().tracks[voiceTrack].kind, TrackKind::audio);
    EXPECT_EQ(voice.start, 2.0);
    EXPECT_GT(voice.duration, 3.0);
    EXPECT_EQ(model().status(),
        QString::asprintf("Added %.1f seconds of voice on %s. It's also in the Media bin.", voice.duration,
            qUtf8Printable(model().project().tracks[voiceTrack].name)));
    const auto item = media(voice);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->name.startsWith(QStringLiteral("Voice: Welcome to the show.")));
    EXPECT_TRUE(QFileInfo::exists(item->url.toLocalFile()));

    // The exported sound: speech over the clip, silence before it.
    const QString spoken = out(QStringLiteral("spoken.mp4"));
    ASSERT_TRUE(exportMovie(spoken));
    const auto during = rmsDB(spoken, voice.start + 0.3, voice.end() - 0.5);
    const auto before = rmsDB(spoken, 0.2, voice.start - 0.2);
    ASSERT_TRUE(during && before);
    EXPECT_GT(*during, -40.0);
    EXPECT_LT(*before, -70.0);

    // A song on the other audio track, longer than the voice.
    const QString song = out(QStringLiteral("song.wav"));
    ASSERT_TRUE(makeMedia(song,
        {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=14,volume=0.3", "-c:a",
            "pcm_s16le"}));
    int musicTrack = -1;
    for (int i = 0; i < model().project().tracks.size(); ++i)
        if (i != voiceTrack && model().project().tracks[i].kind == TrackKind::audio)
            musicTrack = i;
    ASSERT_GE(musicTrack, 0);
    ASSERT_NO_FATAL_FAILURE(dropFiles(pointAt(musicTrack, 0), {QUrl::fromLocalFile(song)}));
    ASSERT_TRUE(waitUntil([&] { return clips(musicTrack).size() == 1; }, importWait));
    ASSERT_EQ(clips(musicTrack)[0].start, 0.0);

    // TOOLS › Duck Music Under Voices…: the song's track is proposed; Return runs it.
    QAction* duck = toolsAction(QStringLiteral("Duck Music Under Voices\u2026"));
    ASSERT_NE(duck, nullptr);
    duck->trigger();
    auto* ducking = qobject_cast<DuckingSheet*>(panel()->sheet());
    ASSERT_NE(ducking, nullptr);
    EXPECT_EQ(ducking->musicTrack(), model().project().tracks[musicTrack].id);
    EXPECT_EQ(ducking->trackBox()->currentText(), model().project().tracks[musicTrack].name + " (1 clip)");
    QTest::keyClick(ducking, Qt::Key_Return);
    EXPECT_EQ(panel()->sheet(), nullptr);
    ASSERT_TRUE(waitUntil(
        [&] { return model().status().startsWith(QStringLiteral("Ducked the music -12 dB under ")); },
        importWait))
        << model().status().toStdString();
    EXPECT_FALSE(clips(musicTrack)[0].volume.keys.isEmpty());

    // The song alone in the export (the voice track muted): 12 dB lower while the voice speaks.
    ASSERT_TRUE(
        model()
            .setTrackFlag(model().project().tracks[voiceTrack].id, EditorModel::TrackFlag::muted, true)
            .changed);
    const QString ducked = out(QStringLiteral("ducked.mp4"));
    ASSERT_TRUE(exportMovie(ducked));
    const auto under = rmsDB(ducked, voice.start + 0.6, voice.end() - 1.0);
    const auto open = rmsDB(ducked, voice.end() + 1.5, 13.5);
    const auto first = rmsDB(ducked, 0.2, voice.start - 0.5);
    ASSERT_TRUE(under && open && first);
    EXPECT_NEAR(*open - *under, 12.0, 0.5);
    EXPECT_NEAR(*first, *open, 0.3);

    // TOOLS › Voice Changer › Robot puts its effects on the selected recording.
    model().setSelection(Selection::clip(voice.id));
    QList<MenuItem> items = app->window().findChildren<ToolsMenu*>().first()->items();
    const MenuItem* robot = findItem(items, QStringLiteral("Robot"));
    ASSERT_NE(robot, nullptr);
    robot->action();
    EXPECT_EQ(model().clip(voice.id)->audioFX.value_or(QList<AudioFX>()).size(), 5);
    EXPECT_TRUE(model().status().startsWith(voice.name + QStringLiteral(" now has the Robot voice.")));
}

} // namespace
} // namespace tx::test
