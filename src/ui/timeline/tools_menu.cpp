/*
 * Flattens the groups into a single item list and refills the menu from it in the aboutToShow
 * handler, before Qt displays it.
 */
#include "ui/timeline/tools_menu.h"

#include "ui/timeline/menu_builder.h"

#include <QMenu>

namespace tx {

ToolsMenu::ToolsMenu(const Look& look, std::function<QList<QList<MenuItem>>()> groups, QWidget* parent)
    : MenuKey(QStringLiteral("TOOLS"), look, parent)
    , groups_(std::move(groups))
{
    setToolTip(help);
    connect(menu(), &QMenu::aboutToShow, this, [this] {
        menu()->clear();
        fillMenu(*menu(), items());
    });
}

QList<MenuItem> ToolsMenu::items() const
{
    QList<MenuItem> out;
    // An unset function gives an empty menu; an empty group still adds its divider.
    if (groups_)
        for (const QList<MenuItem>& group : groups_()) {
            out << group;
            out << MenuItem::divider();
        }
    return out;
}

} // namespace tx
