#include "render/partial_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tx {

namespace {

const QString kPart = QStringLiteral(".part");
const QString kLock = QStringLiteral(".lock");

const QRegularExpression& pattern()
{
    static const QRegularExpression p(QStringLiteral("^\\..+\\.[0-9a-f]{8}\\.(part|lock)$"));
    return p;
}

QByteArray local(const QString& path)
{
    return QFile::encodeName(path);
}

// Whether `path` still names the file open at `fd` (a sweep may have deleted it meanwhile).
bool names(const QString& path, int fd)
{
    struct stat held {
    }, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(local(path).constData(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Deletes `path` when it is a regular file (a link, a folder or anything else stays).
bool removeRegularFile(const QString& path)
{
    struct stat st { };
    const QByteArray name = local(path);
    return ::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(name.constData()) == 0;
}

} // namespace

PartialFile::PartialFile(QString path, QString lockPath, int lockFd)
    : path_(std::move(path))
    , lockPath_(std::move(lockPath))
    , lockFd_(lockFd)
{
}

std::unique_ptr<PartialFile> PartialFile::claim(const QString& destination, QString* why)
{
    const QFileInfo info(destination);
    const QDir folder = info.absoluteDir();
    int error = EEXIST;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString stem = folder.filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".")
            + QUuid::createUuid().toString(QUuid::Id128).left(8));
        const QString lockPath = stem + kLock;
        const int fd = ::open(local(lockPath).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = errno;
            if (error == EEXIST)
                continue;
            break;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) {
                // A sweep took the new file for an orphan between the open and the lock; it
                // deletes it.
                ::close(fd);
                continue;
            }
            // No locks on this file system: the lock file stays unlocked, and a sweep that cannot
            // lock it either keeps the partial file.
            return std::unique_ptr<PartialFile>(new PartialFile(stem + kPart, lockPath, fd));
        }
        if (names(lockPath, fd))
            return std::unique_ptr<PartialFile>(new PartialFile(stem + kPart, lockPath, fd));
        ::close(fd); // deleted by a sweep before the lock: it guards nothing
    }
    if (why)
        *why = qt_error_string(error);
    return nullptr;
}

PartialFile::~PartialFile()
{
    removeRegularFile(path_);
    if (names(lockPath_, lockFd_))
        ::unlink(local(lockPath_).constData());
    ::close(lockFd_);
}

bool PartialFile::commit(const QString& destination, QString* why)
{
    if (std::rename(local(path_).constData(), local(destination).constData()) == 0)
        return true;
    if (why)
        *why = qt_error_string(errno);
    return false;
}

bool PartialFile::isPartialName(const QString& fileName)
{
    return pattern().match(fileName).hasMatch();
}

QStringList PartialFile::removeStale(const QString& folder)
{
    const QDir dir(folder);
    std::set<QString> stems; // ".<name>.<8 hex digits>" of every partial or lock file
    for (const QString& name :
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (isPartialName(name))
            stems.insert(name.chopped(kPart.size()));

    QStringList removed;
    for (const QString& stem : stems) {
        const QString part = dir.filePath(stem + kPart);
        const QString lock = dir.filePath(stem + kLock);
        const int fd = ::open(local(lock).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            // Without a lock file no running export holds the partial file: a holder makes its
            // lock before the partial file and deletes it only after. Any other failure (another
            // user's lock, a link) cannot tell, and keeps it.
            if (errno == ENOENT && removeRegularFile(part))
                removed << stem + kPart;
            continue;
        }
        struct stat st { };
        const bool free = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (free) {
            if (removeRegularFile(part))
                removed << stem + kPart;
            if (names(lock, fd) && ::unlink(local(lock).constData()) == 0)
                removed << stem + kLock;
        }
        ::close(fd);
    }
    return removed;
}

} // namespace tx
