/*
 * Drives freeze, reverse, smooth slow motion and speed changes on an editor model and checks what
 * they leave in the project, the status line, the alerts and the conversion rows. The fixture
 * renders one real movie for the suite, and linkedMovie() lays it out as a linked picture and
 * sound. A typical test loads such a project, calls a tool, checks the status that is there at
 * once, then runs the event loop with waitUntil() until the background work lands. Refusals and
 * undoing an effect are checked without waiting, because they finish inside the call.
 */
#include "editor/dialog_fakes.h"
#include "support/editor_fixture.h"
#include "tools/speed/retiming.h"
#include "tools/speed/speed_tools.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>

namespace tx::test {

namespace {

// Runs the event loop until the condition holds; false after a generous bound.
template <typename Condition> bool waitUntil(Condition done, int ms = 240000)
{
    QDeadlineTimer deadline(ms);
    // The condition is tested before the deadline, so one that already holds returns without
    // running any events.
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Asking once more, instead of returning false, counts a condition that came true during the
    // last pass.
    return done();
}

// The speed tools on a model of fakes, with a ten-second movie with sound made for real.
class SpeedToolsTest : public EditOps {
protected:
    static void SetUpTestSuite()
    {
        // The suite owns this folder through a raw static pointer, so release() takes it from its
        // smart pointer and TearDownTestSuite() has to delete it.
        sources = makeTempDir().release();
        // Ten seconds at 30 fps give 300 small frames, with a 440 Hz tone as sound. Encoding
        // happens once per suite, so tests must treat the file as read-only.
        ASSERT_TRUE(makeMedia(sources->filePath(QStringLiteral("ten.mp4")),
            {"-f", "lavfi", "-i", "testsrc2=size=96x54:rate=30:duration=10", "-f", "lavfi", "-i",
                "sine=frequency=440:sample_rate=48000:duration=10", "-c:v", "libx264", "-preset", "ultrafast",
                "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"}));
    }
    static void TearDownTestSuite()
    {
        delete sources;
        sources = nullptr;
    }
    void SetUp() override
    {
        // Alerts raised through the model end up in this fake, where the tests read them as pairs
        // of title and text.
        hooks.dialogs = &dialogs;
        make();
        folder = makeTempDir();
        // The lambda looks the folder up when it is called, so it relies on the fixture outliving
        // any render that is still running.
        setup.folder = [this] { return folder->path(); };
        movie = media(10);
        movie.name = QStringLiteral("ten");
        movie.url = QUrl::fromLocalFile(sources->filePath(QStringLiteral("ten.mp4")));
    }

    // The movie's picture on "Video 1" from 0 to 10 s, its sound linked on "Audio 1", and a clip
    // after each at 12 s.
    Project linkedMovie() const
    {
        // Track 2 holds the picture and track 3 the sound. Both first clips point at the real
        // movie, and the "later" clips leave a gap from 10 to 12 s that other tests rely on.
        Project p = linkedPair(0, 10);
        p.media = {movie};
        for (int t : {2, 3}) {
            p.tracks[t].clips[0].mediaID = movie.id;
            p.tracks[t].clips[0].name = QStringLiteral("ten");
            p.tracks[t].clips.append(makeClip(QStringLiteral("later"), 12, 2));
        }
        return p;
    }
    // Gives the first clip of that name, or null. The pointer reaches into the model's own clip
    // list, so fetch it after an edit and don't keep it across the next one.
    const Clip* named(int track, const QString& name) const
    {
        for (const Clip& c : clips(track))
            if (c.name == name)
                return &c;
        return nullptr;
    }

