// Ctrl+B in the composed program with the playhead between two frames, as a drag of the playhead or
// a scrub leaves it: every clip under it is cut where the frame the viewer shows begins, so the
// right pieces start on that frame and the left ones end there, on each track alike.
#include "app_driver.h"

#include "editor/frame_grid.h"
#include "platform/media/player.h"

namespace tx::test {

namespace {

class AppCutAtPlayhead : public AppDriver { };

struct OffFramePlayhead {
    const char* name;
    double playhead; // timeline seconds at 30 frames a second
};

TEST_F(AppCutAtPlayhead, CtrlBCutsOnTheFrameTheViewerShows)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // A blue solid under a minute of timeline and a red one above it over part of it.
    Project p = model().project();
    const Clip bed = solidClip(QStringLiteral("Blue"), RGBA {0, 0, 1, 1}, 0, 60);
    const Clip over = solidClip(QStringLiteral("Red"), RGBA {1, 0, 0, 1}, 10.0, 30);
    const int bottom = videoTrack();
    const int upper = bottom - 1;
    ASSERT_GE(upper, 0);
    ASSERT_EQ(p.tracks[upper].kind, TrackKind::video);
    p.tracks[bottom].clips = {bed};
    p.tracks[upper].clips = {over};
    (void)model().edit(QStringLiteral("Add clips"), wholeDocument(), [&](Project& q) { q = p; });
    const Project before = model().project();
    const std::int64_t fps = before.settings.fps;
    ASSERT_EQ(fps, 30);
    const std::shared_ptr<Player>& player = app->player();

    for (const OffFramePlayhead& c : {OffFramePlayhead {"a third into frame 762", 25.404},
             OffFramePlayhead {"just before frame 762", 25.399},
             OffFramePlayhead {"a hair before frame 1001, which the player rounds onto", 33.3666},
             OffFramePlayhead {"frame 600's start, on the grid", 20.0}}) {
        SCOPED_TRACE(c.name);
        const double shown = FrameGrid::frameStart(c.playhead, fps);
        model().seek(c.playhead, EditorModel::SeekMode::exact);
        ASSERT_TRUE(waitUntil(
            [&] {
                const std::optional<PlayerFrame> frame = player->currentFrame();
                return frame && std::abs(frame->time - shown) < 1e-9
                    && colourShare(shownImage(*player), qRgb(255, 0, 0), 8) > 0.9;
            },
            20000))
            << "the viewer never showed the frame at " << shown;

        QTest::keyClick(&app->window(), Qt::Key_B, Qt::ControlModifier);

        for (const int track : {bottom, upper}) {
            const QList<Clip> pieces = clips(track);
            ASSERT_EQ(pieces.size(), 2)
                << "track " << track << " was not cut; status: " << model().status().toStdString();
            // A frame is a thirtieth of a second: a cut off the grid misses by far more than this.
            EXPECT_NEAR(pieces[1].start, shown, 1e-9) << "track " << track;
            EXPECT_NEAR(pieces[0].end(), shown, 1e-9) << "track " << track;
            EXPECT_NEAR(pieces[1].end(), pieces[0].start + (track == bottom ? 60.0 : 30.0), 1e-9);
        }
        EXPECT_DOUBLE_EQ(model().playhead(), c.playhead) << "cutting leaves the playhead alone";
        model().undo();
        ASSERT_EQ(model().project(), before) << "one undo takes the cut back";
    }
}

} // namespace

} // namespace tx::test
