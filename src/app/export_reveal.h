// Shows a finished export selected in the desktop's file manager: the freedesktop FileManager1
// "ShowItems" call on the session bus, falling back to opening the containing folder when no file
// manager answers. Only local files are shown. Main thread only; returns at once.
#pragma once

#include <QUrl>

namespace tx {

void revealInFileManager(const QUrl& url);

} // namespace tx
