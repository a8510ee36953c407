/*
 * Checks the ducking and speech sheets by sending keys and clicks to real widgets over a test
 * model, a fake synthesiser and fake dialogs. The fixture's factories build a fresh sheet on each
 * call, which is how stored settings are seen to be read again. Closing is only a callback that
 * counts, so a sheet stays usable after it has asked to close. Speech work is followed through the
 * synth's lists of spoken texts and recording jobs, the latter filled once the scheduler has run.
 */
#include "ui/voice/ducking_sheet.h"
#include "ui/voice/sheet_header.h"
#include "ui/voice/speech_sheet.h"

#include "editor/dialog_fakes.h"
#include "platform/sys/defaults.h"
#include "support/editor_fixture.h"
#include "tools/voice/fake_synth.h"
#include "tools/voice/speech_preview.h"
#include "ui/kit/slider_track.h"
#include "ui/kit/value_row.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace tx {
namespace {

using test::makeClip;

class VoiceSheets : public test::EditOps {
protected:
    void SetUp() override
    {
        // The dialogs are hooked in before make() builds the model, so alerts can land in the
        // fake's list from the start.
        hooks.dialogs = &dialogs;
        make();
        synth.list = {{"gmw/en-GB-x-rp", "Received", "en-GB", 1}, {"gmw/en-US", "American", "en-US", 1}};
        services.synth = &synth;
        services.clock = &clock;
        // A callable, asked when the folder is needed; it points into the temporary directory that
        // files keeps alive.
        services.folder = [this] { return files->path(); };
    }

    std::unique_ptr<DuckingSheet> ducking()
    {
        return std::make_unique<DuckingSheet>(
            *model, [this] { ++closes; }, look);
    }
    // Voice, speed and pitch come from defaults when the sheet is built, so a test changes
    // defaults first and then calls this again.
    std::unique_ptr<SpeechSheet> speech()
    {
        return std::make_unique<SpeechSheet>(
            *model, services, defaults, [this] { ++closes; }, look);
    }

    Look look = Look::studio();
    test::FakeDialogs dialogs;
    test::FakeSynth synth;
    SpeechServices services;
    Defaults defaults;
    std::unique_ptr<QTemporaryDir> files = test::makeTempDir();
    int closes = 0;
};

TEST_F(VoiceSheets, TheDuckingSheetShowsTheDefaultsAndProposesTheSongsTrack)
{
    Project p;
    p.tracks[3].name = QStringLiteral("Music");
    // One clip of length 60 here against three of length 1 on the next track: the proposal below
    // goes to this track, so the number of clips does not decide it.
    p.tracks[3].clips = {makeClip("song", 0, 60)};
    p.tracks[4].name = QStringLiteral("Effects");
    p.tracks[4].clips = {makeClip("a", 0, 1), makeClip("b", 2, 1), makeClip("c", 4, 1)};
    load(p);
    auto sheet = ducking();
    QStringList readouts;
    for (ValueRow* s : sheet->sliders())
        readouts << s->readoutText();
    // The readouts carry their own precision: two decimals for the two shorter times, one for the
    // third.
    EXPECT_EQ(readouts, (QStringList {"-12 dB", "0.30 s", "0.60 s", "0.8 s", "-40 dB"}));
    EXPECT_EQ(sheet->settings(), Ducker::Settings());
    ASSERT_EQ(sheet->trackBox()->count(), 2);
    EXPECT_EQ(sheet->trackBox()->itemText(0), QStringLiteral("Music (1 clip)"));
    EXPECT_EQ(sheet->trackBox()->itemText(1), QStringLiteral("Effects (3 clips)"));
    EXPECT_EQ(sheet->musicTrack(), p.tracks[3].id);
    EXPECT_TRUE(sheet->duckButton()->isEnabled());

    // Return runs the command (here it finds no voices) and closes.
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_EQ(closes, 1);
    ASSERT_FALSE(dialogs.alerts.empty());
    EXPECT_EQ(dialogs.alerts.back().first, QStringLiteral("No voices to duck under"));
}

TEST_F(VoiceSheets, WithoutAudioTracksTheDuckingSheetOnlyCloses)
{
    load(Project {});
    auto sheet = ducking();
    EXPECT_EQ(sheet->trackBox()->count(), 0);
    EXPECT_FALSE(sheet->musicTrack());
    EXPECT_FALSE(sheet->duckButton()->isEnabled());
    // Return does nothing while the button is disabled, so it cannot run the command without a
    // music track.
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_EQ(closes, 0);
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 2);
    EXPECT_TRUE(dialogs.alerts.empty());
}

