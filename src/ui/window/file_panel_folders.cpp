/*
 * Decides where a file panel opens and remembers where the user went. PlacedFileDialogs passes
 * each save or open panel through placed(), shows it with the wrapped dialogs and hands a
 * confirmed choice to chose(), which stores its folder under the kind's key. The next panel of
 * that kind reads it back through folder(). Folders are checked on disk both when stored and when
 * used, since they may vanish in between.
 */
#include "ui/window/file_panel_folders.h"

#include "platform/sys/defaults.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace tx {

namespace {

bool isMediaType(const QString& mime)
{
    return mime.startsWith(QLatin1String("image/")) || mime.startsWith(QLatin1String("video/"))
        || mime.startsWith(QLatin1String("audio/"));
}

// An absolute path that is a folder now.
bool isFolder(const QString& path)
{
    // A relative path would be resolved against the program's working folder, so it is refused
    // before the disk is asked.
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    return QFileInfo(path).isDir();
}

} // namespace

FilePanelFolders::FilePanelFolders(Defaults& defaults, QString fallback)
    : defaults_(defaults)
    , fallback_(fallback.isEmpty() ? QDir::homePath() : std::move(fallback))
{
}

QString FilePanelFolders::kindOf(const FileDialogs::FileTypes& types, bool saving)
{
    // One media type decides for the whole panel, whatever its extensions are. Without any, a
    // first extension of "SRT" gives the kind "srt", so the case of the letters does not split a
    // kind in two.
    const bool media = std::any_of(types.mimeTypes.cbegin(), types.mimeTypes.cend(), isMediaType);
    if (!media && !types.extensions.isEmpty())
        return types.extensions.first().toLower();
    return saving ? exportKind : mediaKind;
}

QString FilePanelFolders::folder(const QString& kind) const
{
    const std::optional<QString> kept = defaults_.string(keyPrefix + kind);
    if (kept && isFolder(*kept))
        return QDir::cleanPath(*kept);
    return fallback_;
}

FileDialogs::SavePanel FilePanelFolders::placed(FileDialogs::SavePanel panel) const
{
    const QFileInfo name(panel.nameField);
    // A full path in the name wins over the panel's directory: "/a/b/x.mov" opens in /a/b while
    // that exists. Otherwise only "x.mov" is kept and the directory is chosen as for a plain name.
    if (QDir::isAbsolutePath(panel.nameField)) {
        if (isFolder(name.absolutePath())) {
            panel.directory = name.absolutePath();
            return panel;
        }
        panel.nameField = name.fileName(); // its folder is gone
    }
    if (!isFolder(panel.directory))
        panel.directory = folder(kindOf(panel.allowed, true));
    return panel;
}

FileDialogs::OpenPanel FilePanelFolders::placed(FileDialogs::OpenPanel panel) const
{
    if (!isFolder(panel.directory))
        panel.directory = folder(kindOf(panel.allowed, false));
    return panel;
}

void FilePanelFolders::chose(const QString& kind, const QUrl& chosen, bool chosenIsFolder)
{
    // A choice that is not a local file has no folder to keep, so the earlier one stays.
    if (!chosen.isLocalFile())
        return;
    const QString path = QDir::cleanPath(chosen.toLocalFile());
    const QString where = chosenIsFolder ? path : QFileInfo(path).absolutePath();
    if (isFolder(where))
        defaults_.setString(keyPrefix + kind, where);
}

PlacedFileDialogs::PlacedFileDialogs(FileDialogs& shown, FilePanelFolders& folders)
    : shown_(shown)
    , folders_(folders)
{
}

std::optional<QUrl> PlacedFileDialogs::save(const SavePanel& panel)
{
    const std::optional<QUrl> chosen = shown_.save(folders_.placed(panel));
    // The kind comes from the same types that placed() used, so the folder is stored under the key
    // it will be read from. A cancelled panel stores nothing.
    if (chosen)
        folders_.chose(FilePanelFolders::kindOf(panel.allowed, true), *chosen);
    return chosen;
}

std::optional<QUrl> PlacedFileDialogs::open(const OpenPanel& panel)
{
    const std::optional<QUrl> chosen = shown_.open(folders_.placed(panel));
    if (chosen)
        folders_.chose(FilePanelFolders::kindOf(panel.allowed, false), *chosen);
    return chosen;
}

void PlacedFileDialogs::alert(const QString& title, const QString& message)
{
    shown_.alert(title, message);
}

FileDialogs::UnsavedChoice PlacedFileDialogs::askToSave(const QString& title, const QString& message)
{
    return shown_.askToSave(title, message);
}

int PlacedFileDialogs::confirm(const QString& message, const QString& informative, const QStringList& buttons)
{
    return shown_.confirm(message, informative, buttons);
}

} // namespace tx
