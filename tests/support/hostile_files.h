// Things that can stand where a store or an import expects a plain file, made for a test: each
// must be refused (or, for a link, replaced rather than followed) without blocking.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <sys/stat.h>

namespace tx::test {

enum class Hostile { fifo, folder, linkLoop, danglingLink, linkToFile, oversized };

struct HostileCase {
    Hostile kind;
    const char* name;
};

inline constexpr HostileCase hostileCases[] = {
    {Hostile::fifo, "FIFO"},
    {Hostile::folder, "folder"},
    {Hostile::linkLoop, "link loop"},
    {Hostile::danglingLink, "dangling link"},
    {Hostile::linkToFile, "link to a file"},
    {Hostile::oversized, "oversized file"},
};

// Makes the thing at `path`. A link to a file points at path + ".target", which holds
// `targetText`; an oversized file is `size` bytes of `targetText` repeated.
inline bool makeHostile(
    Hostile kind, const QString& path, const QByteArray& targetText = "[]", qint64 size = 0)
{
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case Hostile::fifo:
        return ::mkfifo(name.constData(), 0600) == 0;
    case Hostile::folder:
        return QDir().mkpath(path);
    case Hostile::linkLoop:
        return QFile::link(path, path);
    case Hostile::danglingLink:
        return QFile::link(path + ".nowhere", path);
    case Hostile::linkToFile: {
        QFile target(path + ".target");
        if (!target.open(QIODevice::WriteOnly) || target.write(targetText) != targetText.size())
            return false;
        target.close();
        return QFile::link(path + ".target", path);
    }
    case Hostile::oversized: {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        QByteArray block = targetText.repeated(
            int(std::max<qint64>(1, 65536 / std::max<qsizetype>(1, targetText.size()))));
        for (qint64 written = 0; written < size; written += block.size())
            if (f.write(block) != block.size())
                return false;
        return true;
    }
    }
    return false;
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace tx::test
