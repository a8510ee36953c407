// Turns a menu model into a QMenu: entries in order, separators, submenus, disabled entries greyed
// and destructive ones drawn red. The actions are copied into the menu. Titles are shown as written:
// an "&" in one ("Unlink Picture & Sound") is a character, never a mnemonic. Main thread only.
#pragma once

#include "ui/kit/menu_title.h"
#include "ui/timeline/menu_item.h"

class QMenu;

namespace tx {

void fillMenu(QMenu& menu, const QList<MenuItem>& items);

} // namespace tx
