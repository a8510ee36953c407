/*
 * Runs the caption and subtitle commands against a fake recogniser, fake dialogs and a fake clock,
 * and checks the alerts, statuses, project and undo stack they leave behind. A job listens on a
 * worker and hands its reports to the fixture's scheduler, so a test starts a command, joins the
 * worker, runs the pending reports and then looks at the outcome. Replies queued on the recogniser
 * stand for the speech heard, and its callback lets a test act in the middle of a job. Tests about
 * missing or broken files build a second job that reads from disk.
 */
#include "editor/dialog_fakes.h"
#include "platform/sys/background_job.h"
#include "platform/sys/defaults.h"
#include "tools/captions/caption_clips.h"
#include "tools/captions/caption_jobs.h"
#include "tools/captions/caption_srt.h"
#include "tools/captions/fake_recognizer.h"
#include "tools/captions/long_speech.h"
#include "tools/captions/subtitle_commands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace tx::test {
namespace {

// The job object is given pointers to the recogniser, defaults and clock held here, so those must
// outlive it. It is declared after the recogniser and the defaults, and TearDown drops it before
// the fixture's members go.
class CaptionJobsTest : public DialogFixture {
protected:
    void SetUp() override
    {
        // Replaces the file reader with the fake sounds, so paths such as /media/A.wav need not
        // exist on disk. The reader is made here, before a test has added its clips, and still has
        // to find the sounds that addClip puts in later.
        CaptionJobs::Services s = services();
        s.read = sounds.reader();
        jobs = std::make_unique<CaptionJobs>(s);
    }
    void TearDown() override { jobs.reset(); }

    // The fixture's recogniser, defaults, clock and folder; a job on these alone reads the real files.
    CaptionJobs::Services services()
    {
        CaptionJobs::Services s;
        s.recognizer = &recognizer;
        s.defaults = &defaults;
        s.clock = &clock;
        s.temporaryRoot = dir->path();
        return s;
    }

    // A clip of `seconds` of loud sound named `name` on the bottom video track.
    Clip addClip(Project& p, const QString& name, double start, double seconds)
    {
        MediaItem item;
        item.name = name;
        item.url = QUrl::fromLocalFile(QStringLiteral("/media/") + name + QStringLiteral(".wav"));
        item.hasAudio = true;
        item.duration = seconds;
        p.media.append(item);
        // The sound is stored under the same local path the media item points at, which is how the
        // job's read finds it. Two clips given the same name would therefore share one sound.
        sounds.files[item.url.toLocalFile()] = tone(seconds);
        Clip c = makeClip(name, start, seconds, item.id);
        p.tracks[2].clips.append(c);
        // A copy is returned: a test that changes it must put it back into the project, as the
        // speed test does.
        return c;
    }

    // A clip `name` of `seconds` at the start of the bottom video track, its media the sound file
    // at `path`, named as the file is.
    Clip addFileClip(Project& p, const QString& path, const QString& name, double seconds)
    {
        MediaItem item;
        item.name = QFileInfo(path).fileName();
        item.url = QUrl::fromLocalFile(path);
        item.hasAudio = true;
        item.duration = seconds;
        p.media.append(item);
        Clip c = makeClip(name, 0, seconds, item.id);
        p.tracks[2].clips.append(c);
        return c;
    }

    // Call it once the project is complete. Recording begins after start(), so statuses holds what
    // the commands report and not what opening the project may have set. The list is not cleared
    // here, so a second call in one test keeps appending to it.
    void startWith(const Project& p)
    {
        start(p);
        QObject::connect(
            model.get(), &EditorModel::statusChanged, [this] { statuses.append(model->status()); });
    }

    // Commands take clip ids rather than clips, so tests can hold on to clips and convert them
    // here, in the same order.
    QList<QUuid> ids(const QList<Clip>& clips)
    {
        QList<QUuid> out;
        for (const Clip& c : clips)
            out.append(c.id);
        return out;
    }

    // Lets the job's worker finish and its reports land.
    void finish()
    {
        // The order matters: join() first, so that the worker has queued all its reports, then the
        // scheduler runs them on the test's own thread. The other way round, reports queued late
        // would be left waiting and the asserts would see a half-finished job.
        jobs->join();
        scheduler.runPending();
    }

    void make(
        const QList<Clip>& clips, Captions::Mode mode = Captions::Mode::lines, const QString& look = "clean")
    {
        (void)CaptionCommands::autoCaptions(*model, *jobs, ids(clips), "en-US", Captions::style(look), mode);
    }

