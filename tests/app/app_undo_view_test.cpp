// Undo and redo in the composed program redraw the viewer at once: a title undone leaves the
// picture without waiting for the next seek, and comes back on redo.
#include "app_driver.h"

#include "platform/media/player.h"

namespace tx::test {
namespace {

class AppUndoView : public AppDriver { };

TEST_F(AppUndoView, UndoAndRedoOfATitleRedrawTheViewer)
{
    ASSERT_NO_FATAL_FAILURE(start());
    Project p = model().project();
    const Clip bed = solidClip(QStringLiteral("Blue"), RGBA {0, 0, 1, 1}, 0, 30);
    p.tracks[videoTrack()].clips = {bed};
    (void)model().edit(QStringLiteral("Add clip"), wholeDocument(), [&](Project& q) { q = p; });
    model().seek(10, EditorModel::SeekMode::exact);
    const std::shared_ptr<Player>& player = app->player();
    const QRgb orange = qRgb(0xFF, 0xAD, 0x2E);
    const auto titleShown = [&] { return colourShare(shownImage(*player), orange, 24) > 0.02; };
    const auto bedOnly = [&] {
        const QImage image = shownImage(*player);
        return colourShare(image, qRgb(0, 0, 255), 8) > 0.9 && colourShare(image, orange, 24) < 0.002;
    };
    ASSERT_TRUE(waitUntil(bedOnly, 20000)) << "the viewer never showed the blue solid";

    choose({QStringLiteral("Timeline"), QStringLiteral("Add Title"), QStringLiteral("Chapter Card")});
    ASSERT_EQ(clips(0).size(), 1) << "the menu added no title on the top track";
    ASSERT_TRUE(waitUntil(titleShown, 20000)) << "the viewer does not show the new title";

    // Nothing but the undo and redo themselves: no click, no seek.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        model().undo();
        EXPECT_TRUE(clips(0).isEmpty());
        EXPECT_TRUE(waitUntil(bedOnly, 20000)) << "the viewer still shows the undone title";
        model().redo();
        EXPECT_EQ(clips(0).size(), 1);
        EXPECT_TRUE(waitUntil(titleShown, 20000)) << "the viewer does not show the redone title";
    }
}

} // namespace
} // namespace tx::test
