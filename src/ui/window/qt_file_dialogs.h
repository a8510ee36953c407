// The editor model's questions shown with Qt dialogs over the main window. A panel opens in the
// folder it names (FilePanelFolders fills it in), never in the program's working folder. Main
// thread only.
#pragma once

#include "editor/file_dialogs.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace tx {

class QtFileDialogs : public FileDialogs {
public:
    void setParent(QWidget* parent) { parent_ = parent; }

    std::optional<QUrl> save(const SavePanel& panel) override;
    std::optional<QUrl> open(const OpenPanel& panel) override;
    void alert(const QString& title, const QString& message) override;
    UnsavedChoice askToSave(const QString& title, const QString& message) override;
    int confirm(const QString& message, const QString& informative, const QStringList& buttons) override;
    // Several files of the panel's kinds; empty when cancelled.
    QList<QUrl> openSeveral(const OpenPanel& panel);
    // One folder, shown first in `directory`, under the button `prompt` (empty: the dialog's
    // own), over `over` (null: the main window); none when cancelled.
    std::optional<QUrl> chooseFolder(
        const QString& directory, const QString& prompt, const QString& message, QWidget* over = nullptr);

    // "Name (*.a *.b)" for a panel's extensions; empty for any file.
    static QString filter(const FileTypes& types);

private:
    QPointer<QWidget> parent_;
};

} // namespace tx
