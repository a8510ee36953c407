#include "platform/sys/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tx::SafeFile {

namespace {

Status statusOfErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return Status::missing;
    case ELOOP:
        return Status::linkLoop;
    default:
        return Status::unreadable;
    }
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

Read refused(Status status, const QString& error = {})
{
    Read r;
    r.status = status;
    r.error = error.isEmpty() ? describe(status) : error;
    return r;
}

// Closes the descriptor on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Renames without replacing anything at `to`; false with errno EEXIST when the name is taken.
bool renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: look first (a race here is between two of our own writers).
    struct stat st;
    if (::lstat(to.constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

// Takes the lock a temporary is held by while it is written; false where the file system has no
// such locks (the write goes on unlocked, and sweeps there never take a temporary).
bool lockWriting(int fd)
{
    int rc;
    do
        rc = ::flock(fd, LOCK_EX);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// Whether `path` still names the open file `fd`.
bool stillNamed(int fd, const QByteArray& path)
{
    struct stat open, named;
    return ::fstat(fd, &open) == 0 && open.st_nlink > 0 && ::lstat(path.constData(), &named) == 0
        && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Deletes the regular file at `path` when no writer holds it (see writeStreamed); a link, a folder,
// a file being written and a file on a file system without locks stay.
bool removeOrphan(const QByteArray& path)
{
    struct stat named;
    if (::lstat(path.constData(), &named) != 0 || !S_ISREG(named.st_mode))
        return false;
    Descriptor file;
    file.fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0 || !stillNamed(file.fd, path))
        return false;
    if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0)
        return false;
    // Held now: its writer is gone, and a writer that made it a moment ago and locks it after us
    // finds it unnamed and makes another.
    return ::unlink(path.constData()) == 0;
}

} // namespace

QString describe(Status status)
{
    switch (status) {
    case Status::ok:
    case Status::missing:
        return {};
    case Status::notRegular:
        return QStringLiteral("it isn't a regular file");
    case Status::linkLoop:
        return QStringLiteral("it is a link that leads back to itself");
    case Status::tooLarge:
        return QStringLiteral("it is too large");
    case Status::unreadable:
        return QStringLiteral("it can't be read");
    }
    return {};
}

Status inspect(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return statusOfErrno(errno);
    return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode) ? Status::ok : Status::notRegular;
}

namespace {

// Opens a regular file of at most `limit` bytes for reading: the descriptor, or -1 with the
// refusal in *why. Its size in *size.
int openRegular(const QString& path, std::int64_t limit, Read* why, std::int64_t* size)
{
    if (path.isEmpty()) {
        *why = refused(Status::missing);
        return -1;
    }
    const QByteArray name = QFile::encodeName(path);
    // Looked at before opening, so a device is never opened (opening some has effects) ...
    struct stat st;
    if (::stat(name.constData(), &st) != 0) {
        *why = refused(statusOfErrno(errno));
        return -1;
    }
    if (!S_ISREG(st.st_mode) || st.st_size > limit) {
        *why = refused(S_ISREG(st.st_mode) ? Status::tooLarge : Status::notRegular);
        return -1;
    }
    // ... and again through the descriptor, in case the name was swapped for a FIFO meanwhile:
    // opened non-blocking, a FIFO without a writer returns at once instead of waiting for one.
    Descriptor file;
    file.fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0) {
        *why = refused(statusOfErrno(errno), errno == EACCES ? errnoText(EACCES) : QString());
        return -1;
    }
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit) {
        *why = refused(S_ISREG(st.st_mode) ? Status::tooLarge : Status::notRegular);
        return -1;
    }
    *size = st.st_size;
    return std::exchange(file.fd, -1);
}

} // namespace

Read read(const QString& path, std::int64_t limit)
{
    Read out;
    std::int64_t size = 0;
    Descriptor file;
    file.fd = openRegular(path, limit, &out, &size);
    if (file.fd < 0)
        return out;
    out.data.reserve(qsizetype(size));
    char buffer[1 << 16];
    while (true) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return refused(Status::unreadable, errnoText(errno));
        }
        if (n == 0)
            break;
        // A file that grows while it is read is held to the same limit.
        if (std::int64_t(out.data.size()) + n > limit)
            return refused(Status::tooLarge);
        out.data.append(buffer, qsizetype(n));
    }
    out.status = Status::ok;
    return out;
}

Source::Source(const QString& path, std::int64_t limit)
    : limit_(limit)
{
    Read why;
    std::int64_t size = 0;
    fd_ = openRegular(path, limit, &why, &size);
    status_ = fd_ >= 0 ? Status::ok : why.status;
    error_ = why.error;
}

Source::~Source()
{
    if (fd_ >= 0)
        ::close(fd_);
}

