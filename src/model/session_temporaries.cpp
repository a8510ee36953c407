/*
 * Finds leftover temporaries by the shape of their names and deletes them from one folder. The
 * directory listing is a coarse filter; isTemporaryOf then tests an entry against the given names,
 * and lstat confirms a regular file before unlink.
 */
#include "model/session_temporaries.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace tx::SessionTemporaries {

bool isTemporaryOf(const QString& fileName, const QString& name)
{
    static const QLatin1String suffix(".tmp");
    const qsizetype head = 1 + name.size() + 1; // "." name "."
    // For name "a.json", ".a.json.k3.tmp" has 14 characters, so head is 8 and tag is 2. A file
    // name that is too short gives a tag below 1 and returns before at(head - 1) is evaluated.
    const qsizetype tag = fileName.size() - head - suffix.size();
    if (tag < 1 || tag > 13 || !fileName.startsWith(QLatin1Char('.')) || !fileName.endsWith(suffix)
        || QStringView(fileName).mid(1, name.size()) != name || fileName.at(head - 1) != QLatin1Char('.'))
        return false;
    for (const QChar c : QStringView(fileName).mid(head, tag))
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z')))
            return false;
    return true;
}

QStringList removeStale(const QString& folder, std::initializer_list<const char*> names)
{
    QStringList removed;
    const QDir dir(folder);
    const QStringList entries
        = dir.entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        bool ours = false;
        for (const char* name : names)
            ours = ours || isTemporaryOf(entry, QLatin1String(name));
        if (!ours)
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(entry));
        struct stat st { };
        // lstat examines a link itself, so a symbolic link fails S_ISREG and stays. An entry whose
        // unlink fails is not reported as removed.
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.constData()) == 0)
            removed.append(entry);
    }
    return removed;
}

} // namespace tx::SessionTemporaries
