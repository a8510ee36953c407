/*
 * Checks how typed text becomes a recorded voice clip, using a fake synth and a scheduler that the
 * tests step by hand. A request is queued by addSpeech(), reaches the synth on the first scheduler
 * run, gets its sound from the test, and lands in the project on the next run. The tests cover the
 * media item, the choice of track, the naming, the single undo step and what is left after a
 * failure.
 */
#include "tools/voice/add_speech.h"

#include "editor/dialog_fakes.h"
#include "fake_synth.h"
#include "support/editor_fixture.h"
#include "tools/voice/speech_maker.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tx {
namespace {

using test::makeClip;

class AddSpeech : public test::EditOps {
protected:
    void SetUp() override
    {
        hooks.dialogs = &dialogs;
        // Notes which media had a waveform requested, so a test can tell that it happened once and
        // for the right item.
        hooks.generateWave = [this](EditorModel&, const MediaItem& m) { waves.append(m.id); };
        make();
        // The services point at members of the fixture, which therefore has to outlive any job.
        services.synth = &synth;
        services.clock = &clock;
        services.folder = [this] { return files->path(); };
    }

    // Records with 3.2 s of sound and lets the result land.
    void record(const QString& text, std::int64_t frames = 70560)
    {
        // Jobs pile up over a test, so the check is for one more than before and the newest is the
        // one to feed.
        const std::size_t before = synth.jobs.size();
        (void)VoiceTools::addSpeech(*model, services, text, QStringLiteral("v1"), 0.5, 1.0);
        scheduler.runPending();
        ASSERT_EQ(synth.jobs.size(), before + 1);
        // 70560 frames make 3.2 s at 22050 frames a second. The empty buffer after it marks the
        // end of the recording; the result then waits for the second scheduler run.
        synth.jobs.back().buffer(test::FakeSynth::frames(frames));
        synth.jobs.back().buffer({});
        scheduler.runPending();
    }