    Defaults defaults;
    FakeRecognizer recognizer;
    FakeSounds sounds;
    std::unique_ptr<CaptionJobs> jobs;
    QStringList statuses;
};

TEST_F(CaptionJobsTest, ThreeClipsMakeOneUndoStepWithProgressStatuses)
{
    Project p;
    const Clip a = addClip(p, "A", 0, 4), b = addClip(p, "B", 10, 4), c = addClip(p, "C", 20, 4);
    startWith(p);
    // One reply per clip, taken in order. A heard piece is its text, its start in seconds and its
    // length, so this one runs from 1.0 to 2.5 s.
    for (int i = 0; i < 3; ++i)
        recognizer.replies.push_back({{{"hello there friend.", 1.0, 1.5}}, std::nullopt});
    // Just over the 0.4 s between progress statuses, so the throttle holds none of the expected
    // ones back.
    recognizer.during = [this](const std::atomic<bool>&) { clock.advance(0.41); };
    const std::size_t undoBefore = model->undoStack().size();
    make({a, b, c});
    // The scheduler has not run yet, so the job must still count as running even if its worker is
    // already through.
    EXPECT_TRUE(jobs->running());
    // The look is remembered when the job starts, not when its captions land: this is checked
    // before finish().
    EXPECT_EQ(defaults.string("tx.captionStyle"), QStringLiteral("clean"));
    finish();
    EXPECT_FALSE(jobs->running());
    ASSERT_GE(statuses.size(), 3);
    EXPECT_EQ(statuses[0], QString::fromUtf8("Listening to 3 clips…"));
    // The percentage is cut, not rounded: one of three clips is 33.3 and shows 33, two of three is
    // 66.7 and shows 66.
    EXPECT_EQ(statuses[1], QString::fromUtf8("Making captions: clip 1 of 3, 33%…"));
    EXPECT_EQ(statuses[2], QString::fromUtf8("Making captions: clip 2 of 3, 66%…"));
    EXPECT_TRUE(model->status().startsWith(QStringLiteral("Added 3 captions on the Captions track.")));
    // The three captions go in as a single edit, so the one undo below takes them all away.
    EXPECT_EQ(model->undoStack().size(), undoBefore + 1);
    const QList<Clip> captions = Captions::allCaptions(model->project());
    ASSERT_EQ(captions.size(), 3);
    EXPECT_DOUBLE_EQ(captions[1].start, 11.0); // a word 1 s into clip B's media
    model->undo();
    EXPECT_TRUE(Captions::allCaptions(model->project()).isEmpty());
}

TEST_F(CaptionJobsTest, ProgressIsThrottledToOneStatusEveryFourTenths)
{
    Project p;
    const Clip a = addClip(p, "Interview", 0, 160);
    startWith(p);
    // With steps of 0.2 s the chunks report at 0.2, 0.4, 0.6 and 0.8 s. The report at 0.2 passes,
    // 0.4 is too soon after it, 0.6 is 0.4 s later and passes, and 0.8 is too soon again.
    recognizer.during = [this](const std::atomic<bool>&) { clock.advance(0.2); };
    make({a});
    finish();
    QStringList progress;
    for (const QString& s : statuses)
        if (s.startsWith(QStringLiteral("Making captions")))
            progress.append(s);
    // Four chunks 0.2 s apart: the first and the third pass.
    ASSERT_EQ(progress.size(), 2);
    // A job on one clip names the clip where a job on several gives a count.
    EXPECT_TRUE(progress[0].startsWith(QStringLiteral("Making captions: Interview, ")));
    EXPECT_EQ(statuses.front(), QString::fromUtf8("Listening to Interview…"));
    // No replies were queued, so the recogniser hears nothing and the job ends with this alert
    // instead of captions.
    EXPECT_EQ(dialogs.alerts.back().first, QStringLiteral("No talking found"));
}

TEST_F(CaptionJobsTest, StoppingChangesNothing)
{
    Project p;
    const Clip a = addClip(p, "A", 0, 4), b = addClip(p, "B", 10, 120), c = addClip(p, "C", 200, 4);
    startWith(p);
    // Clip A does get a caption before the stop, which is what makes the unchanged project below
    // worth checking: captions already heard must be thrown away too.
    recognizer.replies.push_back({{{"made", 1.0, 1.5}}, std::nullopt});
    // The callback runs during the job and holds this counter by reference. That is sound because
    // finish() joins the worker before the counter goes out of scope.
    std::atomic<int> seen {0};
    recognizer.during = [this, &seen](const std::atomic<bool>&) {
        if (++seen == 2)
            jobs->stop(); // while the second clip is being listened to
    };
    const Project before = model->project();
    make({a, b, c});
    finish();
    EXPECT_EQ(model->status(), CaptionCommands::stopped);
    EXPECT_EQ(model->project(), before);
    EXPECT_FALSE(jobs->running());
    // Two calls means that nothing more was handed to the recogniser after the stop, neither the
    // rest of clip B nor clip C.
    EXPECT_EQ(recognizer.calls.size(), 2u);
    // A stopped job must let go of the recogniser's model as well, and do so once.
    EXPECT_EQ(recognizer.releases, 1);
}

// A user's model that could not be used (the recogniser's notice, the same for every clip) is told
// once, after the captions; the job lets go of the recogniser's model when it ends.
TEST_F(CaptionJobsTest, AReplacedModelIsToldOnceAfterTheCaptions)
{
    Project p;
    const Clip a = addClip(p, "A", 0, 4), b = addClip(p, "B", 10, 4);
    startWith(p);
    const QString notice
        = QStringLiteral("The speech model in \u201C/models/en-US\u201D could not be loaded.");
    // The third part of a reply is its list of notices. Both clips bring the same one, and a
    // single alert is expected for the two.
    for (int i = 0; i < 2; ++i)
        recognizer.replies.push_back({{{"hello there", 1.0, 1.0}}, std::nullopt, {notice}});
    make({a, b});
    finish();
    EXPECT_TRUE(model->status().startsWith(QStringLiteral("Added 2 captions")));
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts.back().first, CaptionCommands::modelReplaced);
    EXPECT_EQ(dialogs.alerts.back().second, notice);
    EXPECT_EQ(recognizer.releases, 1);
}

