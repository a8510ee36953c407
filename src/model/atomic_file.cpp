/*
 * Forwards whole-file writes and reads to SafeFile, reducing its detailed results to a success
 * flag or optional bytes.
 */
#include "model/atomic_file.h"

#include "platform/sys/safe_file.h"

namespace tx {

bool AtomicFile::write(const QString& path, const QByteArray& data)
{
    return SafeFile::write(path, data).ok;
}

std::optional<QByteArray> AtomicFile::read(const QString& path)
{
    SafeFile::Read r = SafeFile::read(path, SafeFile::noLimit);
    if (!r.ok())
        return std::nullopt;
    return std::move(r.data);
}

} // namespace tx
