// The top bar's menu of saved layouts, "LAYOUTS": each saved name (the startup one marked "★ "),
// "Save Current Layout…", the "Open With Every Time" choice (the current one marked "✓ "),
// "Manage Layouts…" and "Reset Layout". The entries are made anew each time the menu opens.
// Main thread only.
#pragma once

#include "ui/kit/menu_key.h"
#include "ui/window/menu_bar_model.h"

#include <functional>

namespace tx {

class Workspace;

namespace LayoutsMenuItems {

inline const QString tooltip = QStringLiteral(
    "Your saved layouts: which windows, which screens, positions and sizes. ★ = opens every time.");

// "★ name" for the startup layout, else the name.
QString mark(const Workspace& ws, const QString& name);
// "✓ text" when on, else the text.
QString check(bool on, const QString& text);
// manage: "Manage Layouts…".
QList<MenuEntry> entries(Workspace& ws, const std::function<void()>& manage);

} // namespace LayoutsMenuItems

class LayoutsMenu : public MenuKey {
    Q_OBJECT
public:
    LayoutsMenu(
        const Look& look, Workspace& workspace, std::function<void()> manage, QWidget* parent = nullptr);
};

} // namespace tx
