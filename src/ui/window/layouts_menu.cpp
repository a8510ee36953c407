#include "ui/window/layouts_menu.h"

#include "ui/theme/tfonts.h"
#include "ui/window/workspace.h"

#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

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
    Workspace* w = &ws;
    QList<MenuEntry> out;
    for (const QString& name : ws.workspaceNames())
        out.append(E::item(mark(ws, name), [w, name] { w->loadWorkspace(name); }));
    if (out.isEmpty()) {
        E none = E::item(QStringLiteral("No saved layouts yet"), {});
        none.enabled = false; // shown dimmed
        out.append(none);
    }
    out.append(E::separator());
    out.append(E::item(QStringLiteral("Save Current Layout…"), [w] { w->promptSave(); }));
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
    : QToolButton(parent)
    , look_(look)
{
    setObjectName(QStringLiteral("layoutsMenu"));
    setText(QStringLiteral("LAYOUTS"));
    setFont(TFonts::body(10.5, QFont::Black));
    setToolTip(LayoutsMenuItems::tooltip);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setContentsMargins(8, 4, 8, 4);
    auto* menu = new QMenu(this);
    Workspace* w = &workspace;
    connect(menu, &QMenu::aboutToShow, menu, [menu, w, manage] {
        menu->clear();
        MenuBarModel::fill(menu, LayoutsMenuItems::entries(*w, manage));
    });
    setMenu(menu);
}

void LayoutsMenu::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath plate;
    plate.addRoundedRect(r, 6, 6);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, look_.keyTop);
    fill.setColorAt(1, look_.keyBottom);
    p.fillPath(plate, fill);
    p.setPen(QPen(QColor(0, 0, 0, 178), 1));
    p.drawPath(plate);
    p.setPen(look_.text);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace tx
