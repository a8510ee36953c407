// Turns a menu model into a QMenu: entries in order, separators, submenus, disabled entries greyed
// and destructive ones drawn red. The actions are copied into the menu. Titles are shown as written:
// an "&" in one ("Unlink Picture & Sound") is a character, never a mnemonic. Main thread only.
#pragma once

#include "ui/timeline/menu_item.h"

class QMenu;

namespace tx {

void fillMenu(QMenu& menu, const QList<MenuItem>& items);

// The QAction or QMenu text that shows `title` verbatim: each "&" doubled, so Qt reads none of
// them as a mnemonic marker.
QString menuText(const QString& title);

} // namespace tx
