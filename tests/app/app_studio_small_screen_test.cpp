// The studio mode in the composed program, offscreen, on one small screen from the screen seam
// (1280 × 800 and 1024 × 768): the studio bar and the four module windows lie inside the screen
// and apart once each has taken its least size, and where the screen is too low for the
// timeline's window with the docked mixer the mixer is hidden, its key unlit, and the status
// line says so. (Before, on 1280 × 800 the viewer's window lay over the browser's and the
// inspector's ran 15 points past the screen's right edge.)
#include "app_driver.h"

#include "platform/sys/clock.h"
#include "platform/sys/defaults.h"
#include "platform/sys/scheduler.h"
#include "ui/mixer/studio_control_strip.h"
#include "ui/timeline/timeline_panel.h"
#include "ui/window/module_window.h"
#include "ui/window/studio_arrangement.h"
#include "ui/window/studio_geometry.h"
#include "ui/window/workspace.h"

namespace tx::test {

namespace {

class AppStudioSmallScreen : public AppDriver, public testing::WithParamInterface<QSize> {
protected:
    void SetUp() override
    {
        forgetArrangement();
        AppDriver::SetUp();
        const QSize size = GetParam();
        const ScreenInfo screen {QStringLiteral("Small"), QRectF(QPointF(0, 0), QSizeF(size)),
            QRectF(QPointF(0, 0), QSizeF(size))};
        Workspace::Services s = app->workspace().services();
        s.screens = [screen] { return QList<ScreenInfo> {screen}; };
        s.scheduler = &scheduler;
        s.buttonsDown = [] { return false; };
        app->workspace().setServices(s);
        ASSERT_NO_FATAL_FAILURE(start());
    }
    void TearDown() override
    {
        app->workspace().compactMode();
        AppDriver::TearDown();
        forgetArrangement();
    }
    // The process's one store outlives each test's App: nothing arranged here reaches the next.
    static void forgetArrangement()
    {
        Defaults& d = Defaults::standard();
        for (const QString& key : {Workspace::undockedKey, Workspace::studioLayoutKey,
                 Workspace::inspectorHiddenKey, Workspace::mixerDockedKey})
            d.remove(key);
        for (Module m : Modules::allCases())
            d.remove(Workspace::moduleFramePrefix + Modules::rawValue(m));
    }

    ManualClock clock;
    ManualScheduler scheduler {clock};
};

TEST_P(AppStudioSmallScreen, EveryStudioWindowLiesInsideTheScreenApartAtItsLeastSize)
{
    const QRect screen(QPoint(0, 0), GetParam());
    const bool mixerFits = StudioGeometry::holdsMixer(QRectF(screen));
    choose({QStringLiteral("Window"), QStringLiteral("Studio Mode (every module in its own window)")});
    Workspace& ws = app->workspace();
    ASSERT_TRUE(waitUntil(
        [&] {
            for (Module m : Modules::allCases())
                if (!ws.window(m) || !ws.window(m)->isVisible())
                    return false;
            return true;
        },
        5000))
        << "the studio mode left a module in the main window";
    QCoreApplication::sendPostedEvents();

    QList<std::pair<QString, QRect>> frames {{QStringLiteral("studio bar"), app->window().geometry()}};
    for (Module m : Modules::allCases()) {
        QWidget* w = ws.window(m);
        // The size the window takes once its least applies.
        const QRect frame(w->geometry().topLeft(), w->geometry().size().expandedTo(w->minimumSizeHint()));
        frames.append({Modules::title(m), frame});
        EXPECT_GE(frame.width(), int(StudioGeometry::moduleLeastWidth)) << Modules::title(m).toStdString();
    }
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const auto& [name, frame] = frames[i];
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(screen.contains(frame))
            << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        for (qsizetype j = i + 1; j < frames.size(); ++j)
            EXPECT_FALSE(frame.intersects(frames[j].second)) << "meets " << frames[j].first.toStdString();
    }

    // The docked mixer under the studio timeline only where the screen holds it.
    EXPECT_EQ(ws.mixerDocked(), mixerFits);
    auto* timeline = ws.window(Module::timeline)->findChild<TimelinePanel*>();
    ASSERT_TRUE(timeline);
    EXPECT_EQ(timeline->mixerDock() != nullptr, mixerFits);
    if (!mixerFits) {
        EXPECT_EQ(model().status(), StudioArrangement::mixerHiddenText);
        EXPECT_FALSE(StudioControlStrip::mixerDocked()) << "the studio strip's Mixer key would read on";
    }
}

INSTANTIATE_TEST_SUITE_P(SmallScreens, AppStudioSmallScreen,
    testing::Values(QSize(1280, 800), QSize(1024, 768), QSize(1600, 1000)),
    [](const testing::TestParamInfo<QSize>& info) {
        return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
    });

} // namespace

} // namespace tx::test
