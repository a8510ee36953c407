/*
 * Keeps the strip's rows as a snapshot: opening clears and refills them through the reader, while
 * closing leaves them in place until the next opening.
 */
#include "browser/sticker_list.h"

#include <QFileInfo>

namespace tx {

StickerList::StickerList(std::function<QStringList()> read)
    : read_(std::move(read))
{
}

void StickerList::toggle()
{
    open_ = !open_;
    if (!open_)
        return;
    rows_.clear();
    for (const QString& path : read_ ? read_() : QStringList())
        rows_.append(row(path));
}

StickerList::Row StickerList::row(const QString& path)
{
    const QFileInfo info(path);
    // The name up to the last dot, so "logo.v2.png" stays "logo.v2".
    const QString name = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    // Compared in lower case, so "A.GIF" gets the stack symbol too.
    const bool gif = info.suffix().toLower() == QLatin1String("gif");
    return {path, name, gif ? QStringLiteral("photo.stack") : QStringLiteral("photo")};
}

} // namespace tx
