// Whole-file reads and atomic writes (a temporary file in the same folder renamed over the target),
// so a crash mid-write leaves the previous file intact. A thin face of SafeFile for the callers
// that need neither its limits nor its reasons: only regular files are read (a FIFO or a device is
// refused without blocking) and a link at the target is replaced, never written through. Any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace tx {

struct AtomicFile {
    // False when the file could not be written; the old file is then unchanged.
    static bool write(const QString& path, const QByteArray& data);
    // None when the path is not a readable regular file.
    static std::optional<QByteArray> read(const QString& path);
};

} // namespace tx
