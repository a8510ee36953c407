/*
 * Drives a CoverMakerModel through scanning, choosing, previewing and exporting without real
 * threads, timers, dialogs or video. The fixture gives the model a scheduler for delayed and
 * posted work, a queue that holds background jobs until a test runs them, panels with canned
 * replies, and a movie builder that paints synthetic frames. A test acts on the model, looks at
 * its state while the work is still queued, then calls drain() so that jobs and their posted
 * results land. Where the delayed preview matters it calls settlePreview(), which moves the clock
 * first.
 */
#include "tools/cover/cover_maker_model.h"

#include "editor/dialog_fakes.h"
#include "tools/cover/cover_movie.h"

#include <QDir>
#include <QPainter>
#include <deque>
#include <gtest/gtest.h>

namespace tx {
namespace {

using test::EditorFixture;

// Paints a checkerboard whose squares shrink by a pixel per whole second, from 12 px at 0 s to 2
// px from 10 s on, so t = 3 gives 9 px squares. One colour's green grows by 10 per second. The
// time is truncated, so two times within the same second give the same image, and from 22 s on the
// green would pass 255 and wrap.
QImage frameAt(double t, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // Sharper and more colourful the later the frame, so the ranking is known.
    const int step = std::max(2, 12 - int(t));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(
                x, y, ((x / step + y / step) % 2) ? qRgb(200, 40 + int(t) * 10, 40) : qRgb(30, 80, 200));
    return image;
}

// The services handed to the model capture this fixture, so the queue, the replies and the
// counters must outlive the model.
class CoverModel : public EditorFixture {
protected:
    void SetUp() override
    {
        hooks.dialogs = &dialogs;
        makeReady();
        CoverMakerServices s;
        s.scheduler = &scheduler;
        // Jobs are stored, not run, so a test can observe the state between a request and its
        // result, or run jobs out of step with the scheduler.
        s.background = [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
        s.buildMovie = [this](const Project&, QString* error) -> std::shared_ptr<CoverMovie> {
            // Counted before the failure check, so a failed build counts too and builds == 0
            // proves that no build was even tried.
            ++builds;
            if (buildFails) {
                *error = QStringLiteral("No media.");
                return nullptr;
            }
            // The movie is given a factory that turns a longest side into a grab function. The
            // side is noted at each grab, not when the grab function is made, so counting the 640
            // entries counts the frames a scan sampled.
            return std::make_shared<CoverMovie>(QSize(1280, 720), [this](int maxSide) -> CoverMovie::Grab {
                return [this, maxSide](double t) {
                    grabbedSides.push_back(maxSide);
                    // Frames stay 16:9 and are not enlarged beyond 1280: a side of 640 gives 640 x
                    // 360, a side of 1280 or more gives 1280 x 720.
                    const int w = std::min(maxSide, 1280);
                    return frameAt(t, w, w * 720 / 1280);
                };
            });
        };
        // The request is recorded before the reply is returned, so a test can check what the panel
        // was asked even when the reply is a cancel.
        s.panels.saveFile = [this](const FileDialogs::SavePanel& p) {
            savePanels.push_back(p);
            return saveReply;
        };
        s.panels.chooseFolder = [this](const CoverPanels::FolderPanel& p) {
            folderPanels.push_back(p);
            return folderReply;
        };
        s.panels.openImage = [this](const FileDialogs::OpenPanel&) { return imageReply; };
        s.panels.reveal = [this](const QList<QUrl>& urls) { revealed = urls; };
        cm = std::make_unique<CoverMakerModel>(s);
    }
    void TearDown() override { cm.reset(); }

    // Runs the queued background jobs and what they post, until nothing is left.
    void drain()
    {
        // Posted work runs before the queue is tested, because a landed result may queue another
        // job, as a finished scan does for the full frame of its best candidate. Each round runs
        // at most one job, and the guard turns an endless chain into a failure.
        for (int guard = 0; guard < 1000; ++guard) {
            scheduler.runPending();
            if (jobs.empty())
                return;
            auto job = std::move(jobs.front());
            jobs.pop_front();
            job();
        }
        // FAIL returns from this helper alone; the calling test carries on with its next
        // statement.
        FAIL() << "jobs never ended";
    }
    // Lets the preview delay pass and the render land.
    void settlePreview()
    {
        // The clock has to move first: until the delay has passed, the preview timer is not due
        // and drain() finds no render to finish.
        scheduler.advance(CoverMakerModel::previewDelay);
        drain();
    }

    Project timeline(double seconds, const QString& name = QStringLiteral("Trip"))
    {
        Project p;
        p.name = name;
        // Track 2 holds pictures. Sound goes on track 3, as in the last test.
        p.tracks[2].clips = {test::makeClip(QStringLiteral("A"), 0, seconds)};
        return p;
    }

    test::FakeDialogs dialogs;
    std::deque<std::function<void()>> jobs;
    int builds = 0;
    bool buildFails = false;
    std::vector<int> grabbedSides;
    std::vector<FileDialogs::SavePanel> savePanels;
    std::vector<CoverPanels::FolderPanel> folderPanels;
    // The replies start empty, which stands for a cancelled panel; a test sets one to accept.
    std::optional<QUrl> saveReply;
    std::optional<QUrl> folderReply;
    std::optional<QUrl> imageReply;
    QList<QUrl> revealed;
    // Declared last, so it would be destroyed before the members its services use even without
    // TearDown.
    std::unique_ptr<CoverMakerModel> cm;
};

TEST_F(CoverModel, ANewModelStartsEmpty)
{
    EXPECT_EQ(cm->previewID(), QStringLiteral("yt"));
    EXPECT_EQ(cm->templateID(), QStringLiteral("bold"));
    EXPECT_FALSE(cm->jpeg());
    EXPECT_TRUE(cm->note().isEmpty());
    EXPECT_FALSE(cm->picture());
    EXPECT_TRUE(cm->candidates().isEmpty());
    EXPECT_EQ(cm->scope(), CoverMakerModel::Scope::timeline);
}

TEST_F(CoverModel, SampleCountsAndPreviewSizes)
{
    // Two samples per second, held between 8 and 32: 1 s would give 2 and is raised to 8, 4.6 s
    // gives 9.2 and becomes 9, 60 s would give 120 and is cut to 32.
    const std::vector<std::pair<double, int>> counts {
        {1, 8}, {4, 8}, {4.6, 9}, {10, 20}, {16.4, 32}, {60, 32}};
    for (const auto& [seconds, n] : counts)
        EXPECT_EQ(CoverMakerModel::sampleCount(seconds), n) << seconds;
    // The longer side is brought down to 760 and the other one's fraction is dropped: 760 * 720 /
    // 1280 = 427.5 becomes 427. A size that already fits, such as 600 x 400, is not enlarged.
    EXPECT_EQ(CoverMakerModel::previewSize(CoverSizes::byID(QStringLiteral("yt"))), QSize(760, 427));
    EXPECT_EQ(CoverMakerModel::previewSize(CoverSizes::byID(QStringLiteral("tall"))), QSize(427, 760));
    EXPECT_EQ(
        CoverMakerModel::previewSize(CoverSize {QStringLiteral("s"), {}, 600, 400, {}}), QSize(600, 400));
}

TEST_F(CoverModel, StartTakesTheProjectNameAndScansThenChoosesTheBest)
{
    putProject(timeline(10));
    cm->start(*model);
    EXPECT_EQ(cm->design().title, QStringLiteral("Trip"));
    // start() has only queued the work here; the scan runs in drain().
    EXPECT_TRUE(cm->scanning());
    drain();
    EXPECT_FALSE(cm->scanning());
    ASSERT_FALSE(cm->candidates().isEmpty());
    EXPECT_DOUBLE_EQ(cm->progress(), 1.0);
    EXPECT_EQ(cm->note(),
        QStringLiteral("Best ") + QString::number(cm->candidates().size())
            + QStringLiteral(" frames, best first. Click one to use it."));
    EXPECT_EQ(cm->chosen(), cm->candidates().front().id);
    ASSERT_TRUE(cm->picture());
    EXPECT_EQ(cm->picture()->image.width(), 1280) << "the full frame replaced the 640 px scan image";
    EXPECT_EQ(std::count(grabbedSides.begin(), grabbedSides.end(), 640), 20) << "a 10 s range: 20 samples";
    settlePreview();
    EXPECT_EQ(cm->preview().size(), QSize(760, 427));
}

TEST_F(CoverModel, StartKeepsATypedTitleAndTheDefaultOnAnUntitledProject)
{
    // "Untitled" does not count as a project name, so the design keeps its default title.
    putProject(timeline(10, QStringLiteral("Untitled")));
    cm->start(*model);
    EXPECT_EQ(cm->design().title, QStringLiteral("MY NEW VIDEO"));
    cm->stop();

    CoverDesign typed = cm->design();
    typed.title = QStringLiteral("Mine");
    cm->setDesign(typed);
    // The project now has a usable name, yet a title that differs from the default wins over it.
    putProject(timeline(10, QStringLiteral("Trip")));
    cm->start(*model);
    EXPECT_EQ(cm->design().title, QStringLiteral("Mine"));
    cm->stop();
    // Runs what the stopped scans left in the queue while the model still exists.
    drain();
}

TEST_F(CoverModel, AnEmptyTimelineRunsNoScan)
{
    // There is a clip, but 0.1 s counts as empty for start(). Draining before the build count is
    // read shows that nothing was queued for later either.
    putProject(timeline(0.1));
    cm->start(*model);
    EXPECT_FALSE(cm->scanning());
    EXPECT_EQ(cm->note(), QStringLiteral("The timeline is empty: use your own photo, or add clips first."));
    drain();
    EXPECT_EQ(builds, 0);
}

TEST_F(CoverModel, ASupersededScanNeverPublishesAndItsProgressIsDropped)
{
    putProject(timeline(10));
    cm->scan(*model);
    // Let the first scan build its movie and run, but hold what it posts.
    auto first = std::move(jobs.front());
    jobs.pop_front();
    first();
    cm->scan(*model); // supersedes it before its reports reach the main thread
    EXPECT_TRUE(cm->scanning());
    // runPending() and not drain(): the second scan's job stays queued, so any progress or
    // candidate seen here could only come from the first scan.
    scheduler.runPending();
    EXPECT_DOUBLE_EQ(cm->progress(), 0) << "the old scan's reports are dropped";
    EXPECT_TRUE(cm->candidates().isEmpty()) << "the old scan's result is dropped";
    drain();
    EXPECT_FALSE(cm->scanning());
    EXPECT_FALSE(cm->candidates().isEmpty());
}

TEST_F(CoverModel, AStopOrAnEarlyReturnResetsScanning)
{
    putProject(timeline(10));
    cm->scan(*model);
    cm->stop();
    EXPECT_FALSE(cm->scanning());
    // The job queued before stop() still runs, but its result must not reach the model.
    drain();
    EXPECT_TRUE(cm->candidates().isEmpty());
    EXPECT_FALSE(cm->picture());

    cm->scan(*model);
    // The scan above is still queued when the timeline becomes too short. The next scan returns
    // early, and must both clear the scanning flag and supersede the queued one, which the drain
    // below confirms.
    putProject(timeline(0.04));
    cm->scan(*model);
    EXPECT_FALSE(cm->scanning()) << "the button does not stay at \u201CLooking\u2026\u201D";
    EXPECT_EQ(cm->note(), QStringLiteral("There's nothing on the timeline to search."));
    drain();
    EXPECT_TRUE(cm->candidates().isEmpty());
}

TEST_F(CoverModel, ClipScopeSearchesTheSelectedClipOrSaysItSearchedEverything)
{
    Project p = timeline(10);
    // B covers 12 to 15 s, with a gap after the first clip's end at 10 s, so a candidate's time
    // tells which clip it came from.
    Clip b = test::makeClip(QStringLiteral("B"), 12, 3);
    p.tracks[2].clips.append(b);
    putProject(p);
    cm->setScope(CoverMakerModel::Scope::clip);
    cm->scan(*model);
    // Read before drain(), because the finished scan replaces this note with its own.
    EXPECT_EQ(cm->note(), QStringLiteral("No clip is selected, so the whole timeline was searched."));
    drain();
    EXPECT_TRUE(cm->note().startsWith(QStringLiteral("Best ")));

    model->setSelection(Selection::clip(b.id));
    cm->scan(*model);
    drain();
    for (const CoverCandidate& c : cm->candidates()) {
        EXPECT_GE(c.time, 12);
        EXPECT_LE(c.time, 15);
    }
}

TEST_F(CoverModel, ALateFullFrameOfAnEarlierChoiceIsDropped)
{
    putProject(timeline(10));
    cm->scan(*model);
    drain();
    ASSERT_GE(cm->candidates().size(), 2);
    const CoverCandidate a = cm->candidates()[0];
    const CoverCandidate b = cm->candidates()[1];
    // Both choices are made before any job runs, so the full frame of the first one arrives when
    // the second is already chosen.
    cm->choose(a);
    cm->choose(b);
    drain();
    EXPECT_EQ(cm->chosen(), b.id);
    // The expected image goes through trimBars too, so it is compared in the form the model keeps.
    EXPECT_EQ(cm->picture()->image.size(), CoverFrames::trimBars(frameAt(b.time, 1280, 720)).size());
    EXPECT_EQ(
        cm->picture()->image.pixel(0, 0), CoverFrames::trimBars(frameAt(b.time, 1280, 720)).pixel(0, 0));
}

TEST_F(CoverModel, PreviewRendersOnceAfterABurstAndOnlyForRealChanges)
{
    cm->refresh();
    settlePreview();
    // The cache key changes with the image's contents, so it serves as a mark of whether a new
    // preview was rendered.
    const qint64 first = cm->preview().cacheKey();
    cm->setDesign(cm->design()); // equal: nothing to do
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
    CoverDesign d = cm->design();
    // Changes made within the delay share one pending timer, so a dragged slider costs one render,
    // not five.
    for (int i = 0; i < 5; ++i) {
        d.darken = 0.1 * i;
        cm->setDesign(d);
    }
    EXPECT_EQ(scheduler.pendingTimers(), 1u);
    cm->setPreviewID(QStringLiteral("tall"));
    settlePreview();
    EXPECT_NE(cm->preview().cacheKey(), first);
    EXPECT_EQ(cm->preview().size(), QSize(427, 760));
    // Unlike setDesign, setPicture does not skip an equal value. No picture was ever set here, so
    // even empty over empty schedules a render.
    cm->setPicture(cm->picture()); // the same picture again still refreshes
    EXPECT_EQ(scheduler.pendingTimers(), 1u);
    settlePreview();
}

TEST_F(CoverModel, PlayheadFrameAndOwnPhotoClearTheChoice)
{
    putProject(timeline(10));
    cm->scan(*model);
    drain();
    ASSERT_TRUE(cm->chosen());
    // At 30 frames a second, 6.5 s is second 6 and frame 15, hence the 06:15 in the note.
    model->setPlayhead(6.5);
    cm->usePlayhead(*model, model->clock());
    EXPECT_TRUE(cm->busy());
    drain();
    EXPECT_FALSE(cm->busy());
    EXPECT_FALSE(cm->chosen());
    EXPECT_EQ(cm->note(), QStringLiteral("Using the frame at 00:00:06:15."));

    auto dir = test::makeTempDir();
    const QString path = QDir(dir->path()).filePath(QStringLiteral("me.png"));
    ASSERT_TRUE(frameAt(3, 400, 300).save(path));
    imageReply = QUrl::fromLocalFile(path);
    cm->useOwnPhoto();
    drain();
    EXPECT_EQ(cm->note(), QStringLiteral("Using me.png."));
    EXPECT_EQ(cm->picture()->image.size(), QSize(400, 300));

    // A file that can't be opened changes the note but leaves the earlier 400 x 300 picture in
    // place.
    imageReply = QUrl::fromLocalFile(QDir(dir->path()).filePath(QStringLiteral("none.png")));
    cm->useOwnPhoto();
    drain();
    EXPECT_EQ(cm->note(), QStringLiteral("That picture couldn't be opened."));
    EXPECT_EQ(cm->picture()->image.size(), QSize(400, 300));
}

TEST_F(CoverModel, ApplyingATemplateRecordsItAndChangesTheDesign)
{
    cm->applyTemplate(CoverTemplates::all()[1]);
    EXPECT_EQ(cm->templateID(), QStringLiteral("release"));
    EXPECT_EQ(cm->design().style, CoverTitleStyle::release);
    settlePreview();
}

TEST_F(CoverModel, ExportAllWritesEverySizeAndReportsIt)
{
    // The project supplies the name here. No frame has been chosen, and covers are exported
    // without one.
    putProject(timeline(0.01, QStringLiteral("Trip")));
    auto dir = test::makeTempDir();
    cm->exportAll(*model);
    EXPECT_FALSE(cm->busy()) << "a cancelled panel changes nothing";
    ASSERT_EQ(folderPanels.size(), 1u);
    EXPECT_EQ(folderPanels[0].prompt, QStringLiteral("Save Here"));

    folderReply = QUrl::fromLocalFile(dir->path());
    CoverDesign d = cm->design();
    // A title of blanks can't name a file, so the file names fall back to the project's name.
    d.title = QStringLiteral("  ");
    cm->setDesign(d);
    cm->exportAll(*model);
    EXPECT_TRUE(cm->busy());
    drain();
    EXPECT_FALSE(cm->busy());
    EXPECT_EQ(cm->note(), QStringLiteral("Saved 6 covers in ") + QDir(dir->path()).dirName() + u'.');
    ASSERT_EQ(revealed.size(), 6);
    EXPECT_EQ(revealed[0].fileName(), QStringLiteral("Trip - YouTube 1280x720.png")) << "the project's name";

    folderReply = QUrl::fromLocalFile(QStringLiteral("/nonexistent-folder"));
    cm->exportAll(*model);
    drain();
    // One alert for the whole batch, although each of the sizes failed.
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].first, QStringLiteral("Some covers couldn't be saved"));
    EXPECT_FALSE(dialogs.alerts[0].second.isEmpty());
    settlePreview();
}

TEST_F(CoverModel, ExportCurrentSuggestsTheNameAndReplacesThroughATemporaryFile)
{
    putProject(timeline(0.01, QStringLiteral("Trip")));
    CoverDesign d = cm->design();
    d.title = QStringLiteral("Beach");
    cm->setDesign(d);
    cm->setJpeg(true);
    // The save panel is cancelled here, so this call serves to inspect the request: the title, not
    // the project's name, leads the file name, and the JPEG setting decides the extension.
    cm->exportCurrent(*model);
    ASSERT_EQ(savePanels.size(), 1u);
    EXPECT_EQ(savePanels[0].nameField, QStringLiteral("Beach - YouTube 1280x720.jpg"));
    EXPECT_EQ(savePanels[0].allowed.extensions, QStringList {QStringLiteral("jpg")});

    auto dir = test::makeTempDir();
    const QString path = QDir(dir->path()).filePath(QStringLiteral("cover.jpg"));
    // An existing file at the target makes the export replace something. Its three bytes are no
    // image, so reading back 1280 x 720 proves the new contents arrived.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    saveReply = QUrl::fromLocalFile(path);
    cm->exportCurrent(*model);
    drain();
    EXPECT_EQ(cm->note(), QStringLiteral("Saved cover.jpg."));
    EXPECT_EQ(QImage(path).size(), QSize(1280, 720));
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files).size(), 1) << "no temporary file left";

    // A failed save is reported by an alert and leaves the last note standing.
    const QString before = cm->note();
    saveReply = QUrl::fromLocalFile(QStringLiteral("/nonexistent-folder/c.jpg"));
    cm->exportCurrent(*model);
    drain();
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].first, QStringLiteral("The cover couldn't be saved"));
    EXPECT_EQ(cm->note(), before);
    settlePreview();
}

