/*
 * Turns the workspace's saved layouts into menu entries and refills the top bar's menu with them
 * at each opening. The entries are plain data whose actions call back into the workspace. No state
 * is kept here: names, star and check marks are read from the workspace while the list is built.
 */
#include "ui/window/layouts_menu.h"

#include "ui/window/workspace.h"

#include <QMenu>

namespace tx {

namespace LayoutsMenuItems {

QString mark(const Workspace& ws, const QString& name)
{
    return ws.startupWorkspace() == name ? QStringLiteral("★ ") + name : name;
}

QString check(bool on, const QString& text)
{
    return on ? QStringLiteral("✓ ") + text : text;
}

QList<MenuEntry> entries(Workspace& ws, const std::function<void()>& manage)
{
    using E = MenuEntry;
    // The actions run long after this call returns, so they hold the workspace by pointer and each
    // name by value; the workspace must outlive the menu.
    Workspace* w = &ws;
    QList<MenuEntry> out;
    for (const QString& name : ws.workspaceNames())
        out.append(E::item(mark(ws, name), [w, name] { w->loadWorkspace(name); }));
    // Works as the test for "no layouts" only while nothing but layout names has been appended.
    if (out.isEmpty()) {
        E none = E::item(QStringLiteral("No saved layouts yet"), {});
        none.enabled = false; // shown dimmed
        out.append(none);
    }
    out.append(E::separator());
    out.append(E::item(QStringLiteral("Save Current Layout…"), [w] { w->promptSave(); }));
    // An empty startup choice checks this entry; choosing it empties the choice again.
    QList<MenuEntry> startup {
        E::item(check(!ws.startupWorkspace(), QStringLiteral("The way I left it last time")),
            [w] { w->setStartupWorkspace(std::nullopt); })};
    for (const QString& name : ws.workspaceNames())
        startup.append(
            E::item(check(ws.startupWorkspace() == name, name), [w, name] { w->setStartupWorkspace(name); }));
    out.append(E::submenu(QStringLiteral("Open With Every Time"), startup));
    out.append(E::item(QStringLiteral("Manage Layouts…"), manage));
    out.append(E::separator());
    out.append(E::item(QStringLiteral("Reset Layout"), [w] { w->resetLayout(); }));
    return out;
}

} // namespace LayoutsMenuItems

LayoutsMenu::LayoutsMenu(
    const Look& look, Workspace& workspace, std::function<void()> manage, QWidget* parent)
    : MenuKey(QStringLiteral("LAYOUTS"), look, parent)
{
    setObjectName(QStringLiteral("layoutsMenu"));
    setToolTip(LayoutsMenuItems::tooltip);
    QMenu* menu = this->menu();
    Workspace* w = &workspace;
    connect(menu, &QMenu::aboutToShow, menu, [menu, w, manage] {
        // Without this, each opening would add another set of entries.
        menu->clear();
        MenuBarModel::fill(menu, LayoutsMenuItems::entries(*w, manage));
    });
}

} // namespace tx
