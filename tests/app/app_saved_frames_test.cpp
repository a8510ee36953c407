// Window frames from a damaged or hostile settings file, in the composed program offscreen on a
// 1600 × 1000 screen from the screen seam: a saved layout whose main frame holds no numbers a
// window can take leaves the main window at its default frame (before, it put the window at
// 1591,991 with 9 × 9 points on the screen), and an undocked module saved smaller than its least
// opens whole on the screen at its least (before, it was fitted at 9 × 9 against the right edge
// and grew 311 of its 320 points past it).
#include "app_driver.h"

#include "platform/sys/defaults.h"
#include "ui/window/studio_geometry.h"
#include "ui/window/workspace.h"

#include <nlohmann/json.hpp>

namespace tx::test {

namespace {

const ScreenInfo wide {QStringLiteral("Wide"), QRectF(0, 0, 1600, 1000), QRectF(0, 0, 1600, 1000)};

class AppSavedFrames : public AppDriver {
protected:
    void SetUp() override
    {
        forget();
        AppDriver::SetUp();
    }
    void TearDown() override
    {
        app->workspace().compactMode();
        AppDriver::TearDown();
        forget();
    }
    static void forget()
    {
        Defaults& d = Defaults::standard();
        for (const QString& key : {Workspace::undockedKey, Workspace::workspacesKey, Workspace::startupKey,
                 Workspace::studioLayoutKey, Workspace::inspectorHiddenKey})
            d.remove(key);
        for (Module m : Modules::allCases())
            d.remove(Workspace::moduleFramePrefix + Modules::rawValue(m));
    }
    // The App made anew on the settings given, on the one wide screen, and shown.
    void startOn(const nlohmann::json& settings)
    {
        for (auto it = settings.begin(); it != settings.end(); ++it)
            Defaults::standard().setValue(QString::fromStdString(it.key()), it.value());
        rebuildApp(appOptions());
        Workspace::Services s = app->workspace().services();
        s.screens = [] { return QList<ScreenInfo> {wide}; };
        app->workspace().setServices(s);
        ASSERT_NO_FATAL_FAILURE(start());
    }
};

TEST_F(AppSavedFrames, ASavedMainFrameOfNoNumbersLeavesTheMainWindowAtItsDefault)
{
    const char* frames[]
        = {"{{nan, inf}, {1e308, -1e308}}", "{{1e308, 20}, {1500, 940}}", "{{40, 40}, {0, 0}}"};
    for (const char* frame : frames) {
        SCOPED_TRACE(frame);
        ASSERT_NO_FATAL_FAILURE(
            startOn({{"tx.workspaces", {{"W", {{"main", frame}}}}}, {"tx.startupWorkspace", "W"}}));
        const QRect before = app->window().geometry();
        ASSERT_TRUE(
            waitUntil([&] { return model().status() == QStringLiteral("Layout \"W\" loaded."); }, 5000))
            << "the startup layout never opened; status: " << model().status().toStdString();
        EXPECT_EQ(app->window().geometry(), before);
        EXPECT_GE(app->window().width(), 900);
        EXPECT_GE(app->window().height(), 600);
        forget();
    }
}

TEST_F(AppSavedFrames, AModuleSavedBelowItsLeastOpensWholeAtItsLeast)
{
    const QRect screen(0, 0, 1600, 1000);
    const struct {
        const char* name;
        const char* frame; // y up
    } cases[] = {
        {"nine points square at the right edge", "{{1591, 500}, {9, 9}}"},
        {"nine points square in the bottom right corner", "{{1591, 0}, {9, 9}}"},
        {"no numbers", "{{nan, inf}, {1e308, -1e308}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(
            startOn({{"tx.undocked", {"inspector"}}, {"tx.moduleFrame.inspector", c.frame}}));
        QWidget* window = app->workspace().window(Module::inspector);
        ASSERT_TRUE(window) << "the inspector did not reopen in its window";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(screen.contains(window->geometry()))
            << window->x() << "," << window->y() << " " << window->width() << "x" << window->height();
        EXPECT_GE(window->width(), int(StudioGeometry::moduleLeastWidth));
        EXPECT_GE(window->height(), int(StudioGeometry::moduleLeast));
        app->workspace().compactMode();
        forget();
    }
}

} // namespace

} // namespace tx::test
