/*
 * Makes the menu bar's command shortcuts work inside a sheet by giving the sheet actions of its
 * own with the same keys. install() gathers the keys once; a press then searches the menus afresh
 * and triggers the item found, if it is enabled.
 */
#include "ui/window/sheet_keys.h"

#include "ui/window/menu_bar_model.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

namespace tx::SheetMenuKeys {

namespace {

// Takes each key once: two actions with the same key in one window would be ambiguous, and Qt
// would trigger neither.
void collect(const QList<QAction*>& actions, QList<QKeySequence>& keys)
{
    for (QAction* a : actions) {
        if (a->menu())
            collect(a->menu()->actions(), keys);
        else if (MenuBarModel::shortcutContext(a->shortcut()) == Qt::ApplicationShortcut
            && !keys.contains(a->shortcut()))
            keys.append(a->shortcut());
    }
}

// Searches depth first and returns the first match in menu order, enabled or not.
QAction* find(const QList<QAction*>& actions, const QKeySequence& key)
{
    for (QAction* a : actions) {
        if (QAction* inner = a->menu() ? find(a->menu()->actions(), key) : nullptr)
            return inner;
        if (!a->menu() && a->shortcut() == key)
            return a;
    }
    return nullptr;
}

} // namespace

void install(QWidget* sheet, QMenuBar* bar)
{
    if (!sheet || !bar)
        return;
    QList<QKeySequence> keys;
    collect(bar->actions(), keys);
    QPointer<QMenuBar> live = bar;
    for (const QKeySequence& key : keys) {
        auto* mirror = new QAction(sheet);
        mirror->setShortcut(key);
        mirror->setShortcutContext(Qt::WindowShortcut);
        // Captures the key, not the menu's action, because a menu that is rebuilt can replace its
        // actions.
        QObject::connect(mirror, &QAction::triggered, sheet, [live, key] {
            if (!live)
                return;
            if (QAction* item = find(live->actions(), key); item && item->isEnabled())
                item->trigger();
        });
        sheet->addAction(mirror);
    }
}

} // namespace tx::SheetMenuKeys
