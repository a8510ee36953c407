// The one way the program reads and writes its own files (the support folder's stores, imported
// action, theme and subtitle files, indexes). Reading takes regular files only: a FIFO, a device,
// a directory or a link loop is refused before anything blocks on it (the path is looked at first,
// then opened non-blocking and looked at again through the descriptor), and a file above the
// caller's size limit is refused before it is read into memory. Writing goes to a new temporary
// file in the same folder that is then renamed over the name, so a link in the way is replaced
// as a link (its target is never written) and a reader never sees half a file. Any thread.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <limits>

namespace tx::SafeFile {

enum class Status {
    ok,
    missing, // nothing there, or a link to nothing
    notRegular, // a FIFO, a device, a socket or a directory
    linkLoop,
    tooLarge,
    unreadable, // permissions or an I/O error
};

struct Read {
    Status status = Status::missing;
    QByteArray data; // the whole file when status is ok
    QString error; // a short reason for the user when status is neither ok nor missing

    bool ok() const { return status == Status::ok; }
};

inline constexpr std::int64_t noLimit = std::numeric_limits<std::int64_t>::max();

// The whole file, when it is a regular file (or a link to one) of at most `limit` bytes.
Read read(const QString& path, std::int64_t limit);

// read() a piece at a time, for a content too large to hold whole (a project document): the same
// checks when opened, then the caller takes the bytes as it needs them.
class Source {
public:
    Source(const QString& path, std::int64_t limit);
    ~Source();
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // ok while the file was opened and every read so far went well.
    Status status() const { return status_; }
    QString error() const { return error_; }
    // Up to `size` bytes into `buffer`: how many, 0 at the end (or after a failure).
    qsizetype read(char* buffer, qsizetype size);

private:
    Status status_ = Status::missing;
    QString error_;
    int fd_ = -1;
    std::int64_t limit_ = 0;
    std::int64_t taken_ = 0;
};

// What lies at the path itself, without following a final link: the file's kind only.
Status inspect(const QString& path);

struct Write {
    bool ok = false;
    QString error; // a short reason for the user when not ok ("Permission denied")
};

// Replaces the file at `path` with `data` atomically; the folder must exist. A link at `path` is
// replaced by the new file, never followed; a directory in the way makes the write fail. An
// existing regular file's permission bits are kept.
Write write(const QString& path, const QByteArray& data);

// Where a streamed write puts its bytes; false when they could not be written.
using Put = std::function<bool(QByteArrayView bytes)>;
// write() for a content too large to hold whole: `produce` hands it to `put` a piece at a time.
// A producer that returns false, or throws (the exception goes on to the caller), leaves the old
// file as it was; so does a put that failed, after which the producer should stop.
Write writeStreamed(const QString& path, const std::function<bool(const Put& put)>& produce);

// Moves the file at `path` aside to `stem`, or to "stem-2", "stem-3", … when that name is taken,
// never over an existing file. The name it now has; empty when nothing could be moved.
QString setAside(const QString& path, const QString& stem);

// The temporary files of write(): ".<name>.<up to 13 of 0-9 a-z>.tmp" beside <name>. Its writer
// holds an advisory lock (flock) on it from its making until it has its final name; a process
// killed in between leaves it behind, unlocked. Whether `fileName` is a temporary of the file
// named `name`.
bool isTemporaryOf(const QString& fileName, const QString& name);
// Deletes in `folder` the temporaries of the given names that were left behind: regular files no
// writer holds (a link, a folder or anything else stays, and so does a temporary being written by
// this or any other process, and every other file); the names deleted. Any thread; on a file
// system without locks nothing is deleted.
QStringList removeTemporaries(const QString& folder, const QStringList& names);

// Whether a JSON text nests its arrays and objects at most `depth` deep (strings are skipped), so a
// hostile file is refused before a parser walks a million levels. A damaged text may pass; the
// parser refuses it then.
bool jsonDepthWithin(const QByteArray& text, int depth);

// A text for the user naming what is wrong with a file that was not read ("it is not a regular
// file"); empty for ok and missing.
QString describe(Status status);

} // namespace tx::SafeFile
