// Movie exports end to end on the real builder, compositor and export session: a red clip and a
// blue clip joined by a 1 s "Cross Dissolve" at 320×240 @30, the temporary-file rule (and the
// partial files exports that were killed left behind), a folder or a link at the destination, a
// folder that can't be written, cancelling during the build, and the live project left alone.
#include "export_test_fixture.h"
#include "model/project.h"
#include "other_process_lock.h"
#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"
#include "render/effect_hooks.h"
#include "render/export_queue.h"
#include "render/exporter.h"
#include "render/layer_stack_renderer.h"
#include "render/transition_hook.h"
#include "support/scoped_switch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <mutex>
#include <thread>

namespace tx {

namespace {

// Exports a small two-colour project to a movie file, then judges the result from outside: ffprobe
// and ffmpeg read the movie back, and directory listings show what the export left in the output
// folder. The suite makes the two source movies once and the tests share them; redBlue() builds a
// fresh project on them, run() hands it to Exporter::exportProject with the fixture's settings,
// and centre() with expectNear() checks single frames. Cancelling goes through static calls on
// Exporter, not through an object of the test. The last test sends the same project through
// ExportQueue instead.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

class ExportMovie : public test::ExportFixture {
protected:
    // AnExportDrawsWithCachesOfItsOwn builds its shared renderer with the same two hooks, so its
    // dissolve can be held to the same colours.
    ExportMovie()
        : ExportFixture(std::make_shared<LayerStackRenderer>(effectHooks(), transitionHook()))
    {
    }

    static void SetUpTestSuite()
    {
        // The static pointer owns the folder from here on, so it outlives the single tests;
        // TearDownTestSuite deletes it, and the source movies go with it.
        media = test::makeTempDir().release();
        // Three seconds each, so the outgoing red clip has media for the dissolve's second.
        for (const char* colour : {"red", "blue"})
            ASSERT_TRUE(test::makeMedia(media->filePath(QString::fromUtf8(colour) + ".mp4"),
                {"-f", "lavfi", "-i",
                    QStringLiteral("color=c=%1:size=320x240:rate=30:duration=3").arg(colour), "-c:v",
                    "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"}));
    }
    static void TearDownTestSuite()
    {
        delete media;
        media = nullptr;
    }

    static MediaItem item(const char* colour)
    {
        return mediaItem(
            media->filePath(QString::fromUtf8(colour) + ".mp4"), 3, true, false, {kWidth, kHeight});
    }

    // Red 0–2 s, blue 2–4 s with a 1 s "Cross Dissolve" into it.
    static Project redBlue()
    {
        // Each item is made once and used twice, so the id a clip names is the id of the item
        // listed in p.media.
        const MediaItem red = item("red");
        const MediaItem blue = item("blue");
        Project p;
        p.settings.width = kWidth;
        p.settings.height = kHeight;
        p.settings.fps = 30;
        p.media = {red, blue};
        Clip a;
        a.mediaID = red.id;
        a.start = 0;
        a.duration = 2;
        Clip b;
        b.mediaID = blue.id;
        b.start = 2;
        b.duration = 2;
        // The dissolve starts at the cut and lasts 1 s, so it covers 2 s to 3 s: at 30 fps frame
        // 60 is its first and frame 90 the first of plain blue.
        b.transitionIn
            = TransitionInstance {QStringLiteral("t.cross-dissolve"), QStringLiteral("dissolve"), 1.0, {}};
        p.tracks[2].clips = {a, b};
        return p;
    }

    // Exports and keeps every progress value.
    std::optional<MediaError> run(
        const Project& p, const QString& path, std::vector<double>* values = nullptr)
    {
        return Exporter::exportProject(
            p, path, Exporter::Format::h264,
            [&](double v) {
                // The lock keeps push_back whole should progress come from more than one thread.
                // Callers read the vector without it, and only after exportProject has returned.
                std::lock_guard lock(progressLock);
                if (values)
                    values->push_back(v);
            },
            settings);
    }

