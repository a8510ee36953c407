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

namespace tx {

StudioWiring installStudio(Workspace& ws, TimelineSheets& sheets, InspectorHosts& inspector,
    std::function<EditorModel*()> model, std::function<PanelManager*()> panels,
    std::function<MainView*()> view, std::function<WindowServices()> desktop,
    std::function<MixerWindow*()> mixer, const StudioOptions& options)
{
    Workspace* w = &ws;
    sheets.undockKey = [w](const Look& look, QWidget* parent) -> QWidget* {
        return new UndockKey(Module::timeline, look, *w, parent);
    };
    inspector.undockKey = [w](const Look& look, QWidget* parent) -> QWidget* {
        return new UndockKey(Module::inspector, look, *w, parent);
    };

    Workspace::Services services;
    services.screens = options.screens ? options.screens : Workspace::desktopScreens;
    services.scheduler = options.scheduler;
    services.buttonsDown = options.buttonsDown
        ? options.buttonsDown
        : std::function<bool()>([] { return QGuiApplication::mouseButtons() != Qt::NoButton; });
    services.askSaveName = options.askSaveName ? options.askSaveName
                                               : std::function<std::optional<Workspace::SaveAnswer>()>(
                                                   [w] { return SaveLayoutPrompt::ask(w->mainWindow()); });
    services.moduleContent = [model, view](Module module, QWidget* window) -> QWidget* {
        return new ModuleWindowView(module, *model(), view()->setup(), window);
    };
    // A second surface on the same preview player: the frames are decoded once for both.
    services.clientContent
        = [model](QWidget* window) -> QWidget* { return new PlayerSurface(&model()->player(), window); };
    services.resetPanelPositions = [panels] {
        if (PanelManager* p = panels())
            p->resetPositions();
    };
    // Qt offers no reduced-motion setting on Linux desktops; windows are animated wherever there
    // are windows to watch.
    services.animates = [] {
        const QString platform = QGuiApplication::platformName();
        return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    };
    ws.setServices(std::move(services));

    StudioWiring wiring;
    wiring.studioStrip = [w, model](const Look& look, QWidget* parent) -> QWidget* {
        QWidget* strip = studioControlStrip(
            *model(), look, [w] { w->bringAllForward(); }, [w] { w->arrangeStudio(); });
        strip->setParent(parent);
        return strip;
    };
    wiring.windowHooks.toggleMixer = [mixer] {
        if (MixerWindow* window = mixer())
            window->toggle();
    };
    wiring.windowHooks.closeAllPanels = [panels] {
        if (PanelManager* p = panels())
            p->closeAll();
    };
    wiring.windowHooks.openSettings = [desktop] { desktop().openSettings(); };
    wiring.windowHooks.workspaceSettings = [desktop] { desktop().openWorkspaces(); };
    wiring.windowHooks.openWindows = [w] { return WindowCommands::desktopWindows(w->mainWindow()); };
    wiring.windowMenu = WindowCommands::menu(ws, Defaults::standard(), wiring.windowHooks);
    return wiring;
}

std::optional<QByteArray> studioPlatform(const QByteArray& qpaPlatform, const QByteArray& waylandDisplay,
    const QByteArray& sessionType, const QByteArray& display)
{
    const bool wayland = !waylandDisplay.isEmpty() || sessionType == "wayland";
    if (!qpaPlatform.isEmpty() || !wayland || display.isEmpty())
        return std::nullopt;
    return QByteArray("xcb");
}

} // namespace tx
