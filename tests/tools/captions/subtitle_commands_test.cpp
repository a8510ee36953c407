/*
 * Runs the subtitle import command from the file dialog's answer to the finished project and
 * compares it with the same captions placed directly. The command reads the file on a background
 * job and its result lands only when the fixture's scheduler runs, so each import waits for the
 * job first and then runs the pending calls. The gap between those two steps is also where one
 * test makes an edit of its own. The other tests feed impossible times, several encodings, things
 * that are not regular files, and files of 20000 cues.
 */
#include "editor/dialog_fakes.h"
#include "model/project.h"
#include "platform/sys/background_job.h"
#include "platform/sys/defaults.h"
#include "support/hostile_files.h"
#include "tools/captions/caption_clips.h"
#include "tools/captions/caption_srt.h"
#include "tools/captions/subtitle_commands.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace tx::test {
namespace {

// Each test starts on an empty project and puts in its own. Alerts and dialog replies collect in
// `dialogs`, so a test that loops over cases has to clear the alerts between them.
class SubtitleImport : public DialogFixture {
protected:
    void SetUp() override { start(Project()); }

    // Imports `data` as a file of that name and lets the worker's result land.
    void import(const QString& name, const QByteArray& data)
    {
        const QString path = QDir(dir->path()).filePath(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        f.close();
        importPath(path);
    }
    void importPath(const QString& path)
    {
        // The reply must be queued before the command runs, since the faked dialog answers from
        // this queue.
        dialogs.openReplies.push_back(QUrl::fromLocalFile(path));
        SubtitleCommands::importSRT(*model, defaults);
        // The order matters: waiting only finishes the work on the other thread, and runPending()
        // then delivers its result to the model. Run the other way round, the result could still
        // be under way and the checks would see the old project.
        BackgroundJobs::shared().waitForDone();
        scheduler.runPending();
    }

    // The project as placing the file's captions on the main thread makes it from `project`.
    Project placedOnTheMainThread(const Project& project, const QByteArray& data) const
    {
        // These choices mirror the command's own: the last used look, whole lines, and the
        // project's render size. If the command starts to choose differently, this has to follow.
        const QList<Clip> captions = Captions::build(Captions::parseSRT(Captions::decodeSRT(data)),
            Captions::style(Captions::lastStyleID(defaults)), Captions::Mode::lines,
            project.settings.renderSize())
                                         .captions;
        // Works on a copy, so the caller can still compare the undone project with the one passed
        // in.
        Project p = project;
        Captions::place(p, captions, {});
        return p;
    }

    Defaults defaults;
};

// Two imports of one file make new clip and track identifiers; everything else must match.
Project withoutIds(Project p)
{
    // `p` was taken by value, so clearing the identifiers leaves the caller's project alone.
    for (Track& t : p.tracks) {
        t.id = QUuid();
        for (Clip& c : t.clips)
            c.id = QUuid();
    }
    return p;
}

// Builds an SRT file of numbered cues, each lasting 0.8 of the step so that neighbours never
// touch. For example, cues(3, 1, 1.5, "hello") gives "hello 0" from 1.0 to 2.2 s, "hello 1" from
// 2.5 to 3.7 s and "hello 2" from 4.0 to 5.2 s.
QByteArray cues(int count, double first, double step, const char* text)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += QByteArray::number(i + 1) + "\n" + Captions::srtTime(first + i * step).toLatin1() + " --> "
            + Captions::srtTime(first + i * step + step * 0.8).toLatin1() + "\n" + text + " "
            + QByteArray::number(i) + "\n\n";
    return out;
}

// The tracks are placed on the worker and swapped in: the project, the undo step and the status are
// what placing on the main thread gives, for a small file and a long one over old captions.
TEST_F(SubtitleImport, ThePlacedProjectUndoStepAndStatusMatchPlacingOnTheMainThread)
{
    Project withCaptions = sample();
    // The old captions reach to about 20000 s (the last starts at 19998 s). The long case's new
    // ones run from 0.5 s to about 30000 s, so they both replace old captions and go on past them.
    Captions::place(withCaptions,
        Captions::build(Captions::parseSRT(Captions::decodeSRT(cues(10000, 0, 2, "old"))),
            Captions::style(QStringLiteral("clean")), Captions::Mode::lines, {1920, 1080})
            .captions,
        {});
    const struct {
        const char* name;
        Project project;
        QByteArray file;
        QString status;
    } cases[] = {
        {"small file, new track", sample(), cues(3, 1, 1.5, "hello"),
            QStringLiteral("Imported 3 captions from cues.srt.")},
        {"one cue", sample(), cues(1, 0, 1, "only"), QStringLiteral("Imported 1 caption from cues.srt.")},
        {"long file over old captions", withCaptions, cues(20000, 0.5, 1.5, "new"),
            QStringLiteral("Imported 20000 captions from cues.srt.")},
    };
    for (const auto& c : cases) {
        putProject(c.project);
        // Without this the steps of earlier cases would be counted, and the stack size of 1 below
        // would not prove that the import is a single undo step.
        model->clearHistory();
        const Project expected = placedOnTheMainThread(c.project, c.file);
        import("cues.srt", c.file);
        EXPECT_EQ(withoutIds(model->project()), withoutIds(expected)) << c.name;
        EXPECT_EQ(model->status(), c.status) << c.name;
        ASSERT_EQ(model->undoStack().size(), 1u) << c.name;
        EXPECT_EQ(model->undoLabel(), QStringLiteral("Import Subtitles")) << c.name;
        model->undo();
        // Compared with identifiers this time: undo has to bring back the very same clips and
        // tracks, not equal ones made anew.
        EXPECT_EQ(model->project(), c.project) << c.name;
    }
}

// An edit made while the file is read is kept: the captions go into the tracks as they are then.
TEST_F(SubtitleImport, AnEditMadeWhileTheFileIsReadIsKept)
{
    putProject(sample());
    const QByteArray file = cues(50, 0, 1, "line");
    const QString path = QDir(dir->path()).filePath("late.srt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();
    dialogs.openReplies.push_back(QUrl::fromLocalFile(path));
    SubtitleCommands::importSRT(*model, defaults);
    // This edit falls between starting the import and runPending(), so the result meets a project
    // that differs from the one the import began with.
    ASSERT_TRUE(model
                    ->edit(QStringLiteral("Move clip"), wholeDocument(),
                        [](Project& p) { p.tracks[2].clips[1].start = 20; })
                    .changed);
    const Project moved = model->project();
    BackgroundJobs::shared().waitForDone();
    scheduler.runPending();
    EXPECT_EQ(model->project().tracks[3].clips[1].start, 20); // "Video 1", below the new track
    EXPECT_EQ(withoutIds(model->project()), withoutIds(placedOnTheMainThread(moved, file)));
    EXPECT_EQ(model->undoLabel(), QStringLiteral("Import Subtitles"));
    model->undo();
    // One undo takes back the import alone; the moved clip stays, as it is a step of its own.
    EXPECT_EQ(model->project(), moved);
}

// Times that read but cannot lie on a timeline are refused with a message; the project still saves.
TEST_F(SubtitleImport, CuesOutsideTheTimelineAreLeftOutWithAMessage)
{
    // 308 nines are just under 1e308, which a double can still hold, but the same hours in seconds
    // (times 3600) are beyond its range.
    const QByteArray hour308 = QByteArray(308, '9');
    struct Case {
        const char* name;
        QByteArray text;
        int placed;
    };
    // The last two cases fix the limit from both sides: a cue starting at 100:00:00,000 is
    // refused, and one ending at 99:59:59,999 is kept. In the mixed file only the middle cue goes,
    // which leaves 2.
    const Case cases[] = {
        {"308-digit hour", hour308 + ":00:00,000 --> " + hour308 + ":00:01,000\nforever\n", 0},
        {"end of 3.6e18 s", "00:00:01,000 --> 1000000000000000:00:00,000\nlong\n", 0},
        {"negative start", "-01:00:00,000 --> 00:00:02,000\nbefore\n", 0},
        {"past 100 hours", "100:00:00,000 --> 100:00:01,000\nlate\n", 0},
        {"mixed",
            "00:00:01,000 --> 00:00:02,000\nfine\n\n" + hour308 + ":00:00,000 --> " + hour308
                + ":00:01,000\nforever\n\n99:59:58,000 --> 99:59:59,999\nlast\n",
            2},
    };
    for (const Case& c : cases) {
        putProject(Project());
        dialogs.alerts.clear();
        import("cues.srt", c.text);
        EXPECT_EQ(Captions::allCaptions(model->project()).size(), c.placed) << c.name;
        ASSERT_FALSE(dialogs.alerts.empty()) << c.name;
        // The title depends on whether any caption remained, while the text mentions the ones left
        // out in either case.
        EXPECT_EQ(dialogs.alerts.back().first,
            c.placed ? QStringLiteral("Some captions were left out") : QStringLiteral("No captions found"))
            << c.name;
        EXPECT_TRUE(dialogs.alerts.back().second.contains(QStringLiteral("left out"))) << c.name;
        for (const Clip& clip : Captions::allCaptions(model->project())) {
            EXPECT_GE(clip.start, 0) << c.name;
            EXPECT_LE(clip.end(), Captions::srtTimeLimit) << c.name;
        }
        EXPECT_TRUE(Project::encode(model->project())) << c.name; // the project still saves
    }
}

TEST_F(SubtitleImport, ReadsUtf16EitherWayAndUtf8WithAMark)
{
    const QString text = QString::fromUtf8("1\r\n00:00:01,000 --> 00:00:02,000\r\nGrüße 字幕\r\n");
    // These encoders write no byte order mark unless asked to, so the cases below put the marks in
    // front by hand.
    QStringEncoder le(QStringConverter::Utf16LE), be(QStringConverter::Utf16BE);
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"UTF-16 LE", QByteArray("\xFF\xFE") + QByteArray(le.encode(text))},
        {"UTF-16 BE", QByteArray("\xFE\xFF") + QByteArray(be.encode(text))},
        {"UTF-8 with a mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
    };
    for (const auto& c : cases) {
        putProject(Project());
        import("u.srt", c.data);
        const QList<Clip> captions = Captions::allCaptions(model->project());
        ASSERT_EQ(captions.size(), 1) << c.name;
        EXPECT_EQ(captions[0].name, QString::fromUtf8("Grüße 字幕")) << c.name;
        EXPECT_DOUBLE_EQ(captions[0].start, 1.0) << c.name;
    }
}

TEST_F(SubtitleImport, AFifoOrFolderReturnsAtOnceWithAMessage)
{
    // Opening a FIFO for reading normally blocks until something writes to it, so a plain open on
    // the worker would leave importPath() waiting for ever.
    for (const Hostile kind : {Hostile::fifo, Hostile::folder}) {
        const QString path = QDir(dir->path()).filePath(kind == Hostile::fifo ? "pipe.srt" : "dir.srt");
        ASSERT_TRUE(makeHostile(kind, path));
        dialogs.alerts.clear();
        importPath(path);
        ASSERT_EQ(dialogs.alerts.size(), 1u);
        EXPECT_EQ(dialogs.alerts[0].first, QStringLiteral("Couldn't read that file"));
        EXPECT_EQ(dialogs.alerts[0].second, QStringLiteral("It isn't a regular file."));
        EXPECT_TRUE(Captions::allCaptions(model->project()).isEmpty());
    }
}

// Long subtitle files over long captions: only the overlapping old captions go, in log time.
TEST_F(SubtitleImport, ALongFileReplacesOnlyTheCaptionsItOverlaps)
{
    // Both files use the same grid: cue i lasts from 2i to 2i + 1 seconds, with a second free
    // before the next. The second file has only the even cues, so 10000 old captions are replaced,
    // the 10000 odd ones stay, and the total is 20000 again.
    QByteArray first, second;
    for (int i = 0; i < 20000; ++i) {
        const QByteArray at
            = Captions::srtTime(i * 2.0).toLatin1() + " --> " + Captions::srtTime(i * 2.0 + 1).toLatin1();
        first += QByteArray::number(i + 1) + "\n" + at + "\nold " + QByteArray::number(i) + "\n\n";
        if (i % 2 == 0)
            second += QByteArray::number(i + 1) + "\n" + at + "\nnew " + QByteArray::number(i) + "\n\n";
    }
    import("first.srt", first);
    ASSERT_EQ(Captions::allCaptions(model->project()).size(), 20000);
    import("second.srt", second);
    const QList<Clip> captions = Captions::allCaptions(model->project());
    ASSERT_EQ(captions.size(), 20000);
    EXPECT_EQ(captions[0].name, QStringLiteral("new 0"));
    EXPECT_EQ(captions[1].name, QStringLiteral("old 1"));
    // 19999 is odd, so the second file has no cue there and the old caption must have survived.
    EXPECT_EQ(captions[19999].name, QStringLiteral("old 19999"));
}

} // namespace
} // namespace tx::test
