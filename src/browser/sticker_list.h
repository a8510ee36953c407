// The stickers strip's contents, without widgets: whether it is open, the files read when it was
// last opened, and how each is listed. The folder is read on opening only, so files added while it
// stays open show after it is closed and opened again. Main thread only.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tx {

class StickerList {
public:
    inline static const QString title = QStringLiteral("Stickers & Overlays");
    inline static const QString hint = QStringLiteral("Right-click any picture, GIF or logo in the bin "
                                                      "› Add to Stickers & Overlays, and it's here for "
                                                      "every project.");
    inline static const QString showFolder = QStringLiteral("Show Stickers Folder");

    struct Row {
        QString path;
        QString name; // the file name without its extension
        QString symbol; // "photo.stack" for an animated GIF, else "photo"
    };

    // read lists the folder's sticker files in their order.
    explicit StickerList(std::function<QStringList()> read);

    bool open() const { return open_; }
    // Opens (reading the folder) or closes the strip.
    void toggle();
    const QList<Row>& rows() const { return rows_; }

    static Row row(const QString& path);

private:
    std::function<QStringList()> read_;
    bool open_ = false;
    QList<Row> rows_;
};

} // namespace tx
