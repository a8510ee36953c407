#include "editor/media_bookmark.h"

#include "model/json_codec.h"

#include <QFileInfo>
#include <sys/stat.h>

namespace tx {

namespace {

// The record. Its members stand in the order of their keys' bytes, as the first bookmarks have them;
// only the path is needed to resolve one. The identity is decimal text: JSON numbers would round
// 64-bit values.
struct BookmarkRecord {
    std::optional<QString> device;
    std::optional<QString> inode;
    std::optional<QString> mtime;
    QString path;
    std::optional<QString> size;
};

template <class V> void fields(V& v, BookmarkRecord& r)
{
    v.opt("device", r.device);
    v.opt("inode", r.inode);
    v.opt("mtime", r.mtime);
    v.req("path", r.path);
    v.opt("size", r.size);
}

TX_JSON_FIELDS(BookmarkRecord)

} // namespace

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
    BookmarkRecord r;
    r.path = path;
    r.device = QString::number(quint64(st.st_dev));
    r.inode = QString::number(quint64(st.st_ino));
    r.size = QString::number(qint64(st.st_size));
    r.mtime = QString::number(qint64(st.st_mtime));
    return encodeJson(r);
}

std::optional<QUrl> MediaBookmark::resolve(const QByteArray& data)
{
    const std::optional<BookmarkRecord> r = tryDecodeJson<BookmarkRecord>(data);
    if (!r)
        return std::nullopt;
    const QString& p = r->path;
    if (p.isEmpty() || !QFileInfo(p).isAbsolute() || !QFileInfo(p).isFile())
        return std::nullopt;
    return QUrl::fromLocalFile(QFileInfo(p).absoluteFilePath());
}

} // namespace tx