    test::FakeDialogs dialogs;
    test::FakeSynth synth;
    SpeechServices services;
    QList<QUuid> waves;
    std::unique_ptr<QTemporaryDir> files = test::makeTempDir();
};

TEST_F(AddSpeech, BlankTextStartsNothing)
{
    (void)VoiceTools::addSpeech(*model, services, QStringLiteral(" \n\t "), {}, 0.5, 1);
    EXPECT_EQ(model->status(), QStringLiteral("Type something for the voice to say."));
    EXPECT_TRUE(synth.jobs.empty());
    EXPECT_TRUE(QDir(files->path()).isEmpty());
}

TEST_F(AddSpeech, TheRecordingBecomesMediaAndAClipAtThePlayheadInOneStep)
{
    Project p;
    // With no audio track left, the tool has to make one, and undo has to take it away again.
    p.tracks.removeIf([](const Track& t) { return t.kind == TrackKind::audio; });
    p.tracks[2].clips = {makeClip(QStringLiteral("Picture"), 0, 12)}; // the playhead can stand at 4 s and 9 s
    load(p);
    const Project before = project();
    model->setPlayhead(4);
    (void)VoiceTools::addSpeech(
        *model, services, QStringLiteral("  Hello there  "), QStringLiteral("v1"), 0.6, 1.5);
    EXPECT_EQ(model->status(), QStringLiteral("Recording the voice\u2026"));
    model->setPlayhead(9); // the clip keeps the playhead of the request
    scheduler.runPending();
    ASSERT_EQ(synth.jobs.size(), 1u);
    EXPECT_EQ(synth.jobs[0].utterance.text, QStringLiteral("Hello there"));
    EXPECT_EQ(synth.jobs[0].utterance.voiceID, QStringLiteral("v1"));
    // The rate passes through a float, and double(0.6f) is not quite 0.6, so a plain 0.6 would
    // fail here.
    EXPECT_EQ(synth.jobs[0].utterance.rate, double(0.6f));
    synth.jobs[0].buffer(test::FakeSynth::frames(70560));
    synth.jobs[0].buffer({});
    scheduler.runPending();

    EXPECT_EQ(
        model->status(), QStringLiteral("Added 3.2 seconds of voice on Voice. It's also in the Media bin."));
    ASSERT_EQ(project().media.size(), 1);
    const MediaItem& m = project().media[0];
    EXPECT_EQ(m.name, QStringLiteral("Voice: Hello there"));
    EXPECT_EQ(m.duration, 3.2);
    EXPECT_TRUE(m.hasAudio);
    EXPECT_FALSE(m.hasVideo);
    EXPECT_TRUE(QFileInfo::exists(m.url.toLocalFile()));
    const Track& voice = project().tracks.back();
    EXPECT_EQ(voice.name, QStringLiteral("Voice"));
    EXPECT_EQ(voice.kind, TrackKind::audio);
    ASSERT_EQ(voice.clips.size(), 1);
    EXPECT_EQ(voice.clips[0].start, 4.0);
    EXPECT_EQ(voice.clips[0].duration, 3.2);
    EXPECT_EQ(voice.clips[0].name, m.name);
    EXPECT_EQ(voice.clips[0].mediaID, m.id);
    EXPECT_EQ(model->selection().clipID(), voice.clips[0].id);
    EXPECT_EQ(waves, QList<QUuid> {m.id});
    // Media item, new track and clip have to go back together; separate steps would leave an
    // orphan after one undo.
    expectOneUndoStepBackTo(before);
}

TEST_F(AddSpeech, TheFirstFreeUnlockedAudioTrackTakesTheClip)
{
    // Default tracks: 3 "Audio 1", 4 "Audio 2".
    Project p;
    // The recording would run from 2 to 5.2 s. It may touch the clip that ends at exactly 2, and
    // it is clear of the one at 10.
    p.tracks[3].clips = {makeClip("ends at playhead", 0, 2), makeClip("later", 10, 2)};
    p.tracks[2].clips = {};
    load(p);
    model->setPlayhead(2);
    record(QStringLiteral("Hi"));
    EXPECT_EQ(model->status(),
        QStringLiteral("Added 3.2 seconds of voice on Audio 1. It's also in the Media bin."));
    EXPECT_EQ(clips(3).size(), 3);
    EXPECT_EQ(clips(3)[1].start, 2.0); // in start order

    // Overlapping by more than 1 ms, or locked: the next one, else a new "Voice" track.
    model->setPlayhead(10 - 3.2 + 0.002);
    // Starting at 6.802 s, the clip would end at 10.002, 2 ms into "later", so Audio 1 is passed
    // over.
    record(QStringLiteral("Hi"));
    EXPECT_TRUE(model->status().endsWith(QStringLiteral("on Audio 2. It's also in the Media bin.")));
    (void)model->edit(QStringLiteral("Lock"), wholeDocument(), [](Project& p) { p.tracks[4].locked = true; });
    // At 0.5 s Audio 1 is taken by the clip from 0 to 2 and Audio 2 is locked, which leaves no
    // track to use.
    model->setPlayhead(0.5);
    const qsizetype count = project().tracks.size();
    record(QStringLiteral("Hi"));
    EXPECT_EQ(project().tracks.size(), count + 1);
    EXPECT_EQ(project().tracks.back().name, QStringLiteral("Voice"));
}

TEST_F(AddSpeech, NamesCutAt32CharactersAndFailuresAlert)
{
    // Exactly 32 characters stay whole; the 33rd is replaced by an ellipsis.
    EXPECT_EQ(VoiceTools::speechName(QString(32, QLatin1Char('x'))),
        QStringLiteral("Voice: ") + QString(32, QLatin1Char('x')));
    EXPECT_EQ(VoiceTools::speechName(QString(33, QLatin1Char('x'))),
        QStringLiteral("Voice: ") + QString(32, QLatin1Char('x')) + QStringLiteral("\u2026"));
    // A letter with a combining accent counts once.
    const QString accented = QString(31, QLatin1Char('x')) + QStringLiteral("e\u0301");
    // This string has 33 code units but 32 visible characters, so cutting by its size would split
    // the accent from its letter.
    EXPECT_EQ(VoiceTools::speechName(accented), QStringLiteral("Voice: ") + accented);

    load(Project {});
    (void)VoiceTools::addSpeech(*model, services, QStringLiteral("..."), {}, 0.5, 1);
    scheduler.runPending();
    // The end marker comes with no sound before it, which counts as a failure and not as an empty
    // recording.
    synth.jobs.back().buffer({});
    scheduler.runPending();
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0],
        (std::pair<QString, QString> {
            QStringLiteral("Couldn't make the voice"), SpeechMaker::silentFailure}));
    // A failure clears the "Recording" line, adds no undo step and leaves no file behind.
    EXPECT_EQ(model->status(), QString());
    EXPECT_EQ(steps(), 0u);
    EXPECT_TRUE(QDir(files->path()).isEmpty());
}

} // namespace
} // namespace tx
