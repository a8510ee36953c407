// The studio arrangement in the composed program, offscreen with two screens from the screen
// seam: Studio Mode from the Window menu puts the four module windows at their studio frames
// (the viewer on the second screen), a module is docked and undocked again from the menu and
// with its undock key, a layout saved from the top bar's layouts menu comes back from the Window
// menu, and the client viewer opened twice is one window on the screen chosen last.
#include "app_driver.h"
#include "wire_studio.h"

#include "platform/sys/clock.h"
#include "platform/sys/defaults.h"
#include "platform/sys/scheduler.h"
#include "ui/mixer/mixer_window.h"
#include "ui/timeline/menu_builder.h"
#include "ui/timeline/timeline_panel.h"
#include "ui/window/client_viewer.h"
#include "ui/window/module_window.h"
#include "ui/window/player_surface.h"
#include "ui/window/top_bar.h"
#include "ui/window/undock_key.h"
#include "ui/window/viewer_panel.h"
#include "ui/window/workspace.h"
#include "ui/window/workspace_settings.h"

#include <QToolButton>

namespace tx::test {

namespace {

// 1920 × 1080 with a 25-point panel on top, and 1280 × 1024 to its right (Qt's y-down space).
const ScreenInfo builtIn {QStringLiteral("Built-in"), QRectF(0, 0, 1920, 1080), QRectF(0, 25, 1920, 1055)};
const ScreenInfo side {QStringLiteral("Side"), QRectF(1920, 0, 1280, 1024), QRectF(1920, 0, 1280, 1024)};

class AppStudio : public AppDriver {
protected:
    void SetUp() override
    {
        clearStudioKeys();
        AppDriver::SetUp();
        Workspace::Services s = app->workspace().services();
        s.screens = [] { return QList<ScreenInfo> {builtIn, side}; };
        s.scheduler = &scheduler;
        s.buttonsDown = [] { return false; };
        s.askSaveName = [this] { return answer; };
        app->workspace().setServices(s);
        start();
    }
    void TearDown() override
    {
        app->workspace().closeClientViewer();
        app->workspace().compactMode();
        AppDriver::TearDown();
        clearStudioKeys();
    }
    static void clearStudioKeys()
    {
        Defaults& d = Defaults::standard();
        for (const QString& key : {Workspace::undockedKey, Workspace::workspacesKey, Workspace::startupKey,
                 Workspace::studioLayoutKey, Workspace::inspectorHiddenKey})
            d.remove(key);
        for (Module m : Modules::allCases())
            d.remove(Workspace::moduleFramePrefix + Modules::rawValue(m));
    }

    Workspace& ws() const { return app->workspace(); }
    // A module window's frame in Qt's space, as the window manager is asked to place it.
    QRect placed(Module m) const { return ws().window(m)->geometry(); }
    static void expectAt(const QRect& got, const QRectF& want)
    {
        EXPECT_NEAR(got.x(), want.x(), 1) << "x";
        EXPECT_NEAR(got.y(), want.y(), 1) << "y";
        EXPECT_NEAR(got.width(), want.width(), 1) << "width";
        EXPECT_NEAR(got.height(), want.height(), 1) << "height";
    }
    // The Window menu as it reads when the user opens it.
    void chooseInWindowMenu(const QStringList& path)
    {
        QAction* window = menuItem({QStringLiteral("Window")});
        ASSERT_TRUE(window && window->menu());
        emit window->menu()->aboutToShow();
        QStringList full {QStringLiteral("Window")};
        for (const QString& title : path)
            full.append(menuText(title));
        choose(full);
    }
    void expectStudioFrames()
    {
        // y up, 1055 high on the home screen, flipped against its 1080: the viewer on the side
        // screen 20 points in, the others tiling the home screen under the bar.
        expectAt(placed(Module::viewer), {1940, 20, 1240, 984});
        expectAt(placed(Module::timeline), {0, 552.5, 1920, 527.5});
        expectAt(placed(Module::browser), {0, 205, 422.4, 347.5});
        expectAt(placed(Module::inspector), {1459.2, 205, 460.8, 347.5});
    }

