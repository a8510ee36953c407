// One entry of a menu as data: the timeline's menus are built as lists of these so that their
// titles, enabled states and actions are tested without opening a window; the widgets turn a list
// into a QMenu (menu_builder.h). An action runs on the main thread when the entry is chosen.
#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace tx {

struct MenuItem {
    QString title;
    bool enabled = true;
    bool destructive = false;
    bool separator = false;
    QList<MenuItem> submenu; // non-empty: the entry opens a submenu and has no action
    QString toolTip; // shown on hover, also while disabled
    std::function<void()> action;

    static MenuItem entry(
        const QString& title, std::function<void()> action, bool enabled = true, bool destructive = false)
    {
        MenuItem item;
        item.title = title;
        item.enabled = enabled;
        item.destructive = destructive;
        item.action = std::move(action);
        return item;
    }
    static MenuItem sub(const QString& title, QList<MenuItem> items)
    {
        MenuItem item;
        item.title = title;
        item.submenu = std::move(items);
        return item;
    }
    static MenuItem divider()
    {
        MenuItem item;
        item.separator = true;
        return item;
    }
};

// The entry titled `title` at the top level (or in a submenu when `inSubmenus`), else null.
const MenuItem* findItem(const QList<MenuItem>& items, const QString& title, bool inSubmenus = true);

} // namespace tx