qsizetype Source::read(char* buffer, qsizetype size)
{
    if (status_ != Status::ok || fd_ < 0)
        return 0;
    while (true) {
        const ssize_t n = ::read(fd_, buffer, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            status_ = Status::unreadable;
            error_ = errnoText(errno);
            return 0;
        }
        // A file that grows while it is read is held to the same limit.
        taken_ += n;
        if (taken_ > limit_) {
            status_ = Status::tooLarge;
            error_ = describe(status_);
            return 0;
        }
        return qsizetype(n);
    }
}

Write write(const QString& path, const QByteArray& data)
{
    return writeStreamed(path, [&data](const Put& put) { return put(data); });
}

Write writeStreamed(const QString& path, const std::function<bool(const Put& put)>& produce)
{
    Write out;
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray stem = QFile::encodeName(info.fileName());

    struct stat old;
    const bool exists = ::lstat(target.constData(), &old) == 0;
    const bool keepMode = exists && S_ISREG(old.st_mode);
    if (exists && S_ISDIR(old.st_mode)) {
        out.error = QStringLiteral("a folder of that name is in the way");
        return out;
    }

    // A fresh name made with O_EXCL: never an existing file or a link someone placed there. The
    // temporary is locked while it is written, so that a sweep in any process leaves it alone; a
    // sweep that took it between its making and its locking has removed it, and another is made.
    QByteArray temporary;
    Descriptor file;
    for (int attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
        temporary = folder + "/." + stem + "."
            + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        file.fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (file.fd < 0 && errno != EEXIST)
            break;
        if (file.fd >= 0 && lockWriting(file.fd) && !stillNamed(file.fd, temporary))
            ::close(std::exchange(file.fd, -1));
    }
    if (file.fd < 0) {
        out.error = errnoText(errno);
        return out;
    }
    // The lock lasts while any descriptor of the open file does: this one keeps it past the close
    // below (whose failure still counts) until the temporary has its final name.
    Descriptor holder;
    holder.fd = ::fcntl(file.fd, F_DUPFD_CLOEXEC, 0);
    int putError = 0;
    const Put put = [&file, &putError](QByteArrayView bytes) {
        if (putError == 0 && !writeAll(file.fd, bytes.data(), bytes.size()))
            putError = errno != 0 ? errno : EIO;
        return putError == 0;
    };
    bool produced = false;
    try {
        produced = produce(put);
    } catch (...) {
        ::close(std::exchange(file.fd, -1));
        ::unlink(temporary.constData());
        throw;
    }
    if (!produced && putError == 0) {
        ::close(std::exchange(file.fd, -1));
        ::unlink(temporary.constData());
        out.error = QStringLiteral("the content could not be made");
        return out;
    }
    errno = putError;
    const bool written = putError == 0 && (!keepMode || ::fchmod(file.fd, old.st_mode & 07777) == 0)
        && ::fsync(file.fd) == 0;
    const int writeError = errno;
    const bool closed = ::close(file.fd) == 0;
    file.fd = -1;
    if (!written || !closed) {
        out.error = errnoText(written ? errno : writeError);
        ::unlink(temporary.constData());
        return out;
    }
    // rename() replaces the directory entry itself: a link there goes, its target stays untouched.
    if (::rename(temporary.constData(), target.constData()) != 0) {
        out.error = errnoText(errno);
        ::unlink(temporary.constData());
        return out;
    }
    out.ok = true;
    return out;
}

QString setAside(const QString& path, const QString& stem)
{
    const QByteArray from = QFile::encodeName(path);
    for (int n = 1; n < 10000; ++n) {
        const QString name = n == 1 ? stem : stem + QStringLiteral("-%1").arg(n);
        if (renameNoReplace(from, QFile::encodeName(name)))
            return name;
        if (errno != EEXIST && errno != ENOTEMPTY)
            return {};
    }
    return {};
}

bool isTemporaryOf(const QString& fileName, const QString& name)
{
    static const QLatin1String suffix(".tmp");
    const qsizetype head = 1 + name.size() + 1; // "." name "."
    const qsizetype tag = fileName.size() - head - suffix.size();
    if (tag < 1 || tag > 13 || !fileName.startsWith(QLatin1Char('.')) || !fileName.endsWith(suffix)
        || QStringView(fileName).mid(1, name.size()) != name || fileName.at(head - 1) != QLatin1Char('.'))
        return false;
    for (const QChar c : QStringView(fileName).mid(head, tag))
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z')))
            return false;
    return true;
}

QStringList removeTemporaries(const QString& folder, const QStringList& names)
{
    QStringList removed;
    const QDir dir(folder);
    const QStringList entries
        = dir.entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        const bool ours = std::any_of(
            names.cbegin(), names.cend(), [&entry](const QString& n) { return isTemporaryOf(entry, n); });
        if (!ours)
            continue;
        if (removeOrphan(QFile::encodeName(dir.filePath(entry))))
            removed.append(entry);
    }
    return removed;
}

bool jsonDepthWithin(const QByteArray& text, int depth)
{
    int level = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++level > depth)
                return false;
        } else if (c == ']' || c == '}') {
            --level;
        }
    }
    return true;
}

} // namespace tx::SafeFile
