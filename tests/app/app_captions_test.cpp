// Captions in the composed program, offscreen: a clip of synthetic speech (the espeak-ng program,
// resampled by ffmpeg) on the timeline, TOOLS › Auto Captions… and "Make Captions" in the sheet,
// caption clips on the "Captions" track, an exported frame that shows the caption over the
// background, and File › Export Captions as Subtitles writing an SRT with the same words. Then a
// minute of sentences captioned where each is spoken, speech found after music on one track, and
// damaged speech models that fail in the speech program while the editor and the project stay as
// they were, with Stop and quitting ending a model that never finishes loading. The sheet without a
// speech runtime says what is missing before anything starts, and the chunk folder a killed copy
// left is removed at the next start while a running copy's stays.
#include "app_driver.h"
#include "model/app_folders.h"
#include "platform/speech/on_device_recognizer.h"
#include "platform/speech/speech_fixtures.h"
#include "platform/speech/wav_file.h"
#include "platform/sys/background_job.h"
#include "platform/sys/clock.h"
#include "tools/captions/caption_clips.h"
#include "tools/captions/caption_jobs.h"
#include "tools/captions/caption_srt.h"
#include "ui/captions/captions_sheet.h"
#include "ui/captions/captions_voice_menu_items.h"
#include "ui/timeline/timeline_toolbar.h"
#include "ui/timeline/tools_menu.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <iostream>
#include <sys/resource.h>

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

        // Eleven sentences with pauses, a minute long, and four without long pauses; as AAC at
        // 48 kHz, the way sound comes in from a camera.
        minute = new test::Spoken;
        talking = new test::Spoken;
        const std::optional<test::Spoken> a
            = test::speakSentences(test::spokenSentences.mid(0, 11), 2.0, sources->filePath("minute.wav"));
        const std::optional<test::Spoken> b
            = test::speakSentences(test::spokenSentences.mid(0, 4), 0.5, sources->filePath("talking.wav"));
        ASSERT_TRUE(a && b);
        *minute = *a;
        *talking = *b;
        for (const char* name : {"minute", "talking"})
            ASSERT_TRUE(makeMedia(sources->filePath(QStringLiteral("%1.m4a").arg(name)),
                {"-i", sources->filePath(QStringLiteral("%1.wav").arg(name)), "-ar", "48000", "-c:a",
                    "aac"}));
        // Twenty seconds of music: a bass line and a chord that change every half second.
        ASSERT_TRUE(makeMedia(sources->filePath(QStringLiteral("music.m4a")),
            {"-f", "lavfi", "-i",
                "aevalsrc='0.25*sin(2*PI*(110+55*mod(floor(2*t),3))*t)+0.12*sin(2*PI*440*t)+0.1*sin(2*PI*"
                "554*t)*lt(mod(t,0.5),0.25)':s=48000:d=20",
                "-c:a", "aac"}));
    }
    static void TearDownTestSuite()
    {
        delete sources;
        delete minute;
        delete talking;
        sources = nullptr;
        minute = talking = nullptr;
    }

    // The App with the build's speech program, its loading timed on the test's clock.
    void startWithSpeech()
    {
        App::Options options = appOptions();
        options.captions.speechProgram = program;
        options.captions.clock = &loadClock;
        rebuildApp(options);
        ASSERT_NO_FATAL_FAILURE(start());
    }

    int trackNamed(const QString& name) const
    {
        const QList<Track>& tracks = model().project().tracks;
        for (int i = 0; i < tracks.size(); ++i)
            if (tracks[i].name == name)
                return i;
        return -1;
    }

    // Drops the files on a track together at its start and waits for their clips.
    void place(const QString& trackName, const QStringList& files)
    {
        const int track = trackNamed(trackName);
        ASSERT_GE(track, 0);
        QList<QUrl> urls;
        for (const QString& f : files)
            urls.append(QUrl::fromLocalFile(sources->filePath(f)));
        ASSERT_NO_FATAL_FAILURE(dropFiles(pointAt(track, 0.05), urls));
        ASSERT_TRUE(waitUntil([&] { return clips(track).size() == files.size(); }, importWait))
            << model().status().toStdString();
    }

    // TOOLS › Auto Captions…; `sheet`: the sheet it opens, once its languages are read.
    void openCaptionsSheet(CaptionsSheet*& sheet)
    {
        sheet = nullptr;
        const MenuItem* open = toolsItem(CaptionsVoiceMenuItems::autoCaptions);
        ASSERT_NE(open, nullptr);
        open->action();
        sheet = qobject_cast<CaptionsSheet*>(app->view().compact()->timeline()->sheet());
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(waitUntil([&] { return sheet->languagesLoaded(); }, 10000));
    }

    // TOOLS › Auto Captions…, the language and the scope chosen, then "Make Captions".
    void makeCaptions(const QString& language, const QString& scope = QStringLiteral("all"))
    {
        CaptionsSheet* sheet = nullptr;
        ASSERT_NO_FATAL_FAILURE(openCaptionsSheet(sheet));
        const int l = sheet->languageBox()->findData(language);
        ASSERT_GE(l, 0) << language.toStdString();
        sheet->languageBox()->setCurrentIndex(l);
        emit sheet->languageBox()->activated(l);
        const int s = sheet->scopeBox()->findData(scope);
        ASSERT_GE(s, 0) << scope.toStdString();
        sheet->scopeBox()->setCurrentIndex(s);
        ASSERT_TRUE(sheet->makeButton()->isEnabled());
        QTest::mouseClick(sheet->makeButton(), Qt::LeftButton);
        ASSERT_NE(toolsItem(CaptionsVoiceMenuItems::stopCaptions), nullptr) << "no job started";
    }
    bool running() const { return toolsItem(CaptionsVoiceMenuItems::stopCaptions) != nullptr; }
    bool waitForTheJob(int timeoutMs = 120000)
    {
        return waitUntil([&] { return !running(); }, timeoutMs);
    }

    // The start of the caption clip nearest to a time.
    static double nearestStart(const QList<Clip>& captions, double t)
    {
        double best = 1e9;
        for (const Clip& c : captions)
            if (std::abs(c.start - t) < std::abs(best - t))
                best = c.start;
        return best;
    }

    // The words of `heard` that line up with the same words of `spoken` (the longest common
    // subsequence), compared in lower case without punctuation.
    static int wordsRight(const QStringList& heard, const QStringList& spoken)
    {
        auto plain = [](QStringList words) {
            for (QString& w : words)
                w = w.toLower().remove(QRegularExpression(QStringLiteral("[^a-z']")));
            return words;
        };
        const QStringList h = plain(heard), s = plain(spoken);
        std::vector<std::vector<int>> best(h.size() + 1, std::vector<int>(s.size() + 1, 0));
        for (qsizetype i = 1; i <= h.size(); ++i)
            for (qsizetype j = 1; j <= s.size(); ++j)
                best[i][j] = h[i - 1] == s[j - 1] ? best[i - 1][j - 1] + 1
                                                  : std::max(best[i - 1][j], best[i][j - 1]);
        return best[h.size()][s.size()];
    }
    // CPU seconds of the child processes that have ended, such as the speech program of a job.
    static double childrenCPU()
    {
        rusage use {};
        getrusage(RUSAGE_CHILDREN, &use);
        return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec)
            + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    }
    static QStringList words(const QList<Clip>& captions)
    {
        QStringList all;
        for (const Clip& c : captions)
            all += c.title->text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        return all;
    }

    ToolsMenu* tools() const { return app->view().compact()->timeline()->toolbar()->findChild<ToolsMenu*>(); }
    const MenuItem* toolsItem(const QString& title) const
    {
        static QList<MenuItem> items;
        items = tools()->items();
        return findItem(items, title);
    }

    static inline QTemporaryDir* sources = nullptr;
    static inline test::Spoken* minute = nullptr;
    static inline test::Spoken* talking = nullptr;
    static inline const QString program = QStringLiteral(TX_SPEECH_PROGRAM);
    ManualClock loadClock;
};

