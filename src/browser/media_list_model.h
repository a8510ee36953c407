// The media bin's grid as a list model: one row per media item of the project, in the project's
// order (neither sorted nor filtered), so the grid paints only the cards in view. Rows follow the
// model's document and media changes; a drag of rows carries the first row's "media:" string and
// the files as a URI list, for other programs. Main thread only.
#pragma once

#include "model/media_item.h"

#include <QAbstractListModel>
#include <QImage>
#include <QList>
#include <functional>

namespace tx {

class EditorDocument;

class MediaListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        nameRole = Qt::UserRole + 1, // QString
        durationRole, // QString, "m:ss"
        offlineRole, // bool
        hasVideoRole, // bool
        thumbRole, // QImage, null while none has arrived
        idRole, // QUuid
    };

    // thumbs looks up the thumbnails made so far without starting or waiting for any.
    using Thumbs = std::function<QList<QImage>(const MediaItem&)>;

    MediaListModel(EditorDocument& model, Thumbs thumbs, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

    const MediaItem* item(int row) const;

private:
    void reload();

    EditorDocument& model_;
    Thumbs thumbs_;
    QList<MediaItem> items_;
};

} // namespace tx
