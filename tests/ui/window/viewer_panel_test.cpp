#include "ui/window/viewer_panel.h"

#include "editor/edit_ops_fixture.h"
#include "platform/media/pixel_buffer.h"
#include "ui/kit/key.h"
#include "ui/kit/label2.h"
#include "ui/theme/look.h"
#include "ui/window/player_surface.h"
#include "ui/window/viewer_hint.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace tx::test {
namespace {

class ViewerPanelTest : public EditOps {
protected:
    void SetUp() override
    {
        makeReady();
        viewer = std::make_unique<ViewerPanel>(*model, Look::studio(), nullptr, nullptr);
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
    surface.setFrame(PlayerFrame {buffer, 0.0});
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

} // namespace
} // namespace tx::test