TEST_F(AppCaptions, MakeCaptionsFromSpeechThenExportTheMovieAndTheSubtitles)
{
    ASSERT_NO_FATAL_FAILURE(startWithSpeech());
    const int track = videoTrack();
    ASSERT_NO_FATAL_FAILURE(
        dropFiles(pointAt(track, 0), {QUrl::fromLocalFile(sources->filePath("talk.mp4"))}));
    ASSERT_TRUE(waitUntil([&] { return clips(track).size() == 1; }, importWait));

    // TOOLS › Auto Captions… opens the sheet.
    ASSERT_NE(tools(), nullptr);
    CaptionsSheet* sheet = nullptr;
    ASSERT_NO_FATAL_FAILURE(openCaptionsSheet(sheet));
    TimelinePanel* panel = app->view().compact()->timeline();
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
    const MenuItem* none = toolsItem(QStringLiteral("Captions"));
    ASSERT_NE(none, nullptr);
    ASSERT_FALSE(none->submenu.isEmpty());
    // With no captions the subtitle export says so.
    ASSERT_NO_FATAL_FAILURE(choose({QStringLiteral("File"), CaptionsVoiceMenuItems::exportSubtitles}));
    ASSERT_FALSE(dialogs.alerts.empty());
    EXPECT_EQ(dialogs.alerts.back().first, QStringLiteral("No captions to export"));
}

