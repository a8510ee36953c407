/*
 * Joins the workspace, the editor model, the mixer and the floating panels through callbacks that
 * run later. The workspace, the model and the main view are held by bare pointers and must outlive
 * the hooks that use them; the mixer and the panel manager are held by guarded pointers that turn
 * null when they go. The settings openers are copied from the desktop's services, so those must be
 * set first. The choice of Qt platform stands apart and depends on its arguments alone.
 */
#include "wire_studio.h"

#include "wire_mixer.h"

#include "editor/editor_model.h"
#include "platform/sys/defaults.h"
#include "ui/inspector/inspector_hosts.h"
#include "ui/mixer/mixer_window.h"
#include "ui/panels/panel_manager.h"
#include "ui/theme/look.h"
#include "ui/timeline/timeline_sheets.h"
#include "ui/window/main_view.h"
#include "ui/window/module_window_view.h"
#include "ui/window/player_surface.h"
#include "ui/window/save_layout_prompt.h"
#include "ui/window/undock_key.h"
#include "ui/window/window_services.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>

namespace tx {

void installUndockKeys(Workspace& ws, TimelineSheets& sheets, InspectorHosts& inspector)
{
    Workspace* w = &ws;
    sheets.undockKey = [w](const Look& look, QWidget* parent) -> QWidget* {
        return new UndockKey(Module::timeline, look, *w, parent);
    };
    inspector.undockKey = [w](const Look& look, QWidget* parent) -> QWidget* {
        return new UndockKey(Module::inspector, look, *w, parent);
    };
}

StudioWiring connectStudio(Workspace& ws, EditorModel& model, MixerWindow& mixer, PanelManager& panels,
    const WindowServices& desktop)
{
    Workspace* w = &ws;
    EditorModel* m = &model;
    StudioWiring wiring;
    wiring.studioStrip = [w, m](const Look& look, QWidget* parent) -> QWidget* {
        QWidget* strip = studioControlStrip(
            *m, look, [w] { w->bringAllForward(); }, [w] { w->arrangeStudio(); });
        // Qt hides a widget when its parent changes, so a strip given to a parent already on
        // screen appears only once it is shown.
        strip->setParent(parent);
        return strip;
    };
    wiring.windowHooks.toggleMixer = [window = QPointer<MixerWindow>(&mixer)] {
        if (window)
            window->toggle();
    };
    wiring.windowHooks.closeAllPanels = [manager = QPointer<PanelManager>(&panels)] {
        if (manager)
            manager->closeAll();
    };
    // Copied as they are now: an opener the desktop gets later does not reach these hooks.
    wiring.windowHooks.openSettings = desktop.openSettings;
    wiring.windowHooks.workspaceSettings = desktop.openWorkspaces;
    // The main window is asked for at each call, not when the hook is made.
    wiring.windowHooks.openWindows = [w] { return WindowCommands::desktopWindows(w->mainWindow()); };
    wiring.windowMenu = WindowCommands::menu(ws, Defaults::standard(), wiring.windowHooks);
    return wiring;
}

void connectWorkspace(
    Workspace& ws, EditorModel& model, MainView& view, PanelManager& panels, const StudioOptions& options)
{
    Workspace* w = &ws;
    EditorModel* m = &model;
    Workspace::Services services;
    services.screens = options.screens ? options.screens : Workspace::desktopScreens;
    services.scheduler = options.scheduler;
    services.buttonsDown = options.buttonsDown
        ? options.buttonsDown
        : std::function<bool()>([] { return QGuiApplication::mouseButtons() != Qt::NoButton; });
    services.askSaveName = options.askSaveName ? options.askSaveName
                                               : std::function<std::optional<Workspace::SaveAnswer>()>(
                                                   [w] { return SaveLayoutPrompt::ask(w->mainWindow()); });
    // The module windows are made like the main view's content; the App lets the workspace go
    // before the view.
    const MainView* v = &view;
    // The view's setup is read as each module window is made, not when the workspace is connected.
    services.moduleContent = [m, v](Module module, QWidget* window) -> QWidget* {
        return new ModuleWindowView(module, *m, v->setup(), window);
    };
    // A second surface on the same preview player: the frames are decoded once for both.
    services.clientContent
        = [m](QWidget* window) -> QWidget* { return new PlayerSurface(&m->player(), window); };
    services.resetPanelPositions = [manager = QPointer<PanelManager>(&panels)] {
        if (manager)
            manager->resetPositions();
    };
    // Qt offers no reduced-motion setting on Linux desktops; windows are animated wherever there
    // are windows to watch.
    services.animates = [] {
        const QString platform = QGuiApplication::platformName();
        return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    };
    services.dockMixer = dockMixerEverywhere;
    services.model = m;
    // The services are moved away here, so each field has to be set before this line.
    ws.setServices(std::move(services));
}

std::optional<QByteArray> studioPlatform(const QByteArray& qpaPlatform, const QByteArray& waylandDisplay,
    const QByteArray& sessionType, const QByteArray& display)
{
    // Either sign is enough: a session type of exactly "wayland" counts even when the Wayland
    // display is empty.
    const bool wayland = !waylandDisplay.isEmpty() || sessionType == "wayland";
    // With no platform chosen, "wayland-0" and ":0" give "xcb". An empty X display gives none,
    // since xcb needs an X server, and a platform already chosen is left alone.
    if (!qpaPlatform.isEmpty() || !wayland || display.isEmpty())
        return std::nullopt;
    return QByteArray("xcb");
}

} // namespace tx