    static inline QTemporaryDir* sources = nullptr;
    FakeDialogs dialogs;
    std::unique_ptr<QTemporaryDir> folder;
    SpeedRender::Setup setup;
    MediaItem movie;
};

TEST_F(SpeedToolsTest, FreezeSplitsBothTracksOpensAGapAndSelectsTheStill)
{
    Project p = linkedMovie();
    // The key sits half a second after the coming cut at 4 s, to show how keys are carried over to
    // the still.
    p.tracks[2].clips[0].transform.x.setKey(4.5, 0.25);
    load(p);
    model->setPlayhead(4);
    (void)freezeFrame(*model, 2, setup);
    // The grab runs in the background; this text is set before the event loop has turned once.
    EXPECT_EQ(model->status(), QStringLiteral("Grabbing the frame\u2026"));
    ASSERT_TRUE(waitUntil([&] { return model->status().startsWith(QStringLiteral("Froze")); }))
        << model->status().toStdString();
    EXPECT_EQ(model->status(),
        QStringLiteral("Froze the frame for 2 s. Drag its right edge to make the freeze longer or shorter."));
    const Clip* still = named(2, QStringLiteral("Freeze frame"));
    ASSERT_NE(still, nullptr);
    EXPECT_DOUBLE_EQ(still->start, 4);
    EXPECT_DOUBLE_EQ(still->duration, 2);
    EXPECT_EQ(model->selection().clipID(), still->id);
    // Key times count from the start of their clip: 4.5 s in the old clip is 4.5 - 4 = 0.5 s in a
    // still that starts at 4.
    EXPECT_EQ(still->transform.x.keys.value(0).t, 0.5) << "the keys keep their pictures";
    const std::optional<MediaItem> item = project().mediaItem(still->mediaID);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isImage);
    EXPECT_EQ(item->name, QStringLiteral("ten freeze frame"));
    EXPECT_EQ(item->size.width, 96);
    // The cut at 4 leaves a piece at 0 and moves the rest to 4 + 2 = 6, while "later" goes from 12
    // to 14. The sound track must show the same numbers, or picture and sound would drift apart.
    for (int t : {2, 3}) {
        QList<double> starts;
        for (const Clip& c : clips(t))
            if (c.name != u"Freeze frame")
                starts.append(c.start);
        // Sorted so that the check depends on the times alone, not on the order in which the
        // pieces were inserted.
        std::sort(starts.begin(), starts.end());
        EXPECT_EQ(starts, (QList<double> {0, 6, 14})) << "track " << t;
    }
    EXPECT_EQ(model->undoLabel(), QStringLiteral("Freeze frame"));
}

TEST_F(SpeedToolsTest, FreezeNeedsAMovieUnderThePlayhead)
{
    load(linkedMovie());
    // 11 s lies in the gap between the movie's end at 10 and "later" at 12, so there is no picture
    // to freeze.
    model->setPlayhead(11);
    (void)freezeFrame(*model, 2, setup);
    EXPECT_EQ(model->status(), SpeedTools::freezeRefusal);
}

// A frame that can't be grabbed is told in an alert, and the "Grabbing …" line goes with it.
TEST_F(SpeedToolsTest, AFailedGrabReplacesItsStatus)
{
    const QString broken = folder->filePath(QStringLiteral("broken.mp4"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file exists but holds no movie, so the tool gets past its first checks and fails only
    // while grabbing.
    f.write(QByteArray(4096, 'x'));
    f.close();
    Project p = linkedMovie();
    p.media[0].url = QUrl::fromLocalFile(broken);
    load(p);
    model->setPlayhead(4);
    (void)freezeFrame(*model, 2, setup);
    EXPECT_EQ(model->status(), QStringLiteral("Grabbing the frame\u2026"));
    // Success would never raise an alert and failure clears the status, so the alert is the thing
    // to wait for.
    ASSERT_TRUE(waitUntil([&] { return !dialogs.alerts.empty(); })) << model->status().toStdString();
    EXPECT_EQ(dialogs.alerts.back().first, QStringLiteral("Couldn't make the freeze frame"));
    EXPECT_TRUE(model->status().isEmpty()) << model->status().toStdString();
    EXPECT_EQ(named(2, QStringLiteral("Freeze frame")), nullptr);
}

// The frozen picture is the one the viewer shows at the playhead: the still starts on that frame,
// and a playhead on a frame just before the clip freezes nothing.
TEST_F(SpeedToolsTest, FreezeStartsOnTheFrameTheViewerShows)
{
    // The playhead is rounded down to a frame: 4.02 * 30 = 120.6 gives frame 120 at 4.0 s, 4.07 *
    // 25 = 101.75 gives frame 101 at 4.04 s, and 4.1 * 24 = 98.4 gives frame 98. Rounding to the
    // nearest would fail the first two.
    const struct {
        std::int64_t fps;
        double playhead, stillAt;
    } cases[] = {{30, 4.02, 4.0}, {25, 4.07, 4.04}, {24, 4.1, 98 / 24.0}};
    for (const auto& c : cases) {
        Project p = linkedMovie();
        p.settings.fps = c.fps;
        load(p);
        model->setPlayhead(c.playhead);
        (void)freezeFrame(*model, 2, setup);
        ASSERT_TRUE(waitUntil([&] { return model->status().startsWith(QStringLiteral("Froze")); }))
            << model->status().toStdString();
        const Clip* still = named(2, QStringLiteral("Freeze frame"));
        ASSERT_NE(still, nullptr);
        EXPECT_EQ(still->start, c.stillAt) << c.fps << " fps";
    }
    // With the clip starting at 1 s, 0.99 * 30 = 29.7 falls on frame 29, which begins at about
    // 0.967 s. Rounding up to frame 30 would wrongly land on the clip.
    Project p = linkedMovie();
    for (int t : {2, 3})
        p.tracks[t].clips[0].start = 1;
    load(p);
    model->setPlayhead(0.99); // frame 29 of 30 fps, before the clip
    (void)freezeFrame(*model, 2, setup);
    EXPECT_EQ(model->status(), SpeedTools::freezeRefusal);
}

TEST_F(SpeedToolsTest, FreezeNearAnEdgeGoesToTheEdge)
{
    // A freeze 0.01 s from an edge moves to that edge and leaves the clip whole, which avoids a
    // sliver shorter than a frame; 0.03 s away, at 9.97, it still splits. 10.0005 shows that a
    // time just past the end is also taken as the end.
    const struct {
        double t, stillAt;
        int pieces; // of the frozen clip on its track
    } cases[] = {{4, 4, 2}, {9.99, 10, 1}, {10.0005, 10, 1}, {0.01, 0, 1}, {9.97, 9.97, 2}};
    for (const auto& c : cases) {
        Project p = linkedMovie();
        MediaItem still = media(5, false, true);
        const std::optional<QUuid> id = SpeedTools::insertFreeze(p, p.tracks[2].clips[0].id, c.t, still, 2);
        ASSERT_TRUE(id) << c.t;
        // No case expects -1, so a still that was never inserted fails the comparison below.
        double stillStart = -1;
        int pieces = 0;
        for (const Clip& clip : p.tracks[2].clips) {
            if (clip.id == *id)
                stillStart = clip.start;
            else if (clip.name == u"ten")
                ++pieces;
        }
        EXPECT_DOUBLE_EQ(stillStart, c.stillAt) << c.t;
        EXPECT_EQ(pieces, c.pieces) << c.t;
        // Nothing overlaps the still on either track.
        for (int t : {2, 3})
            for (const Clip& clip : p.tracks[t].clips) {
                if (clip.id == *id)
                    continue;
                EXPECT_TRUE(clip.end() <= c.stillAt + 1e-9 || clip.start >= c.stillAt + 2 - 1e-9)
                    << c.t << " " << clip.name.toStdString() << " " << clip.start << ".." << clip.end();
            }
    }
    // Half a second past the end is too far to count as the edge. The call returns nothing and
    // must leave the project exactly as it was.
    const Project before = linkedMovie();
    Project p = before;
    EXPECT_FALSE(SpeedTools::insertFreeze(p, p.tracks[2].clips[0].id, 10.5, media(5, false, true), 2));
    EXPECT_EQ(p, before);
}

TEST_F(SpeedToolsTest, ReverseSwapsBothTracksAndReversingAgainRestoresThem)
{
    Project p = linkedMovie();
    for (int t : {2, 3}) {
        p.tracks[t].clips[0].inPoint = 2;
        p.tracks[t].clips[0].duration = 1;
    }
    p.tracks[2].clips[1].start = p.tracks[3].clips[1].start = 3;
    load(p);
    // One id serves both calls, since the swap changes the clip in place and keeps its identity.
    const QUuid id = p.tracks[2].clips[0].id;
    (void)reverseClip(*model, id, setup);
    // Picture and sound are linked, yet they share a single render and so a single row.
    ASSERT_EQ(model->conversions().size(), 1);
    EXPECT_EQ(model->conversions()[0].source.toLocalFile(), QStringLiteral("/ten (reversing)"));
    ASSERT_TRUE(waitUntil([&] { return model->conversions().isEmpty(); }));
    EXPECT_EQ(model->status(), QStringLiteral("ten now plays backwards. Press Reverse again to undo it."));
    // The render holds just the stretch the clip uses, so the in point becomes 0; in a reversal of
    // all 10 s, the footage from 2 to 3 s would begin at 7. The old media and in point are kept in
    // reversedFrom for the way back.
    for (int t : {2, 3}) {
        const Clip& c = clips(t)[0];
        ASSERT_TRUE(c.reversedFrom) << t;
        EXPECT_EQ(c.reversedFrom->mediaID, movie.id);
        EXPECT_DOUBLE_EQ(c.reversedFrom->inPoint, 2);
        EXPECT_DOUBLE_EQ(c.inPoint, 0);
        EXPECT_NE(c.mediaID, movie.id);
    }
    const std::optional<MediaItem> reversed = project().mediaItem(clips(2)[0].mediaID);
    ASSERT_TRUE(reversed);
    EXPECT_EQ(reversed->name, QStringLiteral("ten (reversed)"));
    EXPECT_EQ(model->undoLabel(), QStringLiteral("Reverse"));

    (void)reverseClip(*model, id, setup);
    // Going back needs no render, so the result is there without waiting. The clips must equal the
    // loaded ones in full, not just in their media.
    EXPECT_EQ(model->status(), QStringLiteral("ten plays forwards again."));
    for (int t : {2, 3})
        EXPECT_EQ(clips(t)[0], p.tracks[t].clips[0]) << t;
    EXPECT_TRUE(project().mediaItem(reversed->id)) << "the render stays in the media";
}

TEST_F(SpeedToolsTest, ARenderFailureStaysInItsRowAndIsAlerted)
{
    // Finding no converter makes the render fail without depending on what is installed.
    setup.program = [] { return std::optional<QString>(); };
    load(linkedMovie());
    (void)reverseClip(*model, project().tracks[2].clips[0].id, setup);
    ASSERT_TRUE(waitUntil([&] { return !dialogs.alerts.empty(); }));
    EXPECT_EQ(dialogs.alerts[0].first, QStringLiteral("Couldn't reverse ten"));
    EXPECT_EQ(dialogs.alerts[0].second, CameraVideo::missingConverter);
    // The failed row stays to show its error, so waiting for the conversions to empty would run
    // into the time limit here.
    ASSERT_EQ(model->conversions().size(), 1);
    EXPECT_EQ(model->conversions()[0].error, CameraVideo::missingConverter);
    EXPECT_FALSE(clips(2)[0].reversedFrom);
}

TEST_F(SpeedToolsTest, SmoothSwapsThePictureAloneAndOffRestoresIt)
{
    Project p = linkedMovie();
    for (int t : {2, 3}) {
        p.tracks[t].clips[0].inPoint = 1;
        p.tracks[t].clips[0].speed = 0.5;
        p.tracks[t].clips[0].duration = 1; // half a second of footage
    }
    load(p);
    const QUuid id = p.tracks[2].clips[0].id;
    (void)smoothSlowMotion(*model, id, QStringLiteral("blend"), setup);
    EXPECT_EQ(model->status(), QStringLiteral("Rendering smooth slow motion for ten\u2026"));
    ASSERT_TRUE(waitUntil([&] { return model->conversions().isEmpty(); }));
    EXPECT_EQ(model->status(), QStringLiteral("Smooth slow motion is on for ten."));
    const Clip& picture = clips(2)[0];
    ASSERT_TRUE(picture.smoothFrom);
    EXPECT_EQ(picture.smooth, QStringLiteral("blend"));
    // The slowing is now in the rendered frames: half a second of footage at 0.5 became one
    // second, played at speed 1. The length on the timeline must not change.
    EXPECT_DOUBLE_EQ(picture.speed, 1);
    EXPECT_DOUBLE_EQ(picture.duration, 1);
    EXPECT_EQ(clips(3)[0], p.tracks[3].clips[0]) << "the sound keeps playing the footage";

    (void)reverseClip(*model, id, setup);
    // Reversing is refused while the smooth render is in place, and the clip stays as it was for
    // the next step.
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].first, QStringLiteral("Turn off smooth slow motion first"));

    (void)smoothSlowMotion(*model, id, std::nullopt, setup);
    EXPECT_EQ(model->status(), QStringLiteral("Smooth slow motion off."));
    EXPECT_EQ(clips(2)[0], p.tracks[2].clips[0]);
}

TEST_F(SpeedToolsTest, SmoothIsRefusedForClipsNotSlowedAndDroppedWhenTheSpeedChanged)
{
    // 0.999 is below 1 but too close to normal speed to count as slowed. The last case is slow
    // enough and is refused for its speed curve alone.
    const struct {
        double speed;
        bool ramp;
    } refused[] = {{1, false}, {0.999, false}, {0.5, true}};
    for (const auto& c : refused) {
        Project p = linkedMovie();
        p.tracks[2].clips[0].speed = c.speed;
        if (c.ramp)
            p.tracks[2].clips[0].speedCurve = QList<SpeedPoint> {{0, 1}, {1, 2}};
        load(p);
        (void)smoothSlowMotion(*model, p.tracks[2].clips[0].id, QStringLiteral("flow"), setup);
        EXPECT_EQ(model->status(), SpeedTools::smoothRefusal) << c.speed;
        EXPECT_TRUE(model->conversions().isEmpty());
    }

    Project p = linkedMovie();
    p.tracks[2].clips[0].speed = 0.5;
    p.tracks[2].clips[0].duration = 1;
    load(p);
    const QUuid id = p.tracks[2].clips[0].id;
    (void)smoothSlowMotion(*model, id, QStringLiteral("blend"), setup);
    (void)setSpeed(*model, id, 0.25);
    // The speed changed while the render was still under way. Its row goes away when it ends, but
    // the result was made for 0.5 and must not replace a clip that now runs at 0.25.
    ASSERT_TRUE(waitUntil([&] { return model->conversions().isEmpty(); }));
    EXPECT_FALSE(clips(2)[0].smoothFrom) << "a render of the old speed was swapped in";
    EXPECT_DOUBLE_EQ(clips(2)[0].speed, 0.25);
}

} // namespace

} // namespace tx::test