// A minute of eleven sentences with pauses on Audio 1: a caption starts where each sentence does.
// The share of the spoken words the captions got right is recorded for the report.
TEST_F(AppCaptions, AMinuteOfSpeechIsCaptionedWhereEachSentenceIsSpoken)
{
    ASSERT_NO_FATAL_FAILURE(startWithSpeech());
    ASSERT_NO_FATAL_FAILURE(place(QStringLiteral("Audio 1"), {QStringLiteral("minute.m4a")}));
    QElapsedTimer took;
    took.start();
    const double programBefore = childrenCPU();
    ASSERT_NO_FATAL_FAILURE(makeCaptions(QStringLiteral("en-US")));
    ASSERT_TRUE(waitForTheJob());
    std::cout << "captioned " << minute->length << " s of speech in " << took.elapsed() / 1000.0
              << " s; the speech program used " << childrenCPU() - programBefore << " s of CPU\n";
    ASSERT_TRUE(model().status().startsWith(QStringLiteral("Added "))) << model().status().toStdString();
    const QList<Clip> captions = Captions::allCaptions(model().project());
    for (int i = 0; i < minute->starts.size(); ++i)
        EXPECT_NEAR(nearestStart(captions, minute->starts[i]), minute->starts[i], 0.5) << "sentence " << i;
    for (const Clip& c : captions)
        EXPECT_LE(c.end(), minute->length + 1e-6);

    QStringList spoken;
    for (const QString& sentence : test::spokenSentences.mid(0, 11))
        spoken += sentence.split(u' ');
    const int right = wordsRight(words(captions), spoken);
    RecordProperty("words_right", right);
    RecordProperty("words_spoken", int(spoken.size()));
    std::cout << "word accuracy " << right << " / " << spoken.size() << '\n';
    EXPECT_GE(right, spoken.size() / 4) << words(captions).join(u' ').toStdString();
}

// Everything on Audio 2: music, then talking. The talking is found and captioned where it is
// spoken.
TEST_F(AppCaptions, TalkingAfterMusicOnTheSameTrackIsFound)
{
    ASSERT_NO_FATAL_FAILURE(startWithSpeech());
    ASSERT_NO_FATAL_FAILURE(
        place(QStringLiteral("Audio 2"), {QStringLiteral("music.m4a"), QStringLiteral("talking.m4a")}));
    const int track = trackNamed(QStringLiteral("Audio 2"));
    const Clip speech = clips(track).back();
    ASSERT_GE(speech.start, 19.9);
    ASSERT_NO_FATAL_FAILURE(makeCaptions(QStringLiteral("en-US"),
        QStringLiteral("track:")
            + model().project().tracks[track].id.toString(QUuid::WithoutBraces).toUpper()));
    ASSERT_TRUE(waitForTheJob());
    ASSERT_TRUE(model().status().startsWith(QStringLiteral("Added "))) << model().status().toStdString();
    const QList<Clip> captions = Captions::allCaptions(model().project());
    for (int i = 0; i < talking->starts.size(); ++i) {
        const double t = speech.start + talking->starts[i];
        EXPECT_NEAR(nearestStart(captions, t), t, 0.5) << "sentence " << i;
    }
}

