// Frames at the end and at a snapped edge: End and playback that reaches the end stop on the last
// frame, so the timecode names the picture the viewer shows there; and a drag that snaps to an edge
// off the frame grid (a caption timed by the sound) lands on the frame boundary where the viewer
// shows that edge (6.091 s at 30 fps, frame 182.73, is shown from frame 183 at 6.1 s).
#include "support/editor_fixture.h"

#include "editor/frame_grid.h"
#include "editor/timecode_box_model.h"
#include "editor/track_names.h"
#include "editor/viewport.h"

#include <cmath>
#include <functional>

namespace tx::test {
namespace {

class FramesAtTheEnd : public EditorFixture {
protected:
    void SetUp() override { makeReady(); }

    // A timeline of one clip `duration` seconds long at `fps`.
    void loadTimeline(std::int64_t fps, double duration)
    {
        Project p;
        p.settings.fps = fps;
        p.tracks[2].clips = {makeClip(QStringLiteral("Shot"), 0, duration)};
        putProject(p);
        scheduler.advance(0.2);
        while (!player->inFlight.empty())
            landSeek();
    }
};

// "hh:mm:ss:ff" of frame n at fps.
QString endFrameTimecode(std::int64_t n, std::int64_t fps)
{
    const std::int64_t s = n / fps;
    return QString::asprintf("%02lld:%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
        static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60), static_cast<long long>(n % fps));
}

TEST_F(FramesAtTheEnd, EndAndThePlaybacksEndNameTheLastFrameShown)
{
    struct Case {
        std::int64_t fps;
        double duration;
        std::int64_t lastFrame; // the last frame of the timeline, the last picture there is
    };
    const Case cases[] = {
        {30, 70, 2099}, // 00:01:09:29, not 00:01:10:00
        {25, 10.01, 250}, // a length off the grid: frame 250 begins before the end
        {24, 5, 119},
        {60, 3.5, 209},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duration << " s at " << c.fps << " fps");
        loadTimeline(c.fps, c.duration);
        TimecodeBoxModel box(*model, false);

        model->goToEnd();
        EXPECT_EQ(FrameGrid::shownFrame(model->playhead(), c.fps), c.lastFrame);
        EXPECT_EQ(box.readout(), endFrameTimecode(c.lastFrame, c.fps));
        ASSERT_FALSE(player->inFlight.empty());
        EXPECT_EQ(FrameGrid::shownFrame(player->inFlight.back().time, c.fps), c.lastFrame);
        while (!player->inFlight.empty())
            landSeek();

        // Play from there starts again at the beginning; playback that reaches the end stops on
        // the same frame.
        model->togglePlay();
        EXPECT_DOUBLE_EQ(model->playhead(), 0);
        while (!player->inFlight.empty())
            landSeek();
        player->time = c.duration;
        scheduler.advance(1.0 / 30);
        EXPECT_FALSE(model->playing());
        EXPECT_EQ(FrameGrid::shownFrame(model->playhead(), c.fps), c.lastFrame);
        EXPECT_EQ(box.readout(), endFrameTimecode(c.lastFrame, c.fps));

        // Home is frame 0.
        model->goToStart();
        EXPECT_EQ(box.readout(), QStringLiteral("00:00:00:00"));
        while (!player->inFlight.empty())
            landSeek();
    }
}

// Edges where Auto Captions times its lines: at sound times, between frames.
class SnapLanding : public EditOps {
protected:
    void loadAt(std::int64_t fps)
    {
        Project p;
        p.settings.fps = fps;
        Track captions;
        captions.kind = TrackKind::video;
        captions.name = captionsTrackName;
        for (const auto& [from, to] : {std::pair {0.010, 1.686}, std::pair {1.686, 6.091}}) {
            Clip line = makeClip(QStringLiteral("Line"), from, to - from);
            line.kind = Clip::ClipKind::title;
            line.title = TitleSettings {};
            captions.clips.append(line);
        }
        p.tracks.prepend(captions);
        p.media = {media(60)};
        // "Shot" on Video 1 (track 3 below the captions), 4 s from 20 s; "Short", 1 s from 30 s.
        p.tracks[3].clips = {makeClip(QStringLiteral("Shot"), 20, 4, p.media[0].id),
            makeClip(QStringLiteral("Short"), 30, 1, p.media[0].id)};
        p.tracks[3].clips[0].inPoint = 10;
        load(p);
        model->viewport().setPps(80); // 0.1 s within reach
        model->setSnapping(true);
    }

public:
    Clip clipNamed(const QString& name) const
    {
        for (const Clip& c : project().tracks[3].clips)
            if (c.name == name)
                return c;
        ADD_FAILURE() << "no clip " << name.toStdString();
        return {};
    }
};

TEST_F(SnapLanding, ADragThatSnapsToAnEdgeOffTheGridLandsOnItsFrame)
{
    using Source = EditorModel::EditSource;
    struct Case {
        const char* what;
        std::function<void(EditorModel&, const SnapLanding&)> drag;
        std::function<double(const SnapLanding&)> landed;
        double edge; // the caption edge it met
    };
    const Case cases[] = {
        {"a start dragged beside a caption's end",
            [](EditorModel& m, const SnapLanding& f) {
                (void)m.move(f.clipNamed("Shot").id, 6.07, std::nullopt, Source::dragged);
            },
            [](const SnapLanding& f) { return f.clipNamed("Shot").start; }, 6.091},
        {"an end dragged beside a caption's start",
            [](EditorModel& m, const SnapLanding& f) {
                (void)m.move(f.clipNamed("Short").id, 0.70, std::nullopt, Source::dragged);
            },
            [](const SnapLanding& f) { return f.clipNamed("Short").end(); }, 1.686},
        {"a left edge dragged beside a caption's end",
            [](EditorModel& m, const SnapLanding& f) {
                (void)m.move(f.clipNamed("Shot").id, 8, std::nullopt, Source::typed);
                (void)m.trim(f.clipNamed("Shot").id, 6.12, std::nullopt, Source::dragged);
            },
            [](const SnapLanding& f) { return f.clipNamed("Shot").start; }, 6.091},
        {"a right edge dragged beside a caption's end",
            [](EditorModel& m, const SnapLanding& f) {
                (void)m.move(f.clipNamed("Shot").id, 2, std::nullopt, Source::typed);
                (void)m.trim(f.clipNamed("Shot").id, std::nullopt, 6.05, Source::dragged);
            },
            [](const SnapLanding& f) { return f.clipNamed("Shot").end(); }, 6.091},
    };
    for (const std::int64_t fps : {30, 25})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << fps << " fps");
            loadAt(fps);
            c.drag(*model, *this);
            const double t = c.landed(*this);
            EXPECT_TRUE(onFrameGrid(t, fps)) << t << " is frame " << t * double(fps);
            // The first frame boundary at or after the edge: where the viewer shows what it changes.
            EXPECT_DOUBLE_EQ(t, FrameGrid::atOrAfter(c.edge, fps));
        }

    // A drop beside the edge starts on its frame too.
    loadAt(30);
    EXPECT_DOUBLE_EQ(model->dropStart(project().media[0], 6.06), 6.1);
}

} // namespace
} // namespace tx::test