// Minutes of speech in a real file that goes away while the job hears it (during the second
// chunk): the job names the file and how far it was heard, and asks; "Keep Captions" places the
// captions of what was heard as one step, "Place None" changes nothing. It is never told as done
// without a word.
TEST_F(CaptionJobsTest, AFileThatVanishesMidJobIsToldWithHowFarItWasHeard)
{
    const QString speech = test::longSpeech();
    ASSERT_FALSE(speech.isEmpty());
    // The answer is the index of the button pressed: 0 keeps what was heard, 1 places none of it.
    // Recogniser and dialogs are shared by both rounds, so their records are cleared along the
    // way.
    for (const int answer : {0, 1}) {
        SCOPED_TRACE(answer == 0 ? "keep" : "place none");
        const QString file = QDir(dir->path()).filePath(QStringLiteral("interview.m4a"));
        // The round before deleted its copy during the job, or may have left one behind if it
        // failed. QFile::copy does not overwrite, so the way is cleared first.
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(QDir(speech).filePath(QStringLiteral("speech.m4a")), file));
        // Asks for far more than the file holds (1e6 s), so the end that comes back is the true
        // length of the sound. The clip then covers the whole file, and there is more left to read
        // after the second chunk.
        const double length = Transcriber::readSound(file, 0, 1e6, 16000).end;
        Project p;
        const Clip clip = addFileClip(p, file, QStringLiteral("Interview"), length);
        dialogs.confirmations.clear();
        dialogs.confirmAnswer = answer;
        startWith(p);
        CaptionJobs real(services()); // the job reads the real file
        recognizer.calls.clear();
        // More replies than the two chunks should use, so a job that wrongly went on would still
        // find speech. What is left over is cleared after the job, or the next round would start
        // with it.
        for (int i = 0; i < 5; ++i)
            recognizer.replies.push_back({{{"heard here.", 1.0, 1.0}}, std::nullopt});
        recognizer.during = [&](const std::atomic<bool>&) {
            // The current call is already in the list when the callback runs, so a size of 2 means
            // the second chunk. Its samples have been read by then, and the read for the next
            // chunk is the one that fails.
            if (recognizer.calls.size() == 2)
                QFile::remove(file);
        };
        const Project before = model->project();
        const std::size_t undoBefore = model->undoStack().size();
        (void)CaptionCommands::autoCaptions(
            *model, real, {clip.id}, "en-US", Captions::style("clean"), Captions::Mode::lines);
        real.join();
        scheduler.runPending();
        // The callback holds this round's locals by reference, so it is taken off before they go
        // away.
        recognizer.during = nullptr;
        recognizer.replies.clear();

        ASSERT_EQ(recognizer.calls.size(), 2u);
        // Samples at 16000 a second give seconds: two chunks of 640000 samples, for example, would
        // be 80 s. The question must state this time, the amount really heard, and not the length
        // of the clip.
        const double heard = double(recognizer.calls[0].samples + recognizer.calls[1].samples) / 16000;
        ASSERT_EQ(dialogs.confirmations.size(), 1u);
        const FakeDialogs::Confirmation& asked = dialogs.confirmations.front();
        EXPECT_EQ(asked.message, CaptionCommands::partlyHeard);
        EXPECT_TRUE(
            asked.informative.startsWith(QStringLiteral("\u201Cinterview.m4a\u201D couldn't be read after ")
                + CaptionCommands::clockText(heard) + u'.'))
            << asked.informative.toStdString();
        EXPECT_EQ(asked.buttons, (QStringList {CaptionCommands::keepHeard, CaptionCommands::placeNone}));
        EXPECT_TRUE(dialogs.alerts.empty());
        if (answer == 0) {
            EXPECT_TRUE(model->status().startsWith(QStringLiteral("Added 2 captions")))
                << model->status().toStdString();
            // One caption for each of the two chunks that were heard.
            EXPECT_EQ(Captions::allCaptions(model->project()).size(), 2);
            EXPECT_EQ(model->undoStack().size(), undoBefore + 1);
        } else {
            EXPECT_EQ(model->status(), CaptionCommands::nonePlaced);
            EXPECT_EQ(model->project(), before);
            EXPECT_EQ(model->undoStack().size(), undoBefore);
        }
    }
}