    ManualClock clock;
    ManualScheduler scheduler {clock};
    std::optional<Workspace::SaveAnswer> answer;
};

TEST_F(AppStudio, StudioModeDockingLayoutsAndTheClientViewer)
{
    chooseInWindowMenu({QStringLiteral("Studio Mode (every module in its own window)")});
    ASSERT_TRUE(ws().isStudio());
    for (Module m : Modules::allCases()) {
        ASSERT_NE(ws().window(m), nullptr);
        EXPECT_TRUE(ws().window(m)->isVisible());
        EXPECT_EQ(ws().window(m)->windowTitle(), QStringLiteral("Tavrix · ") + Modules::title(m));
    }
    expectStudioFrames();
    // The main window is the studio bar along the top of the home screen, its frame inside the
    // screen's visible area; the mode picker says so.
    EXPECT_EQ(app->window().frameGeometry().top(), 25);
    EXPECT_EQ(app->window().frameGeometry().width(), 1920);
    EXPECT_EQ(app->window().geometry().height(), 176);
    EXPECT_TRUE(app->view().topBar()->studioSegment()->isChecked());
    EXPECT_FALSE(app->view().compact()->isVisible());

    // Dock the viewer from the menu: its window goes, the compact layout shows it again.
    chooseInWindowMenu({QStringLiteral("Undock / Dock"), QStringLiteral("Dock Viewer")});
    EXPECT_EQ(ws().window(Module::viewer), nullptr);
    EXPECT_TRUE(app->view().compact()->isVisible());
    EXPECT_TRUE(app->view().compact()->viewer()->isVisible());
    // And back: at the frame it had.
    chooseInWindowMenu({QStringLiteral("Undock / Dock"), QStringLiteral("Undock Viewer")});
    expectAt(placed(Module::viewer), {1940, 20, 1240, 984});

    // A layout saved from the top bar's layouts menu comes back from the Window menu.
    answer = Workspace::SaveAnswer {QStringLiteral("Two screens"), false};
    QMenu* layouts = app->view().topBar()->layoutsMenu()->menu();
    emit layouts->aboutToShow();
    for (QAction* a : layouts->actions())
        if (a->text() == menuText(QStringLiteral("Save Current Layout…")))
            a->trigger();
    EXPECT_EQ(ws().workspaceNames(), QStringList {"Two screens"});
    app->view().topBar()->compactSegment()->click();
    EXPECT_TRUE(ws().undocked().isEmpty());
    chooseInWindowMenu({QStringLiteral("Workspaces"), QStringLiteral("Two screens")});
    ASSERT_TRUE(ws().isStudio());
    expectStudioFrames();
    EXPECT_EQ(model().status(), QStringLiteral("Layout \"Two screens\" loaded."));

    // The client viewer, asked for twice: one window, on the side screen, on the viewer's player.
    chooseInWindowMenu({QStringLiteral("Client Viewer (full screen)"), QStringLiteral("Built-in (main)")});
    chooseInWindowMenu({QStringLiteral("Client Viewer (full screen)"), QStringLiteral("Side")});
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<ClientViewer*> viewers;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<ClientViewer*>(w))
            viewers.append(v);
    ASSERT_EQ(viewers.size(), 1);
    EXPECT_EQ(viewers.first()->geometry(), QRect(1920, 0, 1280, 1024));
    auto* surface = qobject_cast<PlayerSurface*>(viewers.first()->content());
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->player(), &model().player());
    EXPECT_EQ(model().status(),
        QStringLiteral(
            "Client viewer is on Side. Press Esc there (or Window › Close Client Viewer) to close it."));
    chooseInWindowMenu(
        {QStringLiteral("Client Viewer (full screen)"), QStringLiteral("Close Client Viewer")});
    EXPECT_FALSE(ws().clientViewerOpen());

    // The Workspaces tab, on its own until the settings window takes it, lists the layout.
    chooseInWindowMenu({QStringLiteral("Workspaces"), QStringLiteral("Workspaces Settings…")});
    auto* tab = app->window().findChild<WorkspaceSettings*>();
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->isVisible());
    EXPECT_NE(tab->row(QStringLiteral("Two screens")), nullptr);
    // The mixer's item shows its window and hides it again.
    chooseInWindowMenu({QStringLiteral("Audio Mixer")});
    ASSERT_TRUE(app->mixer().isOpen());
    EXPECT_TRUE(app->mixer().window()->isVisible());
    chooseInWindowMenu({QStringLiteral("Audio Mixer")});
    EXPECT_TRUE(waitUntil([&] { return !app->mixer().isOpen(); }, 5000));
}

TEST_F(AppStudio, TheTimelinesUndockKeyOpensItsWindowAndDroppingItBackDocksIt)
{
    auto* key = app->view().compact()->timeline()->findChild<UndockKey*>();
    ASSERT_NE(key, nullptr);
    key->click();
    ASSERT_NE(ws().window(Module::timeline), nullptr);
    EXPECT_FALSE(app->view().compact()->timeline()->isVisible());
    // Dragged by its title bar onto the main window and let go: docked 0.45 s after the last move.
    QWidget* window = ws().window(Module::timeline);
    const QRect main = app->window().geometry();
    window->move(main.center() - QPoint(window->width() / 2, 0));
    scheduler.advance(0.5);
    EXPECT_TRUE(ws().isDocked(Module::timeline));
    EXPECT_TRUE(app->view().compact()->timeline()->isVisible());
}

TEST(StudioPlatform, XWaylandOnlyWhenNothingWasChosen)
{
    const struct {
        const char* platform;
        const char* waylandDisplay;
        const char* session;
        const char* display;
        std::optional<QByteArray> chosen;
    } cases[] = {
        {"", "wayland-0", "wayland", ":0", QByteArray("xcb")}, {"", "", "wayland", ":1", QByteArray("xcb")},
        {"wayland", "wayland-0", "wayland", ":0", std::nullopt}, // the user's choice stands
        {"", "", "x11", ":0", std::nullopt}, // already X11
        {"", "wayland-0", "wayland", "", std::nullopt}, // no XWayland: the compositor places
    };
    for (const auto& c : cases)
        EXPECT_EQ(studioPlatform(c.platform, c.waylandDisplay, c.session, c.display), c.chosen)
            << c.platform << "|" << c.session << "|" << c.display;
}

} // namespace

} // namespace tx::test
