// Folder expansion for the import: a folder stands for the visible files directly inside it, in
// the order a file manager lists them, and a DVD-Video folder gives only its title videos. Only
// reads the file system; never fails (a folder that cannot be listed gives nothing).
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace tx {

// Files given directly keep their place and are never sorted; a URL at which nothing exists is
// passed through unchanged. Folders inside folders are not opened. Entries that are not regular
// files (FIFOs, sockets, devices) are listed like files, so that the import names them when it
// refuses them.
QList<QUrl> expandFolders(const QList<QUrl>& urls);

// Natural order of file names: letters compared without regard to case, runs of digits compared
// as numbers ("clip2" before "clip10"). Negative, zero or positive like QString::compare.
int compareNatural(const QString& a, const QString& b);

} // namespace tx
