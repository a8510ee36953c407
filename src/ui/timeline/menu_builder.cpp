#include "ui/timeline/menu_builder.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QScreen>

namespace tx {

namespace {

// Whether `r` (screen coordinates) meets a shown menu above `menu`'s parent: its grandparent and up.
bool overAncestor(const QMenu& menu, const QRect& r)
{
    const QWidget* parent = menu.parentWidget();
    for (const QWidget* at = parent ? parent->parentWidget() : nullptr; at; at = at->parentWidget())
        if (const auto* above = qobject_cast<const QMenu*>(at);
            above && above->isVisible() && above->geometry().intersects(r))
            return true;
    return false;
}

// Qt opens a submenu to the right of its parent wherever the screen has room there, so that the
// third level of a menu that cascaded leftwards (near the screen's right edge) lands over the
// first. Shown over a menu above its parent, a submenu goes beside its parent on the side that
// holds it whole and covers no menu above.
class BesideParent : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* menu = qobject_cast<QMenu*>(watched))
                place(*menu);
        return false;
    }

    static void place(QMenu& menu)
    {
        const auto* parent = qobject_cast<const QMenu*>(menu.parentWidget());
        const QRect shown = menu.geometry();
        if (!parent || !overAncestor(menu, shown))
            return;
        const QRect beside = parent->geometry();
        const QRect screen = menu.screen() ? menu.screen()->availableGeometry() : QRect();
        QRect left = shown;
        left.moveRight(beside.left() - 1);
        QRect right = shown;
        right.moveLeft(beside.right() + 1);
        for (const QRect& side : {left, right})
            if ((screen.isEmpty() || screen.contains(side)) && !overAncestor(menu, side)) {
                menu.move(side.topLeft());
                return;
            }
    }
};

} // namespace

void fillMenu(QMenu& menu, const QList<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        if (item.separator) {
            menu.addSeparator();
            continue;
        }
        if (!item.submenu.isEmpty()) {
            QMenu* submenu = menu.addMenu(menuText(item.title));
            submenu->installEventFilter(new BesideParent(submenu));
            fillMenu(*submenu, item.submenu);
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