    // The colour at the centre of frame n of a movie, as the ffmpeg program decodes it.
    static std::array<int, 3> centre(const QString& path, int n)
    {
        QByteArray rgb;
        // Frame n counts from 0. The comma inside eq() is escaped because a bare one would end the
        // filter in ffmpeg's filter syntax.
        EXPECT_EQ(test::runProgram("ffmpeg",
                      {"-v", "error", "-i", path, "-vf", QStringLiteral("select=eq(n\\,%1)").arg(n),
                          "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
                      &rgb),
            0);
        // Three bytes per pixel, rows without padding: (120 * 320 + 160) * 3 = 115680, the first
        // byte of the centre pixel.
        const qsizetype at = (qsizetype(kHeight / 2) * kWidth + kWidth / 2) * 3;
        // A frame past the movie's end gives no bytes. The -1 values then fail the comparison
        // instead of the index running off the array, since each colour the tests want has a
        // channel of at least 128.
        if (rgb.size() < kWidth * kHeight * 3)
            return {-1, -1, -1};
        return {quint8(rgb[at]), quint8(rgb[at + 1]), quint8(rgb[at + 2])};
    }
    static void expectNear(const std::array<int, 3>& got, const std::array<int, 3>& want, const char* what)
    {
        // Eight steps of slack per channel, because the colours went through lossy H.264 and a YUV
        // conversion and don't come back exact.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], want[c], 8) << what << " channel " << c;
    }

    static inline QTemporaryDir* media = nullptr;
    std::mutex progressLock;
};

TEST_F(ExportMovie, RedToBlueHasEveryFrameAndProgressEndsAtOne)
{
    // The shared project belongs to the whole process, so its generation is compared with the
    // value before the export and not with 0.
    const std::uint64_t sharedBefore = LiveProject::shared().generation();
    const QString path = out->filePath("red-blue.mp4");
    std::vector<double> values;
    const std::optional<MediaError> error = run(redBlue(), path, &values);
    ASSERT_FALSE(error) << error->message.toStdString();

    QByteArray probe;
    ASSERT_EQ(test::runProgram("ffprobe",
                  {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                      "stream=nb_read_frames,width,height", "-of", "csv=p=0", path},
                  &probe),
        0);
    // Width, height and frames counted by decoding: 4 s at 30 fps are 120 frames.
    EXPECT_EQ(probe.trimmed(), QByteArray("320,240,120"));
    // Frame 59 starts at 1.967 s, the last one before the dissolve; frame 90 starts at 3 s, when
    // it has just ended. An error of one frame at the cut would already mix blue into the first.
    expectNear(centre(path, 59), {255, 0, 0}, "frame 59");
    expectNear(centre(path, 90), {0, 0, 255}, "frame 90");

    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), 1.0);
    // Together with the check above, 1.0 comes exactly once and as the last value, so a caller may
    // take it as the end.
    EXPECT_EQ(std::count(values.begin(), values.end(), 1.0), 1);
    // No temporary file is left beside the movie; the export never touched a live project.
    EXPECT_EQ(QDir(out->path()).entryList(QDir::Files | QDir::Hidden), QStringList {"red-blue.mp4"});
    EXPECT_EQ(live.generation(), 0u);
    EXPECT_EQ(LiveProject::shared().generation(), sharedBefore);
}

TEST_F(ExportMovie, RedToBlueDissolvesHalfwayAtFrame75)
{
    const QString path = out->filePath("dissolve.mp4");
    ASSERT_FALSE(run(redBlue(), path));
    // Frame 75 starts at 2.5 s, halfway through the dissolve: half of 255 in red and in blue,
    // rounded to 128.
    expectNear(centre(path, 75), {128, 0, 128}, "frame 75");
}

TEST_F(ExportMovie, FailedOrCancelledExportLeavesTheEarlierFileUntouched)
{
    const QString path = out->filePath("keep.mp4");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier export");
    }
    // Cancelled while the session writes: the first progress poll comes once it has started.
    std::optional<MediaError> error = Exporter::exportProject(
        redBlue(), path, Exporter::Format::h264,
        [](double v) {
            // Each value below 1.0 asks again, so cancel() has to bear being called repeatedly
            // during one export.
            if (v < 1.0)
                Exporter::cancel();
        },
        settings);
    ASSERT_TRUE(error);
    // Either code may come back, depending on how the stopped session reports its end.
    EXPECT_TRUE(error->code == Exporter::unfinished || error->code == Exporter::cancelledCode) << error->code;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("earlier export"));
    // Hidden files are listed as well, because the partial files have names that start with a dot.
    EXPECT_EQ(QDir(out->path()).entryList(QDir::Files | QDir::Hidden), QStringList {"keep.mp4"});
    EXPECT_FALSE(Exporter::current());
}

