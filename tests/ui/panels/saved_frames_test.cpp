// Remembered frames from a damaged or hostile file: a text no window can take is no frame, and a
// frame smaller than a panel's least is grown before it is fitted, so the panel lies whole on its
// screen once Qt gives it its least.
#include "ui/panels/panel_geometry.h"
#include "ui/panels/panel_manager.h"

#include "platform/sys/defaults.h"
#include "support/editor_fixture.h"
#include "ui/kit/screen_fit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace tx::test {

namespace {

TEST(SavedFrames, OnlyFramesAWindowCanTakeAreRead)
{
    const struct {
        const char* text;
        std::optional<QRectF> frame;
    } cases[] = {
        {"{{100, 200.5}, {380, 460}}", QRectF(100, 200.5, 380, 460)},
        {"{{-1200, 3e2}, {640, 480}}", QRectF(-1200, 300, 640, 480)},
        {"{{nan, inf}, {1e308, -1e308}}", std::nullopt},
        {"{{NaN, 10}, {300, 300}}", std::nullopt},
        {"{{10, 10}, {-infinity, 300}}", std::nullopt},
        {"{{1e308, -1e308}, {300, 300}}", std::nullopt},
        {"{{10, 10}, {0, 300}}", std::nullopt},
        {"{{10, 10}, {300, -5}}", std::nullopt},
        {"{{10, 10}, {300}}", std::nullopt},
        {"{{10, 10}, {300, 300}, {4}}", std::nullopt},
        {"nonsense", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PanelGeometry::frameFromText(QString::fromUtf8(c.text)), c.frame);
    }
}

TEST(SavedFrames, AWindowIsGrownToItsLeastBeforeItIsFitted)
{
    QWidget window;
    window.setMinimumSize(320, 220);
    EXPECT_EQ(ScreenFit::leastSize(&window), QSize(320, 220));
    const QRect area(0, 0, 1600, 1000);
    // Saved 9 × 9 at the screen's right edge: fitted at 9 × 9 it would stay there and grow to 320
    // wide, 311 points past the edge.
    const QRect grown = ScreenFit::atLeastLeast(&window, QRect(1591, 600, 9, 9));
    EXPECT_EQ(grown.size(), QSize(320, 220));
    EXPECT_TRUE(area.contains(ScreenFit::fitted(grown, {}, area)));
}

class SavedPanelFrames : public EditOps {
protected:
    void SetUp() override
    {
        EditOps::SetUp();
        Clip a = makeClip(QStringLiteral("Beach.mov"), 0, 4);
        Project p;
        p.tracks[2].clips = {a};
        load(p);
        clip = a.id;
        PanelManager::Setup setup;
        setup.defaults = &defaults;
        setup.pointer = [] { return QPointF(300, 400); };
        setup.screens = [] {
            return QList<PanelManager::Screen> {{QRectF(0, 0, 1600, 1000), QRectF(0, 0, 1600, 1000)}};
        };
        manager = std::make_unique<PanelManager>(model.get(), setup);
    }
    void TearDown() override { manager.reset(); }

    Defaults defaults;
    QUuid clip;
    std::unique_ptr<PanelManager> manager;
};

TEST_F(SavedPanelFrames, AHostileRememberedFrameOpensThePanelWholeOnItsScreen)
{
    const QRect screen(0, 0, 1600, 1000);
    const struct {
        const char* text;
        bool unreadable; // no frame: the panel opens at its own size beside the pointer
    } cases[] = {
        {"{{nan, inf}, {1e308, -1e308}}", true},
        {"{{1e308, 5}, {400, 640}}", true},
        {"{{1595, 5}, {2, 2}}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        defaults.setString(QStringLiteral("tx.panelFrame.clip"), QString::fromUtf8(c.text));
        manager->open(PanelKind::clip(clip));
        QWidget* panel = manager->panel(PanelKind::clip(clip));
        ASSERT_TRUE(panel);
        EXPECT_TRUE(screen.contains(panel->frameGeometry()))
            << panel->x() << "," << panel->y() << " " << panel->width() << "x" << panel->height();
        const QSize least = ScreenFit::leastSize(panel);
        EXPECT_GE(panel->width(), least.width());
        EXPECT_GE(panel->height(), least.height());
        if (c.unreadable) {
            EXPECT_EQ(panel->size(), manager->contentSize(PanelKind::clip(clip)).toSize());
            // Beside the pointer, 20 points right and 40 above it, its frame kept on the screen.
            EXPECT_EQ(panel->geometry().left(), 320);
            EXPECT_NEAR(panel->geometry().top(), 360, 2);
        }
        manager->close(PanelKind::clip(clip));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

} // namespace tx::test
