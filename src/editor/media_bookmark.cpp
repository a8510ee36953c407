#include "editor/media_bookmark.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <sys/stat.h>

namespace tx {

std::optional<QByteArray> MediaBookmark::make(const QUrl& url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const QFileInfo info(url.toLocalFile());
    if (!info.isFile())
        return std::nullopt;
    const QString path = info.absoluteFilePath();
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    QJsonObject o;
    o[QStringLiteral("path")] = path;
    // Identity as decimal text: JSON numbers would round 64-bit values.
    o[QStringLiteral("device")] = QString::number(quint64(st.st_dev));
    o[QStringLiteral("inode")] = QString::number(quint64(st.st_ino));
    o[QStringLiteral("size")] = QString::number(qint64(st.st_size));
    o[QStringLiteral("mtime")] = QString::number(qint64(st.st_mtime));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<QUrl> MediaBookmark::resolve(const QByteArray& data)
{
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonValue path = doc.object().value(QStringLiteral("path"));
    if (!path.isString())
        return std::nullopt;
    const QString p = path.toString();
    if (p.isEmpty() || !QFileInfo(p).isAbsolute() || !QFileInfo(p).isFile())
        return std::nullopt;
    return QUrl::fromLocalFile(QFileInfo(p).absoluteFilePath());
}

} // namespace tx
