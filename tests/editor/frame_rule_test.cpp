// One frame rule for the whole program: the timecode text, the frame steps, the seek and the
// player's choice of frame name the same frame for a time. A typed timecode reads back as typed,
// n steps from 0 show frame n and read n, and the model holds its playhead within the timeline.
#include "support/editor_fixture.h"

#include "editor/frame_grid.h"
#include "editor/playhead_clock.h"
#include "editor/timecode.h"
#include "editor/title_template.h"
#include "platform/sys/frame_rule.h"

#include <QString>
#include <cmath>
#include <limits>

namespace tx::test {
namespace {

constexpr double frInf = std::numeric_limits<double>::infinity();

// "hh:mm:ss:ff" of frame n at a whole rate, counted in integers only.
QString timecodeOfFrame(std::int64_t n, std::int64_t fps)
{
    const std::int64_t s = n / fps;
    return QString::asprintf("%02lld:%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
        static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60), static_cast<long long>(n % fps));
}

// The frame the player shows for the time it is sought to, by its own rule at its frame length.
std::int64_t playerFrame(double soughtTime, std::int64_t fps)
{
    return FrameRule::holding(soughtTime, 1.0 / double(fps));
}

// Every time of frame n a caller can compute (n / fps, n steps of 1 / fps added up, h:m:s + f / fps)
// is held by frame n, at rates that divide a second evenly and rates that do not.
TEST(FrameRule, EveryWayOfReachingAFrameNamesIt)
{
    for (const std::int64_t fps : {24, 25, 30, 50, 60, 7, 48, 90}) {
        const double d = 1.0 / double(fps);
        double summed = 0;
        for (std::int64_t n = 0; n <= 5000; ++n, summed += d) {
            const double divided = double(n) / double(fps);
            const double typed = double(n / fps) + double(n % fps) / double(fps);
            for (const double t : {divided, summed, typed, double(n) * d})
                ASSERT_EQ(FrameRule::holding(t, d), n) << t << " at " << fps;
            ASSERT_EQ(FrameRule::startingAtOrAfter(divided, d), n) << divided << " at " << fps;
        }
        // A time clearly inside a frame is that frame; one clearly before its start the frame before.
        EXPECT_EQ(FrameRule::holding(10 * d + 1e-4 * d, d), 10);
        EXPECT_EQ(FrameRule::holding(10 * d - 1e-4 * d, d), 9);
        EXPECT_EQ(FrameRule::startingAtOrAfter(10 * d + 1e-4 * d, d), 11);
    }
    // Times no timeline holds give a frame, never an undefined conversion.
    const struct {
        double t;
        std::int64_t frame;
    } wild[] = {{std::nan(""), 0}, {frInf, std::int64_t(FrameRule::kMaxFrames)},
        {-frInf, -std::int64_t(FrameRule::kMaxFrames)}, {1e300, std::int64_t(FrameRule::kMaxFrames)}};
    for (const auto& w : wild) {
        EXPECT_EQ(FrameRule::holding(w.t, 1.0 / 30), w.frame) << w.t;
        EXPECT_EQ(FrameRule::startingAtOrAfter(w.t, 1.0 / 30), w.frame) << w.t;
    }
}

// Every timecode of the first hour at 25 fps is read and written back exactly as typed, and names
// the frame the viewer shows at the time it was read as.
TEST(FrameRule, EveryTimecodeOfTheFirstHourAt25ReadsBackAsTyped)
{
    int wrong = 0;
    for (std::int64_t n = 0; n < 25 * 3600; ++n) {
        const QString typed = timecodeOfFrame(n, 25);
        const std::optional<double> t = Timecode::parse(typed, 25);
        ASSERT_TRUE(t) << typed.toStdString();
        if (Timecode::string(*t, 25) != typed || FrameGrid::shownFrame(*t, 25) != n) {
            if (++wrong < 5)
                ADD_FAILURE() << typed.toStdString() << " reads back as "
                              << Timecode::string(*t, 25).toStdString();
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(FrameRule, TypedTimecodesReadBackAtTheOtherRates)
{
    for (const std::int64_t fps : {24, 30, 50, 60}) {
        // Every frame of the first two minutes, then a frame in every 97 up to a hundred hours.
        std::vector<std::int64_t> frames;
        for (std::int64_t n = 0; n < fps * 120; ++n)
            frames.push_back(n);
        for (std::int64_t n = fps * 120; n < fps * 3600 * 100; n += 97 * 1009)
            frames.push_back(n);
        for (const std::int64_t n : frames) {
            const QString typed = timecodeOfFrame(n, fps);
            const std::optional<double> t = Timecode::parse(typed, int(fps));
            ASSERT_TRUE(t) << typed.toStdString();
            ASSERT_EQ(Timecode::string(*t, int(fps)), typed) << fps << " fps";
            // Three pieces are minutes, seconds and frames.
            const QString short3 = QString::asprintf("%lld:%lld:%lld", static_cast<long long>(n / fps / 60),
                static_cast<long long>(n / fps % 60), static_cast<long long>(n % fps));
            ASSERT_EQ(Timecode::string(*Timecode::parse(short3, int(fps)), int(fps)), typed) << fps << " fps";
        }
    }
}

// The timecode names the frame the viewer shows: the one the seek's tick falls in.
TEST(FrameRule, TheTimecodeNamesTheFrameTheViewerShows)
{
    const struct {
        double t;
        int fps;
        const char* text;
    } cases[] = {
        {1.16, 25, "00:00:01:04"}, // 28.999999999999996 frames as floating point computes it
        {6 * (1.0 / 30), 30, "00:00:00:06"}, {0.2 - 1e-9, 30, "00:00:00:06"}, {0.2 - 0.01, 30, "00:00:00:05"},
        {0.04 - 1e-4, 25, "00:00:00:01"}, // within half a 1/600 s tick: the seek shows frame 1
        {59.999, 30, "00:00:59:29"}, {3599.99999, 25, "01:00:00:00"},
        {1.0 - 1e-7, 24, "00:00:01:00"}, // the seconds follow the frame, not the truncated time
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Timecode::string(c.t, c.fps), QString::fromLatin1(c.text)) << c.t << " at " << c.fps;
        EXPECT_EQ(FrameGrid::frameStart(c.t, c.fps),
            FrameGrid::frameTime(FrameGrid::shownFrame(c.t, c.fps), c.fps));
    }
}

class FrameSteps : public EditorFixture {
protected:
    // A ready model with a 400 s clip at the rate.
    void startAt(std::int64_t fps)
    {
        Project p;
        p.settings.fps = fps;
        p.tracks[2].clips = {makeClip("long", 0, 400)};
        makeReadyWith(p);
        model->setSnapping(false);
    }
    // The time of the exact seek the step asked the player for.
    double lastSought()
    {
        EXPECT_FALSE(player->inFlight.empty());
        const double t = player->inFlight.empty() ? std::nan("") : player->inFlight.back().time;
        while (!player->inFlight.empty())
            landSeek();
        return t;
    }
};

// n right-arrow steps from 0 show frame n in the viewer and the timecode reads n, at the five
// usual rates and at rates whose frames do not begin on the seek's 1/600 s ticks.
TEST_F(FrameSteps, NStepsFromZeroShowFrameNAndReadN)
{
    for (const std::int64_t fps : {24, 25, 30, 50, 60, 48, 90, 7}) {
        startAt(fps);
        model->seek(0, true);
        (void)lastSought();
        const std::int64_t steps = std::min<std::int64_t>(fps * 12, 700);
        for (std::int64_t n = 1; n <= steps; ++n) {
            model->step(1);
            const double sought = lastSought();
            ASSERT_EQ(playerFrame(sought, fps), n) << n << " steps at " << fps;
            ASSERT_EQ(FrameGrid::shownFrame(model->playhead(), fps), n) << n << " steps at " << fps;
            ASSERT_EQ(Timecode::string(model->playhead(), int(fps)), timecodeOfFrame(n, fps))
                << n << " steps at " << fps;
        }
        // And back again, one at a time, to frame 0; a further step back stays there.
        for (std::int64_t n = steps - 1; n >= -1; --n) {
            model->step(-1);
            ASSERT_EQ(playerFrame(lastSought(), fps), std::max<std::int64_t>(n, 0)) << fps;
            ASSERT_EQ(Timecode::string(model->playhead(), int(fps)),
                timecodeOfFrame(std::max<std::int64_t>(n, 0), fps));
        }
        EXPECT_EQ(model->playhead(), 0);
    }
}

// A step goes from the frame shown, wherever in it the playhead rests; a second's step (Shift with
// an arrow, the viewer's one-second keys) is a second's worth of whole frames.
TEST_F(FrameSteps, StepsGoFromTheShownFrameToWholeFrames)
{
    startAt(30);
    const struct {
        double from;
        int frames;
        double seconds; // a seconds step instead, when not 0
        std::int64_t shown;
    } cases[] = {
        {1.0 + 0.5 / 30, 1, 0, 31}, // half into frame 30: the next frame starts at 31/30
        {1.0 + 0.99 / 30, 1, 0, 32}, // the seek's tick already shows frame 31: the next is 32
        {1.0 - 1e-9, 1, 0, 31}, {2.0 + 0.3 / 30, -1, 0, 59}, {2.0 + 0.3 / 30, 30, 0, 90},
        {2.0 + 0.3 / 30, 0, 1, 90}, {2.0 + 0.3 / 30, 0, -1, 30}, {0.01, 0, -1, 0}, // not before 0
        {399.99, 0, 1, 12000}, // not past the end
    };
    for (const auto& c : cases) {
        model->setPlayhead(c.from);
        if (c.seconds != 0)
            model->stepSeconds(c.seconds);
        else
            model->step(c.frames);
        const double sought = lastSought();
        EXPECT_EQ(playerFrame(sought, 30), c.shown) << c.from;
        EXPECT_EQ(Timecode::string(model->playhead(), 30), timecodeOfFrame(c.shown, 30)) << c.from;
    }
}

// The model holds its playhead to the timeline, whoever sets it, and what is placed at the playhead
// starts at a finite time on the timeline.
TEST_F(FrameSteps, ThePlayheadIsAlwaysAFiniteTimeOnTheTimeline)
{
    const struct {
        const char* name;
        double asked;
        double held; // with the timeline 400 s long
    } cases[] = {
        {"notANumber", std::nan(""), 0},
        {"negative", -1.5, 0},
        {"minusInfinity", -frInf, 0},
        {"infinity", frInf, 400},
        {"huge", 1e300, 400},
        {"pastTheEnd", 400.5, 400},
        {"inside", 12.5, 12.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAt(30);
        model->setPlayhead(c.asked);
        EXPECT_EQ(model->playhead(), c.held);
        EXPECT_EQ(model->clock().t(), c.held);

        TitleSettings s;
        s.text = QStringLiteral("HELLO");
        (void)model->addTitle(TitleTemplate(QStringLiteral("Hello"), s, -360, 5));
        (void)model->addSolid(RGBA {0, 0, 1, 1}, QStringLiteral("Blue"));
        (void)model->addMarker();
        int placed = 0;
        for (const Track& t : model->project().tracks)
            for (const Clip& clip : t.clips)
                if (clip.name == QStringLiteral("Hello") || clip.name == QStringLiteral("Blue")) {
                    ++placed;
                    EXPECT_TRUE(std::isfinite(clip.start)) << clip.name.toStdString();
                    EXPECT_EQ(clip.start, FrameGrid::frameStart(c.held, 30)) << clip.name.toStdString();
                }
        EXPECT_EQ(placed, 2);
        ASSERT_EQ(model->markers().size(), 1);
        EXPECT_EQ(model->markers()[0].t, FrameGrid::frameStart(c.held, 30));
        // The document can still be written.
        QString error;
        EXPECT_TRUE(Project::encode(model->project(), JsonStyle::sortedPretty, &error))
            << error.toStdString();
    }
    // An empty timeline has one place for the playhead.
    make();
    model->setPlayhead(3);
    EXPECT_EQ(model->playhead(), 0);
}

} // namespace
} // namespace tx::test