TEST_F(ExportMovie, CancelDuringTheBuildCancelsTheJob)
{
    // The request is kept until an export looks for it; starting one doesn't clear it.
    Exporter::cancel(); // no session yet: the build finds the request
    const QString path = out->filePath("never.mp4");
    std::vector<double> values;
    const std::optional<MediaError> error = run(redBlue(), path, &values);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, -11819);
    EXPECT_EQ(error->message, QStringLiteral("Cancelled"));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ExportMovie, AFolderAtTheDestinationFailsAndStays)
{
    const QString path = out->filePath("folder.mp4");
    // mkpath makes folder.mp4 and the folder within it. The inner one shows later that the
    // destination was neither replaced nor emptied.
    ASSERT_TRUE(QDir().mkpath(path + "/inside"));
    const std::optional<MediaError> error = run(redBlue(), path);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, QStringLiteral("Tavrix"));
    EXPECT_EQ(error->code, Exporter::destinationIsFolder);
    EXPECT_TRUE(error->message.contains(QStringLiteral("folder.mp4")));
    EXPECT_TRUE(QFileInfo(path + "/inside").isDir());
}

TEST_F(ExportMovie, ALinkAtTheDestinationIsReplacedNotFollowed)
{
    const QString target = out->filePath("target.txt");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a movie");
    }
    const QString path = out->filePath("link.mp4");
    ASSERT_TRUE(QFile::link(target, path));
    ASSERT_FALSE(run(redBlue(), path));
    // Checked before the size, because QFileInfo::size() follows a link and would otherwise
    // measure the target.
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_GT(QFileInfo(path).size(), 1000);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("not a movie"));
}

TEST_F(ExportMovie, AnExportDrawsWithCachesOfItsOwn)
{
    // The builds' own compositor on the process's renderer, as the program exports.
    const std::shared_ptr<const FrameRenderer> previous = FrameRenderer::current();
    const auto shared = std::make_shared<LayerStackRenderer>(effectHooks(), transitionHook());
    const test::ScopedSwitch renderer(
        [&] { FrameRenderer::setCurrent(shared); }, [previous] { FrameRenderer::setCurrent(previous); });
    // With no factory set, the build falls back to the compositor that draws with
    // FrameRenderer::current(), which is the shared renderer here.
    settings.build.compositorFactory = nullptr;
    const QString path = out->filePath("own-caches.mp4");
    const std::optional<MediaError> error = run(redBlue(), path);
    ASSERT_FALSE(error) << error->message.toStdString();
    expectNear(centre(path, 75), {128, 0, 128}, "frame 75 (drawn as the shared renderer draws)");
    // The shared renderer's clip layer saw no frame, although the colour above proves that the
    // dissolve was drawn.
    EXPECT_EQ(shared->clipLayer().lastFrameCount(), 0u);
}

