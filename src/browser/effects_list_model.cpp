/*
 * Keeps the inputs of EffectsList::list() and the rows it returned, and rebuilds the rows when an
 * input changes. The rows are bare pointers, some of them into mine_, so mine_ and rows_ must be
 * replaced together, inside a model reset whenever the rows differ. Views read the rows through
 * data() and mimeData(), and both go through the bounds check in preset().
 */
#include "browser/effects_list_model.h"

#include "presets/user_presets.h"

#include <QMimeData>

namespace tx {

EffectsListModel::EffectsListModel(QObject* parent)
    : QAbstractListModel(parent)
{
    // Fills the rows from the default category and an empty search, so the model lists the library
    // before any setter is called.
    reload();
}

void EffectsListModel::setCategory(const QString& category)
{
    if (category == category_)
        return;
    category_ = category;
    reload();
}

void EffectsListModel::setSearch(const QString& search)
{
    if (search == search_)
        return;
    search_ = search;
    reload();
}

void EffectsListModel::setSources(QStringList favorites, QStringList recent, std::vector<Preset> mine)
{
    // Applying a preset changes the recents: when the rows stay the same, only their stars are
    // redrawn, so the list keeps its scroll position and selection. Moving the user presets keeps
    // their storage, so rows made against the argument stay valid in mine_.
    std::vector<const Preset*> next = EffectsList::list(category_, search_, {favorites, recent, &mine});
    // This compares addresses, not preset contents. Rows taken from mine point into the argument's
    // storage, which is not that of mine_, so a non-empty list of user presets counts as changed.
    const bool same = next == rows_;
    // The reset has to begin before any member changes, because views may still hold indexes into
    // the old rows.
    if (!same)
        beginResetModel();
    favorites_ = std::move(favorites);
    recent_ = std::move(recent);
    // Replacing mine_ frees the presets that old rows may point at; rows_ is replaced right after,
    // before any signal lets a view read them.
    mine_ = std::move(mine);
    rows_ = std::move(next);
    if (!same)
        endResetModel();
    else if (!rows_.empty())
        emit dataChanged(index(0), index(int(rows_.size()) - 1));
}

void EffectsListModel::reload()
{
    beginResetModel();
    rows_ = EffectsList::list(category_, search_, {favorites_, recent_, &mine_});
    endResetModel();
}

const Preset* EffectsListModel::preset(int row) const
{
    // The pointer stays usable only until the rows or the user presets are next replaced, so
    // callers should not store it.
    return row >= 0 && row < int(rows_.size()) ? rows_[std::size_t(row)] : nullptr;
}

int EffectsListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant EffectsListModel::data(const QModelIndex& index, int role) const
{
    const Preset* p = index.isValid() ? preset(index.row()) : nullptr;
    if (!p)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case nameRole:
        return p->name;
    case detailRole:
        return EffectsList::detail(*p);
    case swatchRole:
        return int(EffectsList::swatch(p->category));
    case idRole:
        return p->id;
    case favoriteRole:
        return favorites_.contains(p->id);
    case userRole:
        // Ownership is told from the category text alone; mine_ is not searched.
        return p->category == UserPresets::category;
    case Qt::ToolTipRole:
        return EffectsList::rowTip;
    default:
        return {};
    }
}

Qt::ItemFlags EffectsListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList EffectsListModel::mimeTypes() const
{
    return {QStringLiteral("text/plain")};
}

QMimeData* EffectsListModel::mimeData(const QModelIndexList& indexes) const
{
    // Only the first index counts, however many rows are dragged. With no preset behind it the
    // result is null, and the view starts no drag.
    const Preset* p = indexes.isEmpty() ? nullptr : preset(indexes.first().row());
    if (!p)
        return nullptr;
    auto* mime = new QMimeData;
    mime->setText(EffectsList::dragText(*p));
    return mime;
}

} // namespace tx