TEST_F(VoiceSheets, TheSpeechSheetOpensWithTheStoredSettingsAndAValidVoice)
{
    auto sheet = speech();
    EXPECT_EQ(sheet->speed()->readoutText(), QStringLiteral("0.50"));
    EXPECT_EQ(sheet->pitch()->readoutText(), QStringLiteral("1.00\u00D7"));
    // A stored voice that is not installed gives way to the first of the sorted list.
    ASSERT_EQ(sheet->voiceBox()->count(), 2);
    EXPECT_EQ(sheet->voiceID(), sheet->voices().first().id);
    EXPECT_EQ(sheet->voiceBox()->currentData().toString(), sheet->voiceID());

    defaults.setNumber(SpeechSheet::rateKey, 0.6);
    defaults.setNumber(SpeechSheet::pitchKey, 1.5);
    defaults.setString(SpeechSheet::voiceKey, QStringLiteral("gmw/en-US"));
    // The new sheet is built before the assignment destroys the old one, and it reads the three
    // values just stored.
    sheet = speech();
    EXPECT_EQ(sheet->speed()->readoutText(), QStringLiteral("0.60"));
    EXPECT_EQ(sheet->pitch()->readoutText(), QStringLiteral("1.50\u00D7"));
    EXPECT_EQ(sheet->voiceID(), QStringLiteral("gmw/en-US"));
    EXPECT_EQ(sheet->voiceBox()->currentData().toString(), QStringLiteral("gmw/en-US"));
    // A speed typed below the range is held to it, and kept.
    SliderTrack* speed = sheet->speed()->slider();
    speed->openField();
    speed->field()->setText(QStringLiteral("0"));
    // Return commits the field: 0 is raised to the lower limit of 0.2, and it is the limited
    // number that is stored.
    QTest::keyClick(speed->field(), Qt::Key_Return);
    EXPECT_EQ(defaults.number(SpeechSheet::rateKey), 0.2);
    EXPECT_EQ(sheet->speed()->readoutText(), QStringLiteral("0.20"));

    // A stored number outside the range opens held to it.
    defaults.setNumber(SpeechSheet::pitchKey, 9);
    sheet = speech();
    EXPECT_EQ(sheet->pitch()->readoutText(), QStringLiteral("2.00\u00D7"));

    // No voices: nothing to pick and nothing to add.
    synth.list.clear();
    sheet = speech();
    sheet->textEdit()->setPlainText(QStringLiteral("Hello"));
    EXPECT_EQ(sheet->voiceID(), QString());
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    // Preview needs only text, while Add also needs a voice.
    EXPECT_TRUE(sheet->previewButton()->isEnabled());
}

TEST_F(VoiceSheets, BlankTextDisablesPreviewAndAdd)
{
    auto sheet = speech();
    EXPECT_FALSE(sheet->previewButton()->isEnabled());
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    sheet->textEdit()->setPlainText(QStringLiteral("  \n\t "));
    EXPECT_FALSE(sheet->previewButton()->isEnabled());
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    sheet->textEdit()->setPlainText(QStringLiteral(" Hi "));
    EXPECT_TRUE(sheet->previewButton()->isEnabled());
    EXPECT_TRUE(sheet->addButton()->isEnabled());
}

TEST_F(VoiceSheets, PreviewStopAndALateReportOfAnEarlierPreview)
{
    auto sheet = speech();
    sheet->textEdit()->setPlainText(QStringLiteral(" Hi there "));
    QTest::mouseClick(sheet->previewButton(), Qt::LeftButton);
    ASSERT_EQ(synth.spoken.size(), 1u);
    EXPECT_EQ(synth.spoken[0].text, QStringLiteral(" Hi there ")); // as typed
    EXPECT_EQ(sheet->previewButton()->text(), QStringLiteral("Stop"));
    QTest::mouseClick(sheet->previewButton(), Qt::LeftButton);
    EXPECT_FALSE(synth.isSpeaking());
    EXPECT_EQ(sheet->previewButton()->text(), QStringLiteral("Preview"));

    // A second preview cuts off the first; the first one's end report keeps "Stop".
    SpeechPreview& preview = sheet->preview();
    // Goes past the button straight to the preview, so "two" starts while "one" is still speaking.
    // An end report has to be matched to the current utterance; otherwise the one for "one" would
    // put the label back to "Preview" while "two" goes on.
    preview.speak(SpeechMaker::utterance("one", "", 0.5, 1));
    preview.speak(SpeechMaker::utterance("two", "", 0.5, 1));
    EXPECT_TRUE(preview.speaking());
    EXPECT_EQ(sheet->previewButton()->text(), QStringLiteral("Stop"));
    // The end of the utterance puts it back.
    synth.stop();
    EXPECT_EQ(sheet->previewButton()->text(), QStringLiteral("Preview"));

    // Escape stops the preview and closes.
    QTest::mouseClick(sheet->previewButton(), Qt::LeftButton);
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_FALSE(synth.isSpeaking());
    EXPECT_EQ(closes, 1);
}

TEST_F(VoiceSheets, ReturnAddsTheRecordingAndClosesAndHidingStopsThePreview)
{
    auto sheet = speech();
    // Shown first so that hide() is a real change from visible to hidden.
    sheet->show();
    sheet->textEdit()->setPlainText(QStringLiteral("Hello"));
    QTest::mouseClick(sheet->previewButton(), Qt::LeftButton);
    ASSERT_TRUE(synth.isSpeaking());
    sheet->hide();
    EXPECT_FALSE(synth.isSpeaking());

    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_EQ(closes, 1);
    // The status is set at once, while the recording job is looked for only after the scheduler
    // has run what is pending.
    EXPECT_EQ(model->status(), QStringLiteral("Recording the voice\u2026"));
    scheduler.runPending();
    ASSERT_EQ(synth.jobs.size(), 1u);
    EXPECT_EQ(synth.jobs[0].utterance.text, QStringLiteral("Hello"));
    EXPECT_EQ(synth.jobs[0].utterance.voiceID, sheet->voiceID());
}

// The header needs only its texts and a look, so this runs without the fixture and its model.
TEST(SheetParts, HeaderKeepsItsTexts)
{
    const Look look = Look::studio();
    SheetHeader header(
        QStringLiteral("text.bubble"), QStringLiteral("Title"), QStringLiteral("Long text"), look);
    EXPECT_EQ(header.title()->text(), QStringLiteral("Title"));
    EXPECT_TRUE(header.text()->wordWrap());
}

} // namespace
} // namespace tx