TEST_F(ExportMovie, TheNextExportRemovesStalePartialFilesAndKeepsHeldOnes)
{
    const auto make = [&](const char* name) {
        QFile f(out->filePath(QString::fromUtf8(name)));
        // A failed ASSERT leaves only this lambda, not the test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left over");
    };
    make(".earlier.mp4.0badc0de.part"); // killed before partial files had locks
    make(".killed.mp4.12345678.part"); // killed: its lock file is free
    make(".killed.mp4.12345678.lock");
    make(".running.mp4.abcdef01.part"); // an export running in another process
    // Creates the lock file and holds it until the test ends, so it stays held during the export
    // below. Without a held lock the .running files would count as stale too.
    const test::OtherProcessLock running(out->filePath(".running.mp4.abcdef01.lock"));
    ASSERT_TRUE(running.locked());
    make("notes.txt");
    make(".hidden-settings");
    // Ends like a partial file but lacks the leading dot, so it must stay.
    make("movie.mp4.0badc0de.part");

    ASSERT_FALSE(run(redBlue(), out->filePath("next.mp4")));
    // Gone are the .earlier and .killed partial files and the free lock; the held pair and the
    // three unrelated files remain beside the new movie.
    EXPECT_EQ(QDir(out->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(u' ').toStdString(),
        ".hidden-settings .running.mp4.abcdef01.lock .running.mp4.abcdef01.part movie.mp4.0badc0de.part "
        "next.mp4 notes.txt");
}

TEST_F(ExportMovie, AFolderThatCantBeWrittenIsReportedByTheDestinationsName)
{
    {
        QFile f(out->filePath("file"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const struct {
        const char* what;
        QString destination;
    } cases[] = {
        {"a missing folder", out->filePath("missing/movie.mp4")},
        {"a file where the folder should be", out->filePath("file/movie.mp4")},
        // sysfs refuses new files to everyone, root included.
        {"a folder nobody may write in", QStringLiteral("/sys/movie.mp4")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<MediaError> error = run(redBlue(), c.destination);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, MediaError::writeFailed);
        // The export writes to a dotted temporary name first, but the user knows only the
        // destination. The path has "/movie.mp4" in it, so looking for ".movie.mp4" finds the
        // temporary name alone.
        EXPECT_TRUE(error->message.contains(c.destination)) << error->message.toStdString();
        EXPECT_FALSE(error->message.contains(QStringLiteral(".part"))) << error->message.toStdString();
        EXPECT_FALSE(error->message.contains(QStringLiteral(".movie.mp4"))) << error->message.toStdString();
    }
    // The missing folder wasn't created either: the listing shows files only, and no partial file
    // is among them.
    EXPECT_EQ(QDir(out->path()).entryList(QDir::Files | QDir::Hidden), QStringList {"file"});
}

TEST_F(ExportMovie, QueueRunsARealJobOnItsWorkerAndRevealsIt)
{
    ManualClock clock;
    ManualScheduler scheduler(clock);
    QStringList sounds;
    QList<QUrl> revealed;
    ExportQueue::Options o;
    o.scheduler = &scheduler;
    o.clock = &clock;
    // No runner is set, so the queue exports for real, with the fixture's settings.
    o.settings = settings;
    o.playSound = [&](const QString& name) { sounds << name; };
    o.reveal = [&](const QUrl& url) { revealed << url; };
    o.setStatus = [](const QString&) {};
    ExportQueue queue(std::move(o));
    const QUrl url = QUrl::fromLocalFile(out->filePath("queued.mp4"));
    queue.add(ExportJob(
        QStringLiteral("queued.mp4"), url, Exporter::Format::h264, redBlue(), ExportJob::State::queued()));

    // The main thread's queue runs until the job ends; the limit only turns a hang into a failure.
    QElapsedTimer guard;
    guard.start();
    while (queue.running() && guard.elapsed() < 120000) {
        // Progress and the result reach the queue only through this call, so a loop that merely
        // waited would never see the job end.
        scheduler.runPending();
        std::this_thread::yield();
    }
    ASSERT_FALSE(queue.running());
    EXPECT_EQ(queue.jobs()[0].state, ExportJob::State::done());
    EXPECT_EQ(queue.jobs()[0].progress, 1.0);
    EXPECT_EQ(sounds, QStringList {QStringLiteral("Glass")});
    // This job is the last in the queue, so its file is shown.
    EXPECT_EQ(revealed, QList<QUrl> {url});
    EXPECT_TRUE(QFileInfo(url.toLocalFile()).size() > 1000);
}

} // namespace

} // namespace tx
