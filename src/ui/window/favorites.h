// Favourite and recently applied effect presets: two lists of preset identifiers in the user
// defaults ("fxFavorites", newest first, no limit; "fxRecent", newest first, at most 12). Nothing
// is cached: every read goes to the store. A value that is not a list of texts reads as empty and
// is replaced by the next change. Every change posts "TavrixFavorites". Main thread only.
#pragma once

#include <QString>
#include <QStringList>

namespace tx {

class Defaults;
class Notifications;

namespace Favorites {

inline const QString favoritesKey = QStringLiteral("fxFavorites");
inline const QString recentKey = QStringLiteral("fxRecent");
constexpr int recentLimit = 12;

QStringList favorites(const Defaults& defaults);
QStringList recent(const Defaults& defaults);
bool isFavorite(const Defaults& defaults, const QString& id);
// Removes the first occurrence of id, or puts it at the front.
void toggle(Defaults& defaults, Notifications& hub, const QString& id);
// Moves id to the front of the recent list (once), keeping the 12 newest.
void noteRecent(Defaults& defaults, Notifications& hub, const QString& id);

// The same on the standard defaults and the shared hub.
QStringList favorites();
QStringList recent();
bool isFavorite(const QString& id);
void toggle(const QString& id);
void noteRecent(const QString& id);

} // namespace Favorites

} // namespace tx
