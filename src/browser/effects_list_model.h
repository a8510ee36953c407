// The effects tab's list as a list model: the presets that the category and the search text
// select (EffectsList::list), one row each, so the view paints only the rows in view of 1,099. The
// caller hands in the favourites, recents and user presets whenever their stores change; the model
// keeps its own copy of the user presets that its rows point into. A drag of rows carries the first
// row's "fx:" string. Main thread only.
#pragma once

#include "browser/effects_list.h"

#include <QAbstractListModel>
#include <vector>

namespace tx {

class EffectsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        nameRole = Qt::UserRole + 1, // QString
        detailRole, // QString: the category, with " · n layers"
        swatchRole, // int: EffectsList::Swatch
        idRole, // QString
        favoriteRole, // bool: the identifier is in the favourites list, user presets included
        userRole, // bool: the preset is one of the user's
    };

    explicit EffectsListModel(QObject* parent = nullptr);

    void setCategory(const QString& category);
    void setSearch(const QString& search);
    // Resets the rows only when the list changes; otherwise they are redrawn (their stars).
    void setSources(QStringList favorites, QStringList recent, std::vector<Preset> mine);
    const QString& category() const { return category_; }
    const QString& search() const { return search_; }
    qsizetype mineCount() const { return qsizetype(mine_.size()); }

    const Preset* preset(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    void reload();

    QString category_ = EffectsList::all;
    QString search_;
    QStringList favorites_;
    QStringList recent_;
    std::vector<Preset> mine_;
    std::vector<const Preset*> rows_;
};

} // namespace tx