// A file that cannot be read from its start (empty, not a sound, gone) is told as unreadable,
// naming it, never as "No talking found"; a file of silence still is.
TEST_F(CaptionJobsTest, AnUnreadableFileIsToldAsUnreadableNotAsSilence)
{
    const struct {
        const char* what;
        QByteArray bytes; // none: no file
        // Tells an empty file from a missing one, since both have no bytes.
        bool exists;
        QString title;
        QString says;
    } cases[] = {
        {"an empty file", {}, true, CaptionCommands::notMade,
            QStringLiteral("\u201Ctalk.wav\u201D couldn't be read.")},
        {"a text file", "these are not sounds\n", true, CaptionCommands::notMade,
            QStringLiteral("\u201Ctalk.wav\u201D couldn't be read.")},
        {"no file", {}, false, CaptionCommands::notMade,
            QStringLiteral("\u201Ctalk.wav\u201D couldn't be read.")},
        {"silence", "silence", true, QStringLiteral("No talking found"), QStringLiteral("Tavrix listened")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = QDir(dir->path()).filePath(QStringLiteral("talk.wav"));
        QFile::remove(file);
        // The word is a marker, not the contents: this case gets a proper sound file of 5 s, 80000
        // samples of zero, so that reading succeeds and only the listening comes up empty.
        if (c.bytes == "silence") {
            ASSERT_TRUE(WavFile::write(std::vector<float>(5 * 16000, 0.0f), 16000, file));
        } else if (c.exists) {
            // The file object closes at the end of this block, which flushes the bytes to disk
            // before the job opens the file.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        Project p;
        // The clip claims 5 s whatever the file holds, so the job has something to listen to and
        // must find out from the read itself that the file is no good.
        const Clip clip = addFileClip(p, file, QStringLiteral("Talk"), 5);
        dialogs.alerts.clear();
        startWith(p);
        CaptionJobs real(services()); // the job reads the real file
        const Project before = model->project();
        (void)CaptionCommands::autoCaptions(
            *model, real, {clip.id}, "en-US", Captions::style("clean"), Captions::Mode::lines);
        real.join();
        scheduler.runPending();
        ASSERT_EQ(dialogs.alerts.size(), 1u);
        EXPECT_EQ(dialogs.alerts[0].first, c.title);
        EXPECT_TRUE(dialogs.alerts[0].second.startsWith(c.says)) << dialogs.alerts[0].second.toStdString();
        // Nothing was heard before the failure, so there is nothing to keep and the job must not
        // ask, unlike the file that vanishes halfway.
        EXPECT_TRUE(dialogs.confirmations.empty());
        EXPECT_EQ(model->project(), before);
    }
}

TEST_F(CaptionJobsTest, RefusalsBeforeAJobStarts)
{
    Project p;
    const Clip a = addClip(p, "A", 0, 4);
    startWith(p);
    // The refusals are tried one after another on the same job object: no clips, then a language
    // that is not installed, then a job already under way.
    make({});
    EXPECT_EQ(dialogs.alerts.back().first, QStringLiteral("Nothing to caption"));
    recognizer.needsDownload = {"en-US"};
    make({a});
    EXPECT_EQ(dialogs.alerts.back().first, QStringLiteral("English (United States) isn't on this computer"));
    EXPECT_FALSE(jobs->running());
    recognizer.needsDownload.clear();
    recognizer.during = [](const std::atomic<bool>&) {};
    make({a});
    // The first job's reports have not been run, so it still counts as running and this second
    // request is turned down with a status, not an alert.
    make({a});
    EXPECT_EQ(model->status(), CaptionCommands::alreadyRunning);
    // Lets the accepted job end before the fixture is taken down.
    finish();
}

TEST_F(CaptionJobsTest, ALockedCaptionTrackIsReportedAtTheEnd)
{
    Project p;
    const Clip a = addClip(p, "A", 0, 4);
    // The track counts as the Captions track by its name. It goes in after addClip, which writes
    // to track index 2: inserting at 0 first would shift the tracks and put the clip on another
    // one.
    Track locked;
    locked.name = Captions::trackName;
    locked.locked = true;
    p.tracks.insert(0, locked);
    startWith(p);
    recognizer.replies.push_back({{{"words here", 1.0, 1.0}}, std::nullopt});
    const Project before = model->project();
    make({a});
    finish();
    EXPECT_EQ(dialogs.alerts.back().first, QStringLiteral("The Captions track is locked"));
    EXPECT_EQ(model->project(), before);
    // The alert is the whole message: neither a "Listening to" status nor an "Added" one may be
    // left standing.
    EXPECT_TRUE(model->status().isEmpty());
}

TEST_F(CaptionJobsTest, WordsAreMappedThroughSpeedAndCutToTheClip)
{
    Project p;
    Clip a = addClip(p, "A", 10, 40);
    // The clip plays media 5 to 25 s: 10 s on the timeline at double speed. Heard times count from
    // the in point, so 4.0 is media 9 s and lands at 10 + (9 - 5) / 2 = 12 s, while -1.0 is media
    // 4 s and falls outside.
    a.inPoint = 5;
    a.speed = 2;
    a.duration = 10;
    // addClip gave back a copy, so the trimmed clip has to replace the one in the project.
    p.tracks[2].clips[0] = a;
    startWith(p);
    // Media 9 s -> timeline 12 s; a word before the in point is dropped.
    recognizer.replies.push_back({{{"early", -1.0, 0.5}, {"kept", 4.0, 0.5}}, std::nullopt});
    make({a}, Captions::Mode::words);
    finish();
    const QList<Clip> captions = Captions::allCaptions(model->project());
    ASSERT_EQ(captions.size(), 1);
    EXPECT_EQ(captions[0].name, QStringLiteral("kept"));
    EXPECT_DOUBLE_EQ(captions[0].start, 12.0);
}

TEST_F(CaptionJobsTest, CaptionableClipsLeaveOutWhatHasNoSound)
{
    Project p;
    const Clip a = addClip(p, "A", 5, 4);
    const Clip b = addClip(p, "B", 0, 4);
    // Media are appended in the order of the addClip calls, so index 1 belongs to clip B.
    p.media[1].isImage = true;
    Clip title = makeClip("T", 0, 2);
    title.kind = Clip::ClipKind::title;
    p.tracks[2].clips.append(title);
    // Uses clip A's media, which does have sound, so being muted is the one thing that can rule it
    // out.
    Clip muted = makeClip("M", 1, 2, p.media[0].id);
    muted.muted = true;
    p.tracks[2].clips.append(muted);
    startWith(p);
    const QList<Clip> clips = CaptionCommands::captionableClips(*model, std::nullopt);
    ASSERT_EQ(clips.size(), 1);
    EXPECT_EQ(clips[0].id, a.id);
    // The second argument limits the search to one track; this one has no clips.
    EXPECT_TRUE(CaptionCommands::captionableClips(*model, p.tracks[0].id).isEmpty());
}

// Every caption command when the Captions tracks are locked: refused with its text (an alert for
// Auto Captions, before any job starts), the project and the undo history as they were.
TEST_F(CaptionJobsTest, LockedCaptionTracksRefuseEveryCommand)
{
    Project p;
    const Clip a = addClip(p, "A", 0, 4);
    const Captions::Built built = Captions::build({{"a b", 0, 1, {{"a", 0, 0.5}, {"b", 0.5, 1}}}},
        Captions::style("karaoke"), Captions::Mode::karaoke, {1920, 1080});
    Captions::place(p, built.captions, built.highlights);
    // Placing the captions creates these tracks, so their indexes can be looked up, and the tracks
    // locked, only afterwards.
    p.tracks[*Captions::captionTrackIndex(p)].locked = true;
    p.tracks[*Captions::highlightTrackIndex(p)].locked = true;
    startWith(p);
    const Project before = model->project();
    const std::size_t steps = model->undoStack().size();

    struct Case {
        const char* name;
        std::function<EditResult()> run;
        QString status;
        bool alert;
    };
    const Case cases[] = {
        {"auto captions",
            [&] {
                return CaptionCommands::autoCaptions(
                    *model, *jobs, {a.id}, "en-US", Captions::style("clean"), Captions::Mode::lines);
            },
            Captions::lockedTitle, true},
        {"restyle", [&] { return CaptionCommands::restyleCaptions(*model, *jobs, Captions::style("neon")); },
            Captions::lockedTitle, false},
        {"remove highlights", [&] { return CaptionCommands::removeWordHighlights(*model); },
            EditorModel::lockedRefusal, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.alerts.clear();
        // Alerts and status are emptied before each command, so text left by the case before
        // cannot satisfy this one.
        model->setStatus({});
        const EditResult r = c.run();
        EXPECT_TRUE(r.refusedEdit());
        EXPECT_EQ(r.status, c.status);
        if (c.alert) {
            ASSERT_EQ(dialogs.alerts.size(), 1u);
            EXPECT_EQ(dialogs.alerts[0].first, c.status);
        } else {
            EXPECT_EQ(model->status(), c.status);
        }
        // Checked without finish(): no job may have been started at all.
        EXPECT_FALSE(jobs->running());
        EXPECT_EQ(model->project(), before);
        EXPECT_EQ(model->undoStack().size(), steps);
    }
}

TEST_F(CaptionJobsTest, RestyleAndRemoveHighlights)
{
    Project p;
    startWith(p);
    (void)CaptionCommands::restyleCaptions(*model, *jobs, Captions::style("neon"));
    EXPECT_EQ(
        model->status(), QStringLiteral("There are no captions yet. Make some with Auto Captions first."));
    // A refused restyle must not become the remembered look.
    EXPECT_FALSE(defaults.contains("tx.captionStyle"));
    (void)CaptionCommands::removeWordHighlights(*model);
    EXPECT_EQ(model->status(), QStringLiteral("There's no word highlight to remove."));

    // The captions are built in a copy and swapped in through an edit, so the model goes through
    // its normal change path. Karaoke gives both captions and word highlights, which the two
    // commands below need.
    Project with = model->project();
    const Captions::Built built = Captions::build({{"a b", 0, 1, {{"a", 0, 0.5}, {"b", 0.5, 1}}}},
        Captions::style("karaoke"), Captions::Mode::karaoke, {1920, 1080});
    Captions::place(with, built.captions, built.highlights);
    (void)model->edit("test", wholeDocument(), [&](Project& q) { q = with; });
    (void)CaptionCommands::restyleCaptions(*model, *jobs, Captions::style("neon"));
    EXPECT_EQ(model->status(), QStringLiteral("Restyled 1 caption as Neon Pink."));
    EXPECT_EQ(defaults.string("tx.captionStyle"), QStringLiteral("neon"));
    (void)CaptionCommands::removeWordHighlights(*model);
    // The highlight track itself goes, not just its clips, while the caption stays.
    EXPECT_FALSE(Captions::highlightTrackIndex(model->project()));
    EXPECT_EQ(Captions::allCaptions(model->project()).size(), 1);
}

// The same fixture under a suite name of its own for the subtitle commands.
class SubtitleCommandsTest : public CaptionJobsTest { };

TEST_F(SubtitleCommandsTest, ExportWritesEveryCaption)
{
    Project p;
    p.name = "Holiday";
    startWith(p);
    SubtitleCommands::exportSRT(*model);
    EXPECT_EQ(dialogs.alerts.back().first, QStringLiteral("No captions to export"));
    // With nothing to export the user is told before being asked for a file name.
    EXPECT_TRUE(dialogs.savePanels.empty());

    QList<Captions::Line> lines;
    // Cue i runs from 2i to 2i + 1 s, so the cues are a second apart and none is lost to overlap.
    for (int i = 0; i < 12; ++i)
        lines.append({QStringLiteral("line %1").arg(i), i * 2.0, i * 2.0 + 1, {}});
    Project with = model->project();
    Captions::place(with,
        Captions::build(lines, Captions::style("clean"), Captions::Mode::lines, {1920, 1080}).captions, {});
    (void)model->edit("test", wholeDocument(), [&](Project& q) { q = with; });
    const QString path = QDir(dir->path()).filePath("Holiday.srt");
    // The fake save panel answers from this queue, so the reply must be there before the command
    // runs.
    dialogs.saveReplies.push_back(QUrl::fromLocalFile(path));
    SubtitleCommands::exportSRT(*model);
    EXPECT_EQ(dialogs.savePanels.back().nameField, QStringLiteral("Holiday.srt"));
    EXPECT_EQ(model->status(), QStringLiteral("Saved 12 captions to Holiday.srt."));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(Captions::parseSRT(QString::fromUtf8(file.readAll())).size(), 12);
}

TEST_F(SubtitleCommandsTest, ImportPlacesCuesInTheLastLookAsOneStep)
{
    Project p;
    startWith(p);
    // Import takes no look as an argument; it uses the remembered one.
    defaults.setString("tx.captionStyle", "karaoke");
    auto importFile = [this](const QString& name, const QByteArray& data) {
        const QString path = QDir(dir->path()).filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        f.close();
        // The file is closed and the reply queued before the import starts. Afterwards the read
        // has to finish before the scheduler can deliver its result, the same order as in
        // finish().
        dialogs.openReplies.push_back(QUrl::fromLocalFile(path));
        SubtitleCommands::importSRT(*model, defaults);
        BackgroundJobs::shared().waitForDone(); // the file is read off the main thread
        scheduler.runPending();
    };
    // The byte e9 followed by a space is not valid UTF-8, so this also takes the Latin-1 path of
    // the decoder.
    importFile("x.srt", "1\n00:00:01,000 --> 00:00:02,500\nCaf\xe9 au lait\n");
    EXPECT_EQ(model->status(), QStringLiteral("Imported 1 caption from x.srt."));
    const QList<Clip> captions = Captions::allCaptions(model->project());
    ASSERT_EQ(captions.size(), 1);
    EXPECT_EQ(captions[0].name, QString::fromUtf8("Café au lait"));
    EXPECT_EQ(captions[0].title->size, Captions::style("karaoke").settings("x", {1920, 1080}).size);
    // A cue has no times for its single words, so even the karaoke look brings no highlights.
    EXPECT_FALSE(Captions::highlightTrackIndex(model->project()));
    model->undo();
    EXPECT_TRUE(Captions::allCaptions(model->project()).isEmpty());

    importFile("empty.srt", "just text\n");
    EXPECT_EQ(dialogs.alerts.back().first, QStringLiteral("No captions found"));
    EXPECT_TRUE(dialogs.alerts.back().second.startsWith(QStringLiteral("empty.srt doesn't contain")));

    // A file over the size limit is refused as too large, naming the limit.
    importFile("huge.srt", QByteArray(Captions::srtReadLimit + 1, 'a'));
    EXPECT_EQ(dialogs.alerts.back().first, QStringLiteral("Couldn't read that file"));
    EXPECT_EQ(dialogs.alerts.back().second,
        QStringLiteral("It is larger than 20 MB, more than a subtitle file holds."));

    Project locked = model->project();
    Track t;
    t.name = Captions::trackName;
    t.locked = true;
    locked.tracks.insert(0, t);
    (void)model->edit("lock", wholeDocument(), [&](Project& q) { q = locked; });
    // The cue has no number line, which the reader accepts, so the locked track is what stops this
    // import.
    importFile("y.srt", "00:00:01,000 --> 00:00:02,000\nhi\n");
    EXPECT_EQ(dialogs.alerts.back().first, QStringLiteral("The Captions track is locked"));
    EXPECT_EQ(model->project(), locked);
}

} // namespace
} // namespace tx::test
