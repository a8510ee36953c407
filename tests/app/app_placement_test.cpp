// Placing in the composed program: with the playhead between two frames, a title added from the
// Timeline menu starts on the frame the viewer shows, and the viewer shows it there; a marker added
// from the same menu lands on that frame too. A transition dragged from the browser and dropped
// just beside a cut goes to that cut.
#include "app_driver.h"

#include "editor/frame_grid.h"
#include "platform/media/player.h"

#include <QMimeData>

namespace tx::test {

namespace {

class AppPlacement : public AppDriver { };

TEST_F(AppPlacement, ATitleAddedBetweenFramesStartsOnTheShownFrameAndIsShown)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // A blue solid under a minute of timeline, so the playhead can stand anywhere in it.
    Project p = model().project();
    const Clip bed = solidClip(QStringLiteral("Blue"), RGBA {0, 0, 1, 1}, 0, 60);
    p.tracks[videoTrack()].clips = {bed};
    (void)model().edit(QStringLiteral("Add clip"), wholeDocument(), [&](Project& q) { q = p; });

    const std::int64_t fps = model().project().settings.fps;
    const double playhead = 43.1138; // between frames 1293 (43.1 s) and 1294 at 30 fps
    const double shown = FrameGrid::frameTime(FrameGrid::frameAt(playhead, fps), fps);
    ASSERT_LT(shown, playhead);
    model().seek(playhead, EditorModel::SeekMode::exact);
    const std::shared_ptr<Player>& player = app->player();
    ASSERT_TRUE(waitUntil([&] { return colourShare(shownImage(*player), qRgb(0, 0, 255), 8) > 0.9; }, 20000))
        << "the viewer never showed the blue solid";

    choose({QStringLiteral("Timeline"), QStringLiteral("Add Title"), QStringLiteral("Chapter Card")});
    const QList<Clip> titles = clips(0);
    ASSERT_EQ(titles.size(), 1) << "the menu added no title on the top track";
    EXPECT_EQ(titles[0].start, shown);
    EXPECT_DOUBLE_EQ(model().playhead(), playhead) << "adding a title leaves the playhead alone";
    // The card's orange box over the blue, in the frame at the playhead.
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::optional<PlayerFrame> frame = player->currentFrame();
            return frame && std::abs(frame->time - shown) < 1e-9
                && colourShare(shownImage(*player), qRgb(0xFF, 0xAD, 0x2E), 24) > 0.02;
        },
        20000))
        << "the viewer at the playhead does not show the new title";

    choose({QStringLiteral("Timeline"), QStringLiteral("Add Marker   (M)")});
    ASSERT_EQ(model().markers().size(), 1);
    EXPECT_EQ(model().markers()[0].t, shown);
}

TEST_F(AppPlacement, ATransitionDroppedBesideACutGoesToTheCut)
{
    ASSERT_NO_FATAL_FAILURE(start());
    Project p = model().project();
    Clip whole;
    whole.name = QStringLiteral("clip1080");
    whole.kind = Clip::ClipKind::color;
    whole.solid = RGBA {0.2, 0.4, 0.6, 1};
    whole.duration = 20;
    const int track = videoTrack();
    p.tracks[track].clips = {whole};
    (void)model().edit(QStringLiteral("Add clip"), wholeDocument(), [&](Project& q) { q = p; });
    model().setSnapping(false);
    model().seek(12, EditorModel::SeekMode::exact);
    (void)model().splitAtPlayhead();
    ASSERT_EQ(clips(track).size(), 2);

    // Two points left of the cut, in the middle of the first half's block.
    QMimeData mime;
    mime.setText(QStringLiteral("tr:t.cross-dissolve"));
    ASSERT_NO_FATAL_FAILURE(dropOnLanes(pointAt(track, 12) - QPointF(2, 0), mime, true));
    ASSERT_TRUE(waitUntil([&] { return clips(track)[1].transitionIn.has_value(); }, 5000))
        << "the transition did not reach the cut; status: " << model().status().toStdString();
    EXPECT_FALSE(clips(track)[0].transitionIn) << "no dissolve from nothing at the first half's start";
    EXPECT_EQ(model().status(), QStringLiteral("Added Cross Dissolve into clip1080 at 00:00:12:00."));
}

} // namespace

} // namespace tx::test
