// Connects the studio arrangement: the undock keys of the timeline and the inspector, the
// workspace's desktop services (screens, pointer buttons, the save prompt, the module windows'
// content made like the compact layout's, the client viewer's picture on the editor's player,
// the floating panels' reset), the Window menu with its mixer command, and the studio control strip.
// Main thread.
#pragma once

#include "ui/window/menu_bar_model.h"
#include "ui/window/window_commands.h"
#include "ui/window/workspace.h"

#include <QByteArray>
#include <functional>
#include <optional>

class QWidget;

namespace tx {

class EditorModel;
class MainView;
class PanelManager;
class MixerWindow;
struct InspectorHosts;
struct Look;
struct TimelineSheets;
struct WindowServices;

struct StudioWiring {
    // The studio control strip under the top bar in studio mode.
    std::function<QWidget*(const Look&, QWidget* parent)> studioStrip;
    WindowCommands::Hooks windowHooks;
    // The "Window" menu, placed before Help.
    MenuDef windowMenu;
};

struct StudioOptions {
    std::function<QList<ScreenInfo>()> screens; // null: the desktop's
    Scheduler* scheduler = nullptr; // null: the main-thread scheduler
    std::function<bool()> buttonsDown; // null: the application's button state
    std::function<std::optional<Workspace::SaveAnswer>()> askSaveName; // null: the modal alert
};

// The undock keys of the timeline and the inspector.
void installUndockKeys(Workspace& ws, TimelineSheets& sheets, InspectorHosts& inspector);

// The studio strip on `model`, and the Window menu: its mixer command toggles `mixer`, its panel
// command closes `panels`' panels, its settings items call the desktop's. Once the mixer or the
// panels are gone their commands do nothing.
StudioWiring connectStudio(Workspace& ws, EditorModel& model, MixerWindow& mixer, PanelManager& panels,
    const WindowServices& desktop);

// The workspace's desktop services: module windows made like `view`'s content, the client viewer
// on `model`'s player, the floating panels' reset, and the options' screens, timers, buttons and
// save prompt (the desktop's where null).
void connectWorkspace(
    Workspace& ws, EditorModel& model, MainView& view, PanelManager& panels, const StudioOptions& options);

// The Qt platform the launcher sets before the application starts: "xcb" (XWayland) in a Wayland
// session with an X display, when no platform was chosen; none otherwise (under pure Wayland the
// module windows open but the compositor places them).
std::optional<QByteArray> studioPlatform(const QByteArray& qpaPlatform, const QByteArray& waylandDisplay,
    const QByteArray& sessionType, const QByteArray& display);

} // namespace tx
