#include "ui/window/viewer_panel.h"

#include "platform/media/pixel_buffer.h"
#include "platform/media/player_frame.h"
#include "render/media_preview_player.h"
#include "support/editor_fixture.h"
#include "ui/kit/key.h"
#include "ui/kit/label2.h"
#include "ui/theme/look.h"
#include "ui/window/player_surface.h"
#include "ui/window/timecode_box.h"
#include "ui/window/viewer_hint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <gtest/gtest.h>
#include <map>

namespace tx::test {
namespace {

class ViewerPanelTest : public EditOps {
protected:
    void SetUp() override
    {
        makeReady();
        viewer = std::make_unique<ViewerPanel>(*model, Look::studio(), nullptr);
        viewer->resize(900, 600);
        viewer->show();
    }
    void TearDown() override { viewer.reset(); }
    std::unique_ptr<ViewerPanel> viewer;
};

TEST_F(ViewerPanelTest, HintShowsOnlyOnAnEmptyTimeline)
{
    EXPECT_TRUE(viewer->hint()->isVisible());
    load(sample());
    EXPECT_FALSE(viewer->hint()->isVisible());
    load(Project());
    EXPECT_TRUE(viewer->hint()->isVisible());
}

TEST_F(ViewerPanelTest, TallProjectIsPillarboxedAndLabelled)
{
    Project p;
    p.settings.width = 1080;
    p.settings.height = 1920;
    p.settings.fps = 30;
    load(p);
    EXPECT_EQ(viewer->formatLabel()->text(), QStringLiteral("1080×1920 · 30 fps"));
    const QRect picture = viewer->picture()->rect();
    const QRect surface = viewer->surface()->geometry();
    EXPECT_EQ(surface.height(), picture.height());
    EXPECT_NEAR(double(surface.width()) / surface.height(), 1080.0 / 1920.0, 0.01);
    EXPECT_NEAR(surface.center().x(), picture.center().x(), 1);
}

TEST_F(ViewerPanelTest, PlayKeyTurnsIntoTheLitPauseKeyWhilePlaying)
{
    load(sample());
    EXPECT_TRUE(viewer->playKey()->isVisible());
    EXPECT_FALSE(viewer->pauseKey()->isVisible());
    model->togglePlay();
    ASSERT_TRUE(model->playing());
    EXPECT_FALSE(viewer->playKey()->isVisible());
    EXPECT_TRUE(viewer->pauseKey()->isVisible());
    EXPECT_TRUE(viewer->pauseKey()->lit());
}

TEST_F(ViewerPanelTest, EmptyStatusRemovesTheLine)
{
    model->setStatus(QStringLiteral("Hello"));
    EXPECT_TRUE(viewer->statusLine()->isVisible());
    EXPECT_EQ(viewer->statusLine()->text(), QStringLiteral("Hello"));
    model->setStatus({});
    EXPECT_FALSE(viewer->statusLine()->isVisible());
}

TEST_F(ViewerPanelTest, SafeKeyLightsWithTheFrame)
{
    viewer->safeKey()->click();
    EXPECT_TRUE(viewer->surface()->safeFrame());
    EXPECT_TRUE(viewer->safeKey()->lit());
    viewer->safeKey()->click();
    EXPECT_FALSE(viewer->surface()->safeFrame());
    EXPECT_FALSE(viewer->safeKey()->lit());
}

// Narrowing the panel step by step hides the row's pieces in one order, the format label first and
// the frame steps last, and only as many as needed: whatever is shown lies at full size inside the
// padded panel. Widening it again brings every piece back.
TEST_F(ViewerPanelTest, NarrowPanelHidesTheLeastNeededTransportPiecesFirst)
{
    // Inside another widget, as in the compact layout: a window would not shrink below its layout.
    QWidget holder;
    auto* viewer = new ViewerPanel(*model, Look::studio(), nullptr, &holder);
    holder.resize(1000, 400);
    holder.show();
    auto key = [viewer](const QString& name) {
        for (Key* k : viewer->findChildren<Key*>())
            if (k->accessibleName() == name)
                return static_cast<QWidget*>(k);
        ADD_FAILURE() << "no key " << name.toStdString();
        return static_cast<QWidget*>(nullptr);
    };
    const QList<QWidget*> order {viewer->formatLabel(), key(QStringLiteral("-1s")),
        key(QStringLiteral("+1s")), key(QStringLiteral("backward.end.fill")),
        key(QStringLiteral("forward.end.fill")), viewer->loopKey(),
        key(QStringLiteral("backward.frame.fill")), key(QStringLiteral("forward.frame.fill"))};
    QHBoxLayout* row = viewer->transportRow();
    const int spacing = row->spacing();
    // Play, the timecode and Safe never give way: below their width nothing more can be done.
    const int smallest = viewer->playKey()->sizeHint().width() + viewer->timecode()->minimumSizeHint().width()
        + viewer->safeKey()->sizeHint().width() + 2 * spacing + 20;

    int hiddenBefore = 0;
    for (int width = 1000; width >= smallest; width -= 10) {
        SCOPED_TRACE(width);
        viewer->resize(width, 400);
        int hidden = 0;
        while (hidden < order.size() && order[hidden]->isHidden())
            ++hidden;
        for (int i = hidden; i < order.size(); ++i)
            EXPECT_FALSE(order[i]->isHidden()) << "pieces give way in order";
        EXPECT_GE(hidden, hiddenBefore);
        hiddenBefore = hidden;

        const QRect content = viewer->rect().marginsRemoved(viewer->contentLayout()->contentsMargins());
        for (int i = 0; i < row->count(); ++i) {
            QWidget* piece = row->itemAt(i)->widget();
            if (!piece || piece->isHidden())
                continue;
            EXPECT_TRUE(content.contains(piece->geometry())) << piece->accessibleName().toStdString();
            EXPECT_GE(piece->width(), piece->minimumSizeHint().width())
                << piece->accessibleName().toStdString();
        }
        // Only as many as needed: with the last hidden piece back, the row would not fit.
        if (hidden > 0) {
            order[hidden - 1]->setHidden(false);
            row->invalidate();
            EXPECT_GT(row->minimumSize().width(), content.width());
            order[hidden - 1]->setHidden(true);
        }
    }
    EXPECT_EQ(hiddenBefore, order.size()) << "the narrowest width hides every piece that gives way";
    viewer->resize(1000, 400);
    for (QWidget* piece : order)
        EXPECT_FALSE(piece->isHidden());
}

TEST(PlayerSurface, AspectFitLetterboxes)
{
    EXPECT_EQ(PlayerSurface::aspectFit(QRectF(0, 0, 400, 100), 2.0), QRectF(100, 0, 200, 100));
    EXPECT_EQ(PlayerSurface::aspectFit(QRectF(0, 0, 100, 400), 2.0), QRectF(0, 175, 100, 50));
    EXPECT_EQ(PlayerSurface::safeRect(QRectF(0, 0, 200, 100)), QRectF(10, 5, 180, 90));
}

// The dashed frame lies at 90 % of the surface: white dashes on the safe rectangle's edge, none
// just inside or outside it; the picture is fitted and letterboxed in black.
TEST(PlayerSurface, PaintsThePictureAndTheSafeFrame)
{
    PlayerSurface surface(nullptr);
    surface.resize(200, 100);
    auto buffer = std::make_shared<PixelBuffer>(100, 100);
    for (int y = 0; y < 100; ++y) {
        std::uint8_t* row = buffer->row(y);
        for (int x = 0; x < 100; ++x) {
            row[4 * x + 0] = 0; // B
            row[4 * x + 1] = 0; // G
            row[4 * x + 2] = 255; // R
            row[4 * x + 3] = 255;
        }
    }
    surface.setFrame(MediaPreviewPlayer::frame(PlayerFrame {buffer, 0.0}));
    surface.setSafeFrame(true);
    QImage image(200, 100, QImage::Format_ARGB32);
    surface.render(&image);

    EXPECT_EQ(image.pixelColor(5, 50), QColor(Qt::black)) << "letterbox";
    EXPECT_EQ(image.pixelColor(100, 30), QColor(Qt::red)) << "picture, square, centred";
    // The top edge of the safe frame runs along y = 5 from x = 10; the first dash is 6 px long.
    const QColor dash = image.pixelColor(12, 5);
    EXPECT_GT(dash.green(), 60);
    EXPECT_LT(dash.green(), 140) << "white at 35 % over black";
    EXPECT_EQ(image.pixelColor(12, 8), QColor(Qt::black)) << "inside the frame, outside the picture";
    EXPECT_EQ(image.pixelColor(12, 2), QColor(Qt::black)) << "outside the frame";
    EXPECT_EQ(image.pixelColor(18, 5), QColor(Qt::black)) << "a gap of the dash";

    surface.setSafeFrame(false);
    surface.render(&image);
    EXPECT_EQ(image.pixelColor(12, 5), QColor(Qt::black));
}

// A preview player that shows pictures: it keeps the sinks the surfaces add.
class FramesPlayer : public FakePlayer {
public:
    ObserverToken addFrameSink(FrameSink sink) override
    {
        sinks[++last] = std::move(sink);
        return last;
    }
    void removeFrameSink(ObserverToken token) override { sinks.erase(token); }
    void show(const PreviewFrame& frame)
    {
        for (auto& entry : sinks)
            entry.second(frame);
    }
    std::map<ObserverToken, FrameSink> sinks;
    ObserverToken last = 0;
};

// The surface takes its frames through the editor's preview player: one sink while it shows that
// player (setting the same player again keeps it), none once it is gone.
TEST(PlayerSurface, TakesTheFramesOfThePreviewPlayerAndLetsGoOfItsSink)
{
    FramesPlayer player;
    auto buffer = std::make_shared<PixelBuffer>(16, 9);
    {
        PlayerSurface surface(&player);
        EXPECT_EQ(player.sinks.size(), 1u);
        surface.setPlayer(&player);
        EXPECT_EQ(player.sinks.size(), 1u);
        EXPECT_EQ(player.last, 1u);
        player.show(MediaPreviewPlayer::frame(PlayerFrame {buffer, 2.5}));
        ASSERT_TRUE(surface.frame());
        EXPECT_EQ(surface.frame()->time, 2.5);
        EXPECT_EQ(surface.frame()->bits, buffer->data());
        EXPECT_EQ(surface.frame()->width, 16);
        surface.setPlayer(nullptr);
        EXPECT_TRUE(player.sinks.empty());
        surface.setPlayer(&player);
        EXPECT_EQ(player.sinks.size(), 1u);
    }
    EXPECT_TRUE(player.sinks.empty());
}

} // namespace
} // namespace tx::test
