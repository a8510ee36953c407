// Captions in the composed program, offscreen: a clip of synthetic speech (the espeak-ng program,
// resampled by ffmpeg) on the timeline, TOOLS › Auto Captions… and "Make Captions" in the sheet,
// caption clips on the "Captions" track, an exported frame that shows the caption over the
// background, and File › Export Captions as Subtitles writing an SRT with the same words.
#include "app_driver.h"
#include "tools/captions/caption_clips.h"
#include "tools/captions/caption_srt.h"
#include "ui/captions/captions_sheet.h"
#include "ui/captions/captions_voice_menu_items.h"
#include "ui/timeline/timeline_toolbar.h"
#include "ui/timeline/tools_menu.h"

#include <QComboBox>
#include <QPushButton>

namespace tx::test {
namespace {

class AppCaptions : public AppDriver {
protected:
    static void SetUpTestSuite()
    {
        sources = makeTempDir().release();
        const QString speech = sources->filePath(QStringLiteral("speech.wav"));
        ASSERT_EQ(runProgram(QStringLiteral("espeak-ng"),
                      {QStringLiteral("-w"), speech, QStringLiteral("hello world this is a test")}),
            0);
        // A dark blue picture for five seconds with the speech from 0.5 s, at 16 kHz like the
        // recogniser listens.
        ASSERT_TRUE(makeMedia(sources->filePath(QStringLiteral("talk.mp4")),
            {"-f", "lavfi", "-i", "color=c=0x102040:size=320x180:rate=25:duration=5", "-i", speech, "-af",
                "adelay=500:all=1,apad,aresample=48000", "-c:v", "libx264", "-preset", "ultrafast",
                "-pix_fmt", "yuv420p", "-c:a", "aac", "-t", "5"}));
    }
    static void TearDownTestSuite()
    {
        delete sources;
        sources = nullptr;
    }

    ToolsMenu* tools() const { return app->view().compact()->timeline()->toolbar()->findChild<ToolsMenu*>(); }
    const MenuItem* toolsItem(const QString& title) const
    {
        static QList<MenuItem> items;
        items = tools()->items();
        return findItem(items, title);
    }

    static inline QTemporaryDir* sources = nullptr;
};

TEST_F(AppCaptions, MakeCaptionsFromSpeechThenExportTheMovieAndTheSubtitles)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const int track = videoTrack();
    ASSERT_NO_FATAL_FAILURE(
        dropFiles(pointAt(track, 0), {QUrl::fromLocalFile(sources->filePath("talk.mp4"))}));
    ASSERT_TRUE(waitUntil([&] { return clips(track).size() == 1; }, importWait));

    // TOOLS › Auto Captions… opens the sheet.
    ASSERT_NE(tools(), nullptr);
    const MenuItem* open = toolsItem(CaptionsVoiceMenuItems::autoCaptions);
    ASSERT_NE(open, nullptr);
    open->action();
    TimelinePanel* panel = app->view().compact()->timeline();
    auto* sheet = qobject_cast<CaptionsSheet*>(panel->sheet());
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitUntil([&] { return sheet->languagesLoaded(); }, 10000));
    EXPECT_EQ(sheet->languageBox()->currentData().toString(), QStringLiteral("en-US"));
    EXPECT_EQ(sheet->scopeBox()->currentData().toString(), QStringLiteral("all"));
    ASSERT_TRUE(sheet->makeButton()->isEnabled());
    QTest::mouseClick(sheet->makeButton(), Qt::LeftButton);
    EXPECT_EQ(panel->sheet(), nullptr);

    // While the job runs the first entry stops it; afterwards the captions are on their track.
    EXPECT_NE(toolsItem(CaptionsVoiceMenuItems::stopCaptions), nullptr);
    ASSERT_TRUE(waitUntil([&] { return model().status().startsWith(QStringLiteral("Added ")); }, 60000))
        << model().status().toStdString();
    EXPECT_NE(toolsItem(CaptionsVoiceMenuItems::autoCaptions), nullptr);
    const QList<Clip> captions = Captions::allCaptions(model().project());
    ASSERT_FALSE(captions.isEmpty());
    QStringList words;
    for (const Clip& c : captions) {
        EXPECT_GE(c.start, -0.05);
        EXPECT_LE(c.end(), 5.0 + 1e-9);
        words += c.title->text.split(u' ', Qt::SkipEmptyParts);
    }
    EXPECT_GE(words.size(), 2) << words.join(u' ').toStdString();
    EXPECT_EQ(model().project().tracks.front().name, Captions::trackName);

    // An exported frame while the first caption is shown has its text, light on the dark ground,
    // in the lower part of the frame where the look puts it.
    const QString movie = out(QStringLiteral("captioned.mp4"));
    ASSERT_TRUE(exportMovie(movie));
    const double fps = 25;
    const int n = int((captions.front().start + captions.front().duration / 2) * fps);
    const QImage picture = frame(movie, n, QSize(320, 180));
    ASSERT_FALSE(picture.isNull());
    int bright = 0, brightTop = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 320; ++x) {
            const QRgb c = picture.pixel(x, y);
            if (qRed(c) > 180 && qGreen(c) > 180 && qBlue(c) > 180)
                ++(y > 90 ? bright : brightTop);
        }
    EXPECT_GT(bright, 40) << "no caption text drawn";
    EXPECT_EQ(brightTop, 0) << "the caption belongs in the lower half";

    // File › Export Captions as Subtitles (.srt)… writes the same words.
    const QString srt = out(QStringLiteral("talk.srt"));
    dialogs.saveReplies.push_back(QUrl::fromLocalFile(srt));
    ASSERT_NO_FATAL_FAILURE(choose({QStringLiteral("File"), CaptionsVoiceMenuItems::exportSubtitles}));
    QFile file(srt);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList written;
    for (const Captions::Line& line : Captions::parseSRT(QString::fromUtf8(file.readAll())))
        written += line.text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    EXPECT_EQ(written, words);
    EXPECT_TRUE(model().status().startsWith(QStringLiteral("Saved ")));

    // One undo takes the captions away again.
    model().undo();
    EXPECT_TRUE(Captions::allCaptions(model().project()).isEmpty());
}

TEST_F(AppCaptions, TheVoiceEntriesOpenTheirSheets)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const MenuItem* speech = toolsItem(QStringLiteral("Text to Speech\u2026"));
    ASSERT_NE(speech, nullptr);
    speech->action();
    EXPECT_NE(app->view().compact()->timeline()->sheet(), nullptr);
    EXPECT_FALSE(app->pending().isPending(QStringLiteral("TimelineSheets.captionsVoiceSheet")));
    const MenuItem* none = toolsItem(QStringLiteral("Captions"));
    ASSERT_NE(none, nullptr);
    ASSERT_FALSE(none->submenu.isEmpty());
    // With no captions the subtitle export says so.
    ASSERT_NO_FATAL_FAILURE(choose({QStringLiteral("File"), CaptionsVoiceMenuItems::exportSubtitles}));
    ASSERT_FALSE(dialogs.alerts.empty());
    EXPECT_EQ(dialogs.alerts.back().first, QStringLiteral("No captions to export"));
}

} // namespace
} // namespace tx::test