// Every way users have found a model damaged, as the model of a language the system has none of:
// the speech program fails, the editor goes on, says so, and the project and its undo history are
// as they were. A model that never finishes loading is given up when the loading limit passes on
// the test's clock.
TEST_F(AppCaptions, ADamagedSpeechModelIsReportedAndChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(startWithSpeech());
    ASSERT_NO_FATAL_FAILURE(place(QStringLiteral("Audio 1"), {QStringLiteral("talking.m4a")}));
    const QString locale = QDir(AppFolders::support()).filePath(QStringLiteral("Speech Models/en-gb"));
    for (const auto& [name, damage] : test::kModelDamages) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(QDir(locale).removeRecursively());
        ASSERT_TRUE(test::copySystemModel(locale, damage));
        const Project before = model().project();
        const std::size_t undoDepth = model().undoStack().size();
        const std::size_t alerts = dialogs.alerts.size();
        ASSERT_NO_FATAL_FAILURE(makeCaptions(QStringLiteral("en-GB")));
        if (damage == test::ModelDamage::hugeFilterBank) {
            ASSERT_TRUE(waitUntil([&] { return !test::childProcesses(program).isEmpty(); }, 10000));
            // The load's time limit starts when the recogniser asks its clock, which on a busy
            // machine may come after the child appears: the clock moves on until the job ends.
            ASSERT_TRUE(waitUntil(
                [&] {
                    loadClock.advance(OnDeviceRecognizer::loadLimit + 1);
                    return !running();
                },
                30000));
        }
        ASSERT_TRUE(waitForTheJob(30000));
        ASSERT_EQ(dialogs.alerts.size(), alerts + 1);
        EXPECT_EQ(dialogs.alerts.back().first, QStringLiteral("Captions couldn't be made"));
        EXPECT_TRUE(dialogs.alerts.back().second.contains(OnDeviceRecognizer::notLoaded))
            << dialogs.alerts.back().second.toStdString();
        EXPECT_TRUE(model().project() == before);
        EXPECT_EQ(model().undoStack().size(), undoDepth);
        EXPECT_TRUE(test::childProcesses(program).isEmpty());
    }
}

// A damaged model in place of the system's own language: the system's model stands in, the
// captions are made, and an alert says which model could not be used.
TEST_F(AppCaptions, ADamagedUserModelGivesWayToTheSystemModel)
{
    ASSERT_NO_FATAL_FAILURE(startWithSpeech());
    ASSERT_NO_FATAL_FAILURE(place(QStringLiteral("Audio 1"), {QStringLiteral("talking.m4a")}));
    const QString locale = QDir(AppFolders::support()).filePath(QStringLiteral("Speech Models/en-us"));
    ASSERT_TRUE(test::copySystemModel(locale, test::ModelDamage::emptyMdef));
    ASSERT_NO_FATAL_FAILURE(makeCaptions(QStringLiteral("en-US")));
    ASSERT_TRUE(waitForTheJob());
    EXPECT_TRUE(model().status().startsWith(QStringLiteral("Added "))) << model().status().toStdString();
    EXPECT_FALSE(Captions::allCaptions(model().project()).isEmpty());
    ASSERT_FALSE(dialogs.alerts.empty());
    EXPECT_EQ(dialogs.alerts.back().first, CaptionCommands::modelReplaced);
    EXPECT_TRUE(dialogs.alerts.back().second.contains(locale)) << dialogs.alerts.back().second.toStdString();
}

// A model that never finishes loading, ended by Stop Making Captions and by quitting, without the
// loading limit's help (the test's clock stands still): the speech program is gone at once, within
// a second of Stop, and by the time the App is gone when quitting.
TEST_F(AppCaptions, StopAndQuitEndAModelThatNeverFinishesLoading)
{
    ASSERT_NO_FATAL_FAILURE(startWithSpeech());
    ASSERT_NO_FATAL_FAILURE(place(QStringLiteral("Audio 1"), {QStringLiteral("talking.m4a")}));
    const QString locale = QDir(AppFolders::support()).filePath(QStringLiteral("Speech Models/en-gb"));
    ASSERT_TRUE(test::copySystemModel(locale, test::ModelDamage::hugeFilterBank));
    const Project before = model().project();

    ASSERT_NO_FATAL_FAILURE(makeCaptions(QStringLiteral("en-GB")));
    QList<pid_t> loading;
    ASSERT_TRUE(waitUntil([&] { return !(loading = test::childProcesses(program)).isEmpty(); }, 10000));
    const MenuItem* stop = toolsItem(CaptionsVoiceMenuItems::stopCaptions);
    ASSERT_NE(stop, nullptr);
    stop->action();
    EXPECT_TRUE(waitUntil([&] { return !running() && test::processGone(loading.front()); }, 1000));
    EXPECT_EQ(model().status(), CaptionCommands::stopped);
    EXPECT_TRUE(model().project() == before);

    ASSERT_NO_FATAL_FAILURE(makeCaptions(QStringLiteral("en-GB")));
    ASSERT_TRUE(waitUntil([&] { return !(loading = test::childProcesses(program)).isEmpty(); }, 10000));
    // Quitting waits for the caption worker, which sees the stop within one short wait of the
    // speech program and ends it; the loading limit never comes into it.
    const double clockBefore = loadClock.now();
    app.reset();
    EXPECT_TRUE(test::processGone(loading.front()));
    EXPECT_EQ(loadClock.now(), clockBefore);
}

