// The temporary files an atomic write leaves behind when its process dies between creating the
// temporary and renaming it over the name: ".<name>.<up to 13 of 0-9 a-z>.tmp" beside <name> (the
// pattern of SafeFile::write). Only one process at a time writes a support folder's stores (the
// single-instance claim comes first), and a store sweeps before its own first write, so at that
// moment every such file of the store's own names is an orphan. Any thread; the session store runs
// it on its worker.
#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>

namespace tx::SessionTemporaries {

// Whether `fileName` is a temporary of the file named `name`.
bool isTemporaryOf(const QString& fileName, const QString& name);

// Deletes in `folder` the temporaries of the given names that are regular files (a link, a folder
// or anything else stays, and so does every other file). Returns the names deleted.
QStringList removeStale(const QString& folder, std::initializer_list<const char*> names);

} // namespace tx::SessionTemporaries
