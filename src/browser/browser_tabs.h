// The browser panel's tabs: their labels in the order of the tab row and the view each value
// shows. Pure, any thread.
#pragma once

#include <QStringList>

namespace tx::BrowserTabs {

enum class View { media, effects, transitions, titles, music };

// "Media", "Effects", "Transitions", "Titles", "Music"; the index is the tab value.
const QStringList& labels();
// The view of a tab value; any value other than 0, 1, 2 and 4 shows the titles.
View view(int tab);

} // namespace tx::BrowserTabs
