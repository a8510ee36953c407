// A file panel for the benchmark programs that drive an import through the editor's own command:
// every open panel picks the one file given, everything else is declined.
#pragma once

#include "editor/file_dialogs.h"

#include <QUrl>

namespace tx::bench {

class PickFileDialogs : public FileDialogs {
public:
    QString path;
    std::optional<QUrl> save(const SavePanel&) override { return std::nullopt; }
    std::optional<QUrl> open(const OpenPanel&) override { return QUrl::fromLocalFile(path); }
    void alert(const QString&, const QString&) override { }
    UnsavedChoice askToSave(const QString&, const QString&) override { return UnsavedChoice::cancel; }
    int confirm(const QString&, const QString&, const QStringList&) override { return 0; }
};

} // namespace tx::bench
