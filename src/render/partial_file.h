// The hidden file a movie export writes beside its destination, ".<name>.<8 hex digits>.part",
// which becomes the destination by a rename on success. For as long as the export runs it holds an
// flock(2) on a companion ".<name>.<8 hex digits>.lock". The kernel releases that lock however the
// process ends (a kill included), so a partial file whose lock is free, or that has no lock file,
// belongs to no running export in this process or any other: removeStale() deletes those, and
// never a partial file whose lock is held.
//
// Order of the holder: the lock file is made and locked before the partial file exists, and is
// removed only after the partial file is gone. The export's thread owns the object.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace tx {

class PartialFile {
public:
    // A fresh partial name beside `destination`, locked; none when nothing can be made in the
    // destination's folder (a missing or read-only folder), then *why says so (the system's
    // words, e.g. "Permission denied").
    static std::unique_ptr<PartialFile> claim(const QString& destination, QString* why = nullptr);
    // Removes the partial file when it is still there, then the lock file, then lets go of the lock.
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    QString path() const { return path_; }
    // Moves the finished partial file over `destination` in one step (rename(2) replaces a file or
    // a symlink itself atomically); false, with *why set to the system's words, when it cannot.
    bool commit(const QString& destination, QString* why = nullptr);

    // Whether a file name is one of a partial file or of its lock.
    static bool isPartialName(const QString& fileName);
    // Deletes the partial files and lock files of the pattern in `folder` that no running export
    // holds; other files, and anything that is not a regular file, stay. Returns the names deleted.
    static QStringList removeStale(const QString& folder);

private:
    PartialFile(QString path, QString lockPath, int lockFd);

    QString path_;
    QString lockPath_;
    int lockFd_;
};

} // namespace tx
