// The viewer's undock key in the composed program: it sits in the viewer's transport row, moves
// the viewer into a window of its own, where the window's viewer has the key too, and that key
// docks it back.
#include "app_driver.h"

#include "platform/sys/defaults.h"
#include "ui/kit/key.h"
#include "ui/kit/label2.h"
#include "ui/window/undock_key.h"
#include "ui/window/viewer_panel.h"
#include "ui/window/workspace.h"

#include <QHBoxLayout>

namespace tx::test {

namespace {

class AppViewerUndock : public AppDriver {
protected:
    void SetUp() override
    {
        Defaults::standard().remove(Workspace::undockedKey);
        AppDriver::SetUp();
    }
    void TearDown() override
    {
        app->workspace().compactMode();
        AppDriver::TearDown();
        Defaults::standard().remove(Workspace::undockedKey);
    }
};

TEST_F(AppViewerUndock, TheViewersKeyUndocksItAndTheKeyInItsWindowDocksItBack)
{
    start();
    ViewerPanel* viewer = app->view().compact()->viewer();
    auto* key = qobject_cast<UndockKey*>(viewer->undockKey());
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->module(), Module::viewer);
    // After Safe, before the format label.
    const int at = viewer->transportRow()->indexOf(key);
    EXPECT_EQ(viewer->transportRow()->indexOf(viewer->safeKey()), at - 1);
    EXPECT_EQ(viewer->transportRow()->indexOf(viewer->formatLabel()), at + 1);

    key->click();
    EXPECT_FALSE(app->workspace().isDocked(Module::viewer));
    QWidget* window = app->workspace().window(Module::viewer);
    ASSERT_NE(window, nullptr);
    auto* inWindow = window->findChild<ViewerPanel*>();
    ASSERT_NE(inWindow, nullptr);
    auto* dock = qobject_cast<UndockKey*>(inWindow->undockKey());
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->toolTip(), UndockKey::tip(Module::viewer, false));
    dock->click();
    EXPECT_TRUE(app->workspace().isDocked(Module::viewer));
}

} // namespace

} // namespace tx::test
