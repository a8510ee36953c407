/*
 * Keeps a plain folder as the sticker collection: the directory itself is the only record, read
 * afresh on each listing. The overloads without a folder argument work on the default one, which
 * is created on the way.
 */
#include "media/stickers.h"

#include "media/folder_expansion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace tx {

const QStringList Stickers::extensions = {QStringLiteral("gif"), QStringLiteral("png"),
    QStringLiteral("webp"), QStringLiteral("apng"), QStringLiteral("mov"), QStringLiteral("jpg"),
    QStringLiteral("jpeg"), QStringLiteral("heic"), QStringLiteral("tif"), QStringLiteral("tiff")};

QString Stickers::folder()
{
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation))
                               .filePath(QStringLiteral("Tavrix Stickers"));
    // The result is not checked: if the folder cannot be made, listing it gives nothing and
    // copying into it returns false.
    QDir().mkpath(folder);
    return folder;
}

QStringList Stickers::all()
{
    return all(folder());
}

QStringList Stickers::all(const QString& folder)
{
    QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    entries.removeIf([](const QFileInfo& e) { return !extensions.contains(e.suffix().toLower()); });
    // "cat2.png" comes before "cat10.png"; names that compare equal keep the order of the listing.
    std::stable_sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return compareNatural(a.fileName(), b.fileName()) < 0;
    });
    QStringList paths;
    for (const QFileInfo& e : entries)
        paths.append(e.absoluteFilePath());
    return paths;
}

bool Stickers::add(const QString& source)
{
    return add(source, folder());
}

bool Stickers::add(const QString& source, const QString& folder)
{
    const QString target = QDir(folder).filePath(QFileInfo(source).fileName());
    // Only the name is compared, not the content. QFile::copy returns false when the target
    // exists, so without this check adding a sticker twice would count as a failure.
    if (QFileInfo::exists(target))
        return true;
    return QFile::copy(source, target);
}

} // namespace tx
