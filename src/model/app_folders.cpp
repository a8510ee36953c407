#include "model/app_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tx {

namespace {

QString absoluteDir(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// A missing XDG folder (no HOME at all) falls back to the working folder rather than to "/".
QString xdgBase(QStandardPaths::StandardLocation location)
{
    const QString base = QStandardPaths::writableLocation(location);
    return absoluteDir(base.isEmpty() ? QStringLiteral(".") : base);
}

QString overridePath()
{
    return qEnvironmentVariable(AppFolders::overrideVariable);
}

QString ensured(const QString& path)
{
    QDir().mkpath(path); // a failure shows up in the caller's own later writes
    return path;
}

} // namespace

QString AppFolders::named(const QString& base)
{
    const QString current = absoluteDir(QDir(base).filePath(name));
    // QFileInfo::exists follows symlinks; a dangling link still counts as "something there".
    if (QFileInfo::exists(current) || QFileInfo(current).isSymLink())
        return current;
    const QString legacy = absoluteDir(QDir(base).filePath(legacyName));
    if (QFileInfo::exists(legacy) || QFileInfo(legacy).isSymLink())
        return legacy;
    return current;
}

QString AppFolders::realSupport()
{
    return named(xdgBase(QStandardPaths::GenericDataLocation));
}

QString AppFolders::support()
{
    const QString over = overridePath();
    if (!over.isEmpty())
        return ensured(absoluteDir(over));
    return ensured(realSupport());
}

QString AppFolders::caches()
{
    const QString over = overridePath();
    if (!over.isEmpty())
        return ensured(absoluteDir(QDir(over).filePath(QStringLiteral("Caches"))));
    return ensured(named(xdgBase(QStandardPaths::GenericCacheLocation)));
}

} // namespace tx
