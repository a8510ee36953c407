/*
 * Holds the tab labels and the tab-to-view mapping as two separate lists that must stay in step: a
 * label's position in labels() is the value view() switches on.
 */
#include "browser/browser_tabs.h"

namespace tx::BrowserTabs {

const QStringList& labels()
{
    static const QStringList list {QStringLiteral("Media"), QStringLiteral("Effects"),
        QStringLiteral("Transitions"), QStringLiteral("Titles"), QStringLiteral("Music")};
    return list;
}

View view(int tab)
{
    switch (tab) {
    case 0:
        return View::media;
    case 1:
        return View::effects;
    case 2:
        return View::transitions;
    case 4:
        return View::music;
    // Titles, value 3, has no case of its own and lands here with values outside the row, such as
    // -1 or 5.
    default:
        return View::titles;
    }
}

} // namespace tx::BrowserTabs
