// The Window menu: studio and compact mode, docking each module, hiding the inspector, the client
// viewer's screens, the saved layouts, resetting the layout, the mixer and the floating panels.
// Every item is a thin action on the workspace or on a hook; the list of the program's open
// windows ends the menu. The entries are made anew each time the menu opens, so titles, screens,
// layout names and windows are current. Main thread only.
#pragma once

#include "ui/window/menu_bar_model.h"

#include <functional>

class QWidget;

namespace tx {

class Defaults;
class Workspace;

namespace WindowCommands {

inline const QString panelsOff
    = QStringLiteral("Floating panels won't open by themselves. Double-click a clip or effect to open one.");
inline const QString panelsOn
    = QStringLiteral("Floating panels will open when you apply effects and transitions.");

// One of the program's own windows as the menu lists it.
struct OpenWindow {
    QString title;
    bool active = false; // the window with the keyboard focus: checked
    std::function<void()> bringForward;
};

// The visible, titled top-level windows of the program, the main window first, the others by
// title; choosing one un-minimizes it, raises it and gives it the focus.
QList<OpenWindow> desktopWindows(const QWidget* mainWindow);

struct Hooks {
    std::function<void()> toggleMixer; // "Audio Mixer"
    std::function<void()> closeAllPanels; // "Close All Floating Panels"
    std::function<void()> openSettings; // "Save or Manage Workspaces…"
    std::function<void()> workspaceSettings; // "Workspaces Settings…": the Workspaces tab on its own
    // The open windows listed at the end; null: desktopWindows() of the workspace's main window.
    std::function<QList<OpenWindow>()> openWindows;

    // Every member once, for the composition root's check that it connects each.
    template <class V> friend void hookMembers(V& v, const Hooks& h)
    {
        v.req("toggleMixer", h.toggleMixer);
        v.req("closeAllPanels", h.closeAllPanels);
        v.req("openSettings", h.openSettings);
        v.req("workspaceSettings", h.workspaceSettings);
        v.req("openWindows", h.openWindows);
    }
};

// The items, in menu order, as they read now.
QList<MenuEntry> entries(Workspace& ws, Defaults& defaults, const Hooks& hooks);
// The "Window" menu, rebuilt on every opening.
MenuDef menu(Workspace& ws, Defaults& defaults, Hooks hooks);

} // namespace WindowCommands

} // namespace tx
