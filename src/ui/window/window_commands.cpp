/*
 * Turns the present state of the workspace, the settings and the open windows into a list of menu
 * entries. entries() reads that state once, so its titles and check marks are a snapshot; menu()
 * stores a rebuild function that calls it again for a fresh one. The actions run later and hold
 * plain pointers to the workspace and the settings, so both must outlive the menu.
 */
#include "ui/window/window_commands.h"

#include "editor/editor_document.h"
#include "platform/sys/defaults.h"
#include "ui/window/workspace.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace tx::WindowCommands {

namespace {

using E = MenuEntry;

const QString autoPanelsKey = QStringLiteral("tx.autoPanels");

} // namespace

QList<OpenWindow> desktopWindows(const QWidget* mainWindow)
{
    QList<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        // Qt counts a minimized window as visible, so it stays in the list and can be brought back
        // from there.
        if (!w->isVisible() || w->windowTitle().isEmpty() || type == Qt::Popup || type == Qt::ToolTip
            || type == Qt::Desktop || type == Qt::SplashScreen)
            continue;
        shown.append(w);
    }
    // QApplication keeps no order of its own: the main window leads, the rest read by title.
    std::stable_sort(shown.begin(), shown.end(), [mainWindow](const QWidget* a, const QWidget* b) {
        // Exactly one of the two being the main window decides the order; otherwise the titles do,
        // without regard to case. With a null main window the list is purely by title, and windows
        // with equal titles keep the order they were found in.
        if ((a == mainWindow) != (b == mainWindow))
            return a == mainWindow;
        return a->windowTitle().compare(b->windowTitle(), Qt::CaseInsensitive) < 0;
    });
    const QWidget* active = QApplication::activeWindow();
    QList<OpenWindow> out;
    for (QWidget* w : shown) {
        // The entry can outlive its window. The guarded pointer turns null when the window is
        // destroyed, and the action then does nothing.
        QPointer<QWidget> window = w;
        out.append({w->windowTitle(), w == active, [window] {
                        if (!window)
                            return;
                        // Restoring only a minimized window leaves a maximized one at its size.
                        if (window->isMinimized())
                            window->showNormal();
                        window->raise();
                        window->activateWindow();
                    }});
    }
    return out;
}

QList<MenuEntry> entries(Workspace& ws, Defaults& defaults, const Hooks& hooks)
{
    Workspace* w = &ws;
    Defaults* d = &defaults;

    QList<MenuEntry> docking;
    // The title is fixed from the state now, while the action toggles whatever state holds at the
    // click.
    for (Module m : Modules::allCases())
        docking.append(E::item(
            (ws.isDocked(m) ? QStringLiteral("Undock ") : QStringLiteral("Dock ")) + Modules::title(m),
            [w, m] { w->toggle(m); }));

    QList<MenuEntry> client;
    const QList<ScreenInfo> screens = ws.screens();
    for (int i = 0; i < screens.size(); ++i) {
        // Each action carries its own copy of the screen, so it does not depend on the list or the
        // index later. The first screen is the one labelled as main.
        const ScreenInfo screen = screens[i];
        client.append(E::item(screen.name + (i == 0 ? QStringLiteral(" (main)") : QString()),
            [w, screen] { w->openClientViewer(screen); }));
    }
    client.append(E::separator());
    client.append(E::item(QStringLiteral("Close Client Viewer"), [w] { w->closeClientViewer(); }));

    QList<MenuEntry> layouts;
    for (const QString& name : ws.workspaceNames())
        layouts.append(E::item(name, [w, name] { w->loadWorkspace(name); }));
    if (layouts.isEmpty()) {
        E hint = E::item(QStringLiteral("Save one in Settings › Workspaces"), {});
        hint.enabled = false; // a line of text, not an item
        layouts.append(hint);
    }
    layouts.append(E::separator());
    layouts.append(E::item(QStringLiteral("Save or Manage Workspaces…"), hooks.openSettings));
    layouts.append(E::item(QStringLiteral("Workspaces Settings…"), hooks.workspaceSettings));

    QList<MenuEntry> list {
        E::item(
            QStringLiteral("Studio Mode (every module in its own window)"), [w] { w->studioMode(); },
            QKeySequence(Qt::META | Qt::CTRL | Qt::Key_S)),
        E::item(
            QStringLiteral("Compact Mode (one window)"), [w] { w->compactMode(); },
            QKeySequence(Qt::META | Qt::CTRL | Qt::Key_C)),
        E::submenu(QStringLiteral("Undock / Dock"), docking),
        E::item(
            ws.inspectorHidden() ? QStringLiteral("Show Adjustments Panel")
                                 : QStringLiteral("Hide Adjustments Panel (more room for the viewer)"),
            [w] { w->setInspectorHidden(!w->inspectorHidden()); },
            QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_I)),
        E::separator(),
        E::submenu(QStringLiteral("Client Viewer (full screen)"), client),
        E::submenu(QStringLiteral("Workspaces"), layouts),
        E::item(QStringLiteral("Reset Layout"), [w] { w->resetLayout(); }),
        E::separator(),
        E::item(
            QStringLiteral("Audio Mixer"), hooks.toggleMixer, QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_M)),
        E::separator(),
        E::item(QStringLiteral("Close All Floating Panels"), hooks.closeAllPanels),
        E::item(QStringLiteral("Open Panels Automatically On / Off"),
            [d, w] {
                // A setting never stored counts as on, so the first use stores false and reports
                // panelsOff. Without a document the setting still changes, just with no message.
                const bool was = d->boolValue(autoPanelsKey).value_or(true);
                d->setBool(autoPanelsKey, !was);
                if (EditorDocument* model = w->services().model)
                    model->setStatus(was ? panelsOff : panelsOn);
            }),
        E::separator(),
    };
    // A hook that is set replaces the built-in list entirely, even when it returns no windows.
    const QList<OpenWindow> open = hooks.openWindows ? hooks.openWindows() : desktopWindows(ws.mainWindow());
    for (const OpenWindow& window : open) {
        E item = E::item(window.title, window.bringForward);
        item.checkable = true;
        item.checked = window.active;
        list.append(std::move(item));
    }
    return list;
}

// The hooks are taken by value and copied into the rebuild function, so the caller's object may go
// once this returns.
MenuDef menu(Workspace& ws, Defaults& defaults, Hooks hooks)
{
    Workspace* w = &ws;
    Defaults* d = &defaults;
    MenuDef def {QStringLiteral("Window"), entries(ws, defaults, hooks), {}};
    def.rebuild = [w, d, hooks] { return entries(*w, *d, hooks); };
    return def;
}

} // namespace tx::WindowCommands
