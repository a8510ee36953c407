/*
 * Keeps both lists by reading one whole from the store, editing the copy, writing it back and then
 * posting the notification, so a listener that reads at once finds the new list. The overloads
 * without a store or hub pass the shared ones to the same code.
 */
#include "ui/window/favorites.h"

#include "platform/sys/defaults.h"
#include "ui/window/notifications.h"

namespace tx::Favorites {

QStringList favorites(const Defaults& defaults)
{
    return defaults.stringList(favoritesKey).value_or(QStringList());
}

QStringList recent(const Defaults& defaults)
{
    return defaults.stringList(recentKey).value_or(QStringList());
}

bool isFavorite(const Defaults& defaults, const QString& id)
{
    return favorites(defaults).contains(id);
}

void toggle(Defaults& defaults, Notifications& hub, const QString& id)
{
    QStringList list = favorites(defaults);
    const qsizetype at = list.indexOf(id);
    if (at >= 0)
        list.removeAt(at);
    else
        list.prepend(id);
    defaults.setStringList(favoritesKey, list);
    hub.post(Notifications::txFavorites);
}

void noteRecent(Defaults& defaults, Notifications& hub, const QString& id)
{
    QStringList list = recent(defaults);
    list.removeAll(id);
    list.prepend(id);
    // With 12 kept, a new identifier makes 13 and the last, the oldest, is cut off. One that was
    // already listed was removed first, so the size does not grow.
    if (list.size() > recentLimit)
        list = list.mid(0, recentLimit);
    defaults.setStringList(recentKey, list);
    hub.post(Notifications::txFavorites);
}

QStringList favorites()
{
    return favorites(Defaults::standard());
}

QStringList recent()
{
    return recent(Defaults::standard());
}

bool isFavorite(const QString& id)
{
    return isFavorite(Defaults::standard(), id);
}

void toggle(const QString& id)
{
    toggle(Defaults::standard(), Notifications::shared(), id);
}

void noteRecent(const QString& id)
{
    noteRecent(Defaults::standard(), Notifications::shared(), id);
}

} // namespace tx::Favorites
