// The folder each file panel of the program opens in: the one last used for its kind of file,
// remembered across launches in the user defaults ("tx.lastFolder.<kind>"), else the user's home;
// never the program's working folder. A kind is read from the panel's file types, so every
// caller's panel is placed in this one place: a project's ("tavrix"), subtitles ("srt"), theme
// files ("txtheme"), action files ("txaction"), the help page ("html"), media opened for the
// timeline ("media": imports, relinking, a background, a cover's photo or sticker), what is made
// for others ("export": movies, stems, picture sequences, covers) and the music library's folders
// ("music"). A folder the caller names itself (relinking where the file was, an export beside the
// project) is kept while it exists. Main thread only.
#pragma once

#include "editor/file_dialogs.h"

#include <QString>
#include <QUrl>

namespace tx {

class Defaults;

class FilePanelFolders {
public:
    static inline const QString keyPrefix = QStringLiteral("tx.lastFolder.");
    static inline const QString mediaKind = QStringLiteral("media");
    static inline const QString exportKind = QStringLiteral("export");
    static inline const QString musicKind = QStringLiteral("music");

    // fallback: the folder of a kind none was kept for, or whose folder is gone; empty: the home.
    explicit FilePanelFolders(Defaults& defaults, QString fallback = {});

    // The kind of file a panel of these types is for: its first file name extension when none of
    // its types is a picture, a movie or a sound; else "media" for an open panel and "export" for a
    // save panel (a save panel of no types makes a folder of exports).
    static QString kindOf(const FileDialogs::FileTypes& types, bool saving);

    // The folder a panel of the kind opens in: the one kept while it is a folder, else the fallback.
    QString folder(const QString& kind) const;
    // The panel as it is shown: a name without a folder, or with one that is gone, is proposed in
    // the kind's folder; so is an open panel without a folder of its own that exists.
    FileDialogs::SavePanel placed(FileDialogs::SavePanel panel) const;
    FileDialogs::OpenPanel placed(FileDialogs::OpenPanel panel) const;
    // Keeps where the user chose for the kind: a chosen file's folder, or a chosen folder itself.
    void chose(const QString& kind, const QUrl& chosen, bool chosenIsFolder = false);

private:
    Defaults& defaults_;
    QString fallback_;
};

// Another FileDialogs whose panels open where FilePanelFolders places them and whose confirmed
// choices it keeps; its alerts and questions pass through unchanged.
class PlacedFileDialogs : public FileDialogs {
public:
    PlacedFileDialogs(FileDialogs& shown, FilePanelFolders& folders);

    std::optional<QUrl> save(const SavePanel& panel) override;
    std::optional<QUrl> open(const OpenPanel& panel) override;
    void alert(const QString& title, const QString& message) override;
    UnsavedChoice askToSave(const QString& title, const QString& message) override;
    int confirm(const QString& message, const QString& informative, const QStringList& buttons) override;

private:
    FileDialogs& shown_;
    FilePanelFolders& folders_;
};

} // namespace tx
