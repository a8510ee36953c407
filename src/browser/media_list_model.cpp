/*
 * Mirrors the project's media in items_, a copy that views read through data() and item(). A
 * document change runs reload(), which resets the rows only if the media list differs from the
 * copy. Offline marks and thumbnails are not copied but asked for on each data() call, so a media
 * change needs only a repaint signal for those two roles.
 */
#include "browser/media_list_model.h"

#include "browser/media_bin.h"
#include "editor/editor_document.h"

#include <QMimeData>

namespace tx {

MediaListModel::MediaListModel(EditorDocument& model, Thumbs thumbs, QObject* parent)
    : QAbstractListModel(parent)
    , model_(model)
    , thumbs_(std::move(thumbs))
{
    // Filled directly, without reset signals, because no view can be attached during construction.
    items_ = model_.project().media;
    connect(&model_, &EditorDocument::documentChanged, this, &MediaListModel::reload);
    // Offline marks and arriving thumbnails change what the cards draw, not the rows.
    connect(&model_, &EditorDocument::mediaChanged, this, [this] {
        // With no rows the last index would be -1, which makes no valid range for the signal.
        if (!items_.isEmpty())
            emit dataChanged(index(0), index(int(items_.size()) - 1), {offlineRole, thumbRole});
    });
}

void MediaListModel::reload()
{
    const QList<MediaItem>& now = model_.project().media;
    // Document changes that leave the media alone, such as edits of clips, stop here, so the grid
    // keeps its selection and scroll position.
    if (now == items_)
        return;
    beginResetModel();
    // The assignment comes between the reset signals because it invalidates pointers handed out by
    // item() as well as the views' indexes.
    items_ = now;
    endResetModel();
}

int MediaListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(items_.size());
}

const MediaItem* MediaListModel::item(int row) const
{
    // Points into items_, so it holds only until the next reload(); a row outside the list gives
    // null.
    return row >= 0 && row < items_.size() ? &items_[row] : nullptr;
}

QVariant MediaListModel::data(const QModelIndex& index, int role) const
{
    const MediaItem* it = item(index.row());
    // An invalid index has row -1, for which item() has already given null; the parent test turns
    // away indexes below a row.
    if (!it || index.parent().isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case nameRole:
        return it->name;
    case Qt::ToolTipRole:
        return MediaBin::cardTooltip;
    case durationRole:
        return MediaBin::durationText(it->duration);
    case offlineRole:
        return model_.offline().contains(it->id);
    case hasVideoRole:
        return it->hasVideo;
    case thumbRole: {
        // An empty thumbs_ function is allowed and counts as having no thumbnails; the card then
        // gets a null image, and of several images the first is used.
        const QList<QImage> images = thumbs_ ? thumbs_(*it) : QList<QImage>();
        return images.isEmpty() ? QImage() : images.first();
    }
    case idRole:
        return it->id;
    default:
        return {};
    }
}

Qt::ItemFlags MediaListModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the space around the cards: drops are enabled there and not on
    // the cards themselves.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList MediaListModel::mimeTypes() const
{
    return {QStringLiteral("text/plain"), QStringLiteral("text/uri-list")};
}

QMimeData* MediaListModel::mimeData(const QModelIndexList& indexes) const
{
    // The text and the URL both come from the first index, whatever else is selected.
    if (indexes.isEmpty())
        return nullptr;
    const MediaItem* it = item(indexes.first().row());
    if (!it)
        return nullptr;
    auto* mime = new QMimeData;
    // The drag string the timeline reads: "media:" and the identifier, upper-case, 36 characters.
    mime->setText(QStringLiteral("media:") + it->id.toString(QUuid::WithoutBraces).toUpper());
    // An item without a local file still drags with its "media:" text, but offers no URL.
    if (it->url.isLocalFile())
        mime->setUrls({it->url});
    return mime;
}

} // namespace tx
