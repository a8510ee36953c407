// Everything placed at the playhead starts on the frame the viewer shows there, whichever caller
// places it: titles, solids, markers, keyframe times and drops of media, at the project's rate.
#include "dialog_fakes.h"

#include "editor/frame_grid.h"
#include "editor/title_template.h"

#include <algorithm>
#include <cmath>

namespace tx::test {

namespace {

TEST(FrameGrid, TheFrameHoldingATimeAndWhereItIsDrawn)
{
    struct Case {
        double t;
        std::int64_t fps;
        std::int64_t frame;
        double start;
    };
    const Case cases[] = {
        {43.1138, 30, 1293, 43.1}, {10.87, 30, 326, 326 / 30.0}, {25.8115, 25, 645, 25.8},
        {25.8115, 24, 619, 619 / 24.0}, {1293 / 30.0, 30, 1293, 1293 / 30.0}, // on a frame: that frame
        {1293 / 30.0 - 1e-9, 30, 1293, 1293 / 30.0}, // a hair before it, as the player counts
        // The viewer is sought to the playhead on the 1/600 s clock: within half a tick before a
        // frame it shows that frame.
        {1293 / 30.0 - 1e-5, 30, 1292, 1293 / 30.0}, {1293 / 30.0 - 1e-3, 30, 1292, 1292 / 30.0},
        {0, 30, 0, 0}, {0.999, 0, 0, 0}, // a stored rate below 2 runs at 1 a second
        {2.5, 1, 2, 2},
        {0.2, 7, 1, 86 / 600.0}, // a rate that does not divide 600: drawn on the 1/600 s clock
        {1.0005, 2000, 1000, 1.0}, // rates above 1000 run at 1000
        {360000.0 - 0.01, 30, 10799999, 10799999 / 30.0}, // a hundred hours in
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrameGrid::frameAt(c.t, c.fps), c.frame) << c.t << " at " << c.fps;
        EXPECT_EQ(FrameGrid::frameStart(c.t, c.fps), c.start) << c.t << " at " << c.fps;
    }
    EXPECT_TRUE(std::isnan(FrameGrid::frameStart(std::nan(""), 30)));
    // A frame's start is its own frame.
    for (std::int64_t fps : {24, 25, 30, 7})
        for (std::int64_t n : {0, 1, 599, 1293, 86399})
            EXPECT_EQ(FrameGrid::frameAt(FrameGrid::frameTime(n, fps), fps), n) << n << " at " << fps;
}

class AtThePlayhead : public DialogFixture {
protected:
    static MediaItem movie(double duration)
    {
        MediaItem m;
        m.name = QStringLiteral("shot");
        m.url = QUrl::fromLocalFile(QStringLiteral("/nonexistent/shot.mov"));
        m.duration = duration;
        m.hasVideo = true;
        return m;
    }
    // A project at the rate with one clip on "Video 1" so that drops are not sent to 0.
    void startAt(std::int64_t fps)
    {
        Project p;
        p.settings.fps = fps;
        p.media = {movie(3)};
        p.tracks[2].clips = {makeClip("bed", 0, 200, p.media[0].id)};
        start(p);
        model->setSnapping(false);
    }
    const Clip* clipNamed(const QString& name) const
    {
        for (const Track& t : model->project().tracks)
            for (const Clip& c : t.clips)
                if (c.name == name)
                    return &c;
        return nullptr;
    }
};

// The playhead a little and almost a whole frame past frame 1293 (43.1 s at 30 fps), at each rate.
TEST_F(AtThePlayhead, TitlesSolidsMarkersKeysAndDropsStartOnTheShownFrame)
{
    for (const std::int64_t fps : {24, 25, 30}) {
        for (const double into : {0.1, 0.5, 0.97}) {
            startAt(fps);
            const double frame = 1.0 / double(fps);
            const std::int64_t n = 1293;
            const double shown = FrameGrid::frameTime(n, fps);
            const double playhead = (double(n) + into) * frame;
            ASSERT_EQ(FrameGrid::frameAt(playhead, fps), n);
            model->setPlayhead(playhead);
            const std::string where
                = std::to_string(fps) + " fps, " + std::to_string(into) + " into the frame";

            EXPECT_EQ(model->playheadFrame(), shown) << where;
            TitleSettings s;
            s.text = QStringLiteral("LOWER THIRD");
            (void)model->addTitle(TitleTemplate(QStringLiteral("Lower third"), s, -360, 5));
            ASSERT_TRUE(clipNamed(QStringLiteral("Lower third"))) << where;
            EXPECT_EQ(clipNamed(QStringLiteral("Lower third"))->start, shown) << where;
            // The viewer draws frame n at `shown`: the new title is in it.
            EXPECT_TRUE(clipNamed(QStringLiteral("Lower third"))->contains(shown)) << where;

            (void)model->addSolid(RGBA {1, 0, 0, 1}, QStringLiteral("Red"));
            ASSERT_TRUE(clipNamed(QStringLiteral("Red"))) << where;
            EXPECT_EQ(clipNamed(QStringLiteral("Red"))->start, shown) << where;

            (void)model->addMarker();
            ASSERT_EQ(model->markers().size(), 1) << where;
            EXPECT_EQ(model->markers()[0].t, shown) << where;
            // A time given by a caller lands on its frame too.
            (void)model->addMarker((double(n) + 10 + into) * frame);
            ASSERT_EQ(model->markers().size(), 2) << where;
            EXPECT_EQ(model->markers()[1].t, FrameGrid::frameTime(n + 10, fps)) << where;

            const Clip bed = *clipNamed(QStringLiteral("bed"));
            EXPECT_EQ(model->keyTime(bed), shown - bed.start) << where;
            Clip late = bed;
            late.start = shown + 1;
            EXPECT_EQ(model->keyTime(late), 0) << where;

            const MediaItem item = model->project().media[0];
            EXPECT_EQ(model->dropStart(item, playhead), shown) << where;
            (void)model->place(item, 1, playhead);
            const QList<Clip>& onTrack = model->project().tracks[1].clips;
            const auto placed = std::find_if(
                onTrack.cbegin(), onTrack.cend(), [&](const Clip& c) { return c.mediaID == item.id; });
            ASSERT_NE(placed, onTrack.cend()) << where;
            EXPECT_EQ(placed->start, shown) << where;
        }
    }
}

TEST_F(AtThePlayhead, ADropSnappedToAnEdgeStillStartsOnAFrame)
{
    startAt(30);
    Project p = model->project();
    p.tracks[1].clips = {makeClip("off the grid", 0, 10.0123, p.media[0].id)};
    (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
    model->setSnapping(true);
    const MediaItem item = model->project().media[0];
    // The pointer near the clip's end snaps to it, and the drop starts on the frame after the
    // clip's last one (frame 300, at 10.0 s, still shows it): the two meet without an overlap.
    const double start = model->dropStart(item, 10.02);
    EXPECT_EQ(start, FrameGrid::frameTime(301, 30));
    EXPECT_EQ(FrameGrid::frameStart(start, 30), start);
}

TEST_F(AtThePlayhead, MarkersOnOneFrameAreOneMarker)
{
    startAt(30);
    (void)model->addMarker(1.0);
    (void)model->addMarker(1.02); // the same frame: the viewer cannot tell them apart
    EXPECT_EQ(model->status(), QStringLiteral("There's already a marker here."));
    EXPECT_EQ(model->markers().size(), 1);
    (void)model->addMarker(1.034); // the next frame
    ASSERT_EQ(model->markers().size(), 2);
    EXPECT_EQ(model->markers()[1].t, 31 / 30.0);
}

} // namespace

} // namespace tx::test
