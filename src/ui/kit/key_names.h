// How a text names a key: the way the menus show their shortcuts on Linux ("Ctrl+Z",
// "Ctrl+Alt+M", "Ctrl+Shift+S", "Shift+Left"), from the same key sequence the program binds, so
// that a help text names the key that does the thing and no other. Pure.
#pragma once

#include <QKeySequence>
#include <QString>

namespace tx::KeyNames {

// The sequence as a text names it (Qt's portable form, the same in every language).
QString text(const QKeySequence& keys);
// "words (keys)": a key's help text followed by the shortcut that does the same.
QString tip(const QString& words, const QKeySequence& keys);

} // namespace tx::KeyNames
