#include "ui/timeline/menu_builder.h"

#include <QAction>
#include <QMenu>

namespace tx {

void fillMenu(QMenu& menu, const QList<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        if (item.separator) {
            menu.addSeparator();
            continue;
        }
        if (!item.submenu.isEmpty()) {
            fillMenu(*menu.addMenu(menuText(item.title)), item.submenu);
            continue;
        }
        QAction* action = menu.addAction(menuText(item.title));
        action->setEnabled(item.enabled);
        if (!item.toolTip.isEmpty()) {
            action->setToolTip(item.toolTip);
            menu.setToolTipsVisible(true);
        }
        if (item.destructive) {
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
            action->setProperty("destructive", true);
        }
        if (item.action)
            QObject::connect(action, &QAction::triggered, action, item.action);
    }
}

} // namespace tx