// The speech program without its runtime beside it (an install that skipped scripts/install-deps):
// the sheet does not offer English for captions, and says which file is missing and the install
// step, before anything starts.
TEST_F(AppCaptions, TheSheetWithoutASpeechRuntimeSaysWhatIsMissing)
{
    const auto installed = makeTempDir();
    const QString bin = QDir(installed->path()).filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString alone = QDir(bin).filePath(OnDeviceRecognizer::programName);
    ASSERT_TRUE(QFile::copy(program, alone));
    App::Options options = appOptions();
    options.captions.speechProgram = alone;
    rebuildApp(options);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(place(QStringLiteral("Audio 1"), {QStringLiteral("talking.m4a")}));

    CaptionsSheet* sheet = nullptr;
    ASSERT_NO_FATAL_FAILURE(openCaptionsSheet(sheet));
    EXPECT_EQ(sheet->languageBox()->currentData().toString(), OnDeviceRecognizer::english);
    EXPECT_FALSE(sheet->makeButton()->isEnabled());
    const QString note = sheet->note()->text();
    EXPECT_TRUE(note.contains(QStringLiteral("\u201Clibonnxruntime.so\u201D is missing")))
        << note.toStdString();
    EXPECT_TRUE(note.contains(QDir(installed->path()).filePath(QStringLiteral("lib/tavrix-speech"))))
        << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("Run scripts/install-deps"))) << note.toStdString();
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_FALSE(running());
    EXPECT_TRUE(test::childProcesses(alone).isEmpty());
}

// When a process of this user started, as /proc tells it.
quint64 startOfProcess(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ').value(19).toULongLong();
}

// A copy of the editor killed during Auto Captions left its chunk folder (a copy of the user's
// speech): the next start removes it, and keeps the folder of another copy that is still running.
TEST_F(AppCaptions, ALeftChunkFolderIsSweptAtTheNextStartAndALiveOneKept)
{
    const auto temporary = makeTempDir();
    // The killed copy: a process that has ended.
    QProcess killed;
    killed.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(killed.waitForStarted(10000));
    const QString left = QStringLiteral("TavrixCaptions-%1.%2-6B1F0E62-5F0A-4C39-9E55-3D1B1A2B3C4D")
                             .arg(killed.processId())
                             .arg(startOfProcess(killed.processId()));
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(10000));
    // The running copy.
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(other.waitForStarted(10000));
    const QString live = QStringLiteral("TavrixCaptions-%1.%2-0C2D9A31-77E4-4B2B-8F0D-1E2F3A4B5C6D")
                             .arg(other.processId())
                             .arg(startOfProcess(other.processId()));
    for (const QString& name : {left, live}) {
        ASSERT_TRUE(QDir(temporary->path()).mkpath(name));
        ASSERT_TRUE(WavFile::write(std::vector<float>(16000, 0.1f), 16000,
            QDir(temporary->path()).filePath(name + QStringLiteral("/part0.wav"))));
    }

    App::Options options = appOptions();
    options.captions.temporaryRoot = temporary->path();
    rebuildApp(options);
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(QDir(temporary->path()).filePath(left)); }, 10000));
    BackgroundJobs::shared().waitForDone();
    EXPECT_TRUE(QFileInfo::exists(QDir(temporary->path()).filePath(live + QStringLiteral("/part0.wav"))));
    other.kill();
    other.waitForFinished(10000);
}

} // namespace
} // namespace tx::test
