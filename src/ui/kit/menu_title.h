// Menu texts made from data: catalogue categories and effect names, preset and transition names,
// workspace names, music folders, recent items. Qt reads an "&" in a QMenu, QAction or button
// (QPushButton, QCheckBox, QToolButton) text as the mark of a keyboard mnemonic and shows the next
// letter underlined (or an underscore), so a name such as "Low End & Loudness" must reach Qt with
// its ampersand doubled. Every menu built from data, and every button whose text holds an "&",
// goes through this one helper. Any thread.
#pragma once

#include <QString>

namespace tx {

// The QAction or QMenu text that shows `title` verbatim: each "&" doubled, so Qt reads none of
// them as a mnemonic marker.
QString menuText(const QString& title);

} // namespace tx