TEST_F(CoverModel, AFailedBuildEndsTheScanWithItsReason)
{
    putProject(timeline(10));
    buildFails = true;
    cm->scan(*model);
    drain();
    EXPECT_FALSE(cm->scanning());
    EXPECT_EQ(cm->note(), QStringLiteral("Couldn't read the timeline: No media."));
    // The playhead path reports the same failure without the builder's reason, and has to clear
    // busy just as the scan clears scanning.
    cm->usePlayhead(*model, model->clock());
    drain();
    EXPECT_EQ(cm->note(), QStringLiteral("Couldn't read the timeline."));
    EXPECT_FALSE(cm->busy());
}

// Sound runs on past the last picture: the scan looks only where the picture is.
TEST_F(CoverModel, TheScanLooksOnlyWherePicturesAre)
{
    Project p = timeline(10);
    // The music ends at 14 s. Sampling that whole length would take 28 frames, so the 20 counted
    // below show that the range ended with the picture at 10 s.
    p.tracks[3].clips = {test::makeClip(QStringLiteral("Music"), 0, 14)};
    putProject(p);
    cm->start(*model);
    drain();
    ASSERT_FALSE(cm->candidates().isEmpty());
    for (const CoverCandidate& c : cm->candidates())
        EXPECT_LT(c.time, 10);
    EXPECT_EQ(std::count(grabbedSides.begin(), grabbedSides.end(), 640), 20) << "10 s of picture: 20 samples";

    // Sound alone: nothing to search.
    Project sound;
    sound.tracks[3].clips = {test::makeClip(QStringLiteral("Music"), 0, 14)};
    putProject(sound);
    cm->scan(*model);
    EXPECT_FALSE(cm->scanning());
    EXPECT_EQ(cm->note(), QStringLiteral("There's nothing on the timeline to search."));
}

} // namespace
} // namespace tx
