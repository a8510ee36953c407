/*
 * Searches depth first in list order: the first match wins, an entry is tested before its submenu,
 * and dividers never match.
 */
#include "ui/timeline/menu_item.h"

namespace tx {

const MenuItem* findItem(const QList<MenuItem>& items, const QString& title, bool inSubmenus)
{
    for (const MenuItem& item : items) {
        if (!item.separator && item.title == title)
            return &item;
        if (inSubmenus)
            if (const MenuItem* inner = findItem(item.submenu, title, true))
                return inner;
    }
    return nullptr;
}

} // namespace tx
