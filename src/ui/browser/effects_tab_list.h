// The effects tab's list: a list view over EffectsListModel whose rows a delegate paints (swatch,
// name, category line, the favourite star and an "Add" button), so 1,099 rows scroll without a
// widget each. "Add" is painted and hit-tested by the view; it is off while no clip is selected.
// A double click applies the row's preset, a drag carries its "fx:" string. Main thread only.
#pragma once

#include "browser/effects_list.h"
#include "ui/theme/look.h"

#include <QListView>
#include <QStyledItemDelegate>
#include <functional>

class QMimeData;

namespace tx {

class EditorDocument;
class EffectsListModel;
class Interaction;

class EffectsTabDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 38;

    EffectsTabDelegate(const Look& look, std::function<bool()> canAdd, QObject* parent = nullptr);

    // The colour of a swatch kind: the look's accents or the system palette's colours.
    static QColor colour(EffectsList::Swatch swatch, const Look& look);
    // Where a row draws its parts, in the row's coordinates.
    static QRect swatchRect(const QRect& row);
    static QRect addRect(const QRect& row);
    static QRect starRect(const QRect& row);

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Look look_;
    std::function<bool()> canAdd_;
};

class EffectsListView : public QListView {
    Q_OBJECT
public:
    EffectsListView(EditorDocument& model, Interaction& interaction, const Look& look, EffectsListModel* list,
        QWidget* parent = nullptr);

    EffectsListModel* list() const { return list_; }
    // Whether "Add" acts now: a clip is selected.
    bool canAdd() const;
    // The start of a drag: no media ghost on the timeline, and the row's "fx:" string.
    QMimeData* dragData(const QModelIndex& index);

signals:
    // "Add" or a double click on the row.
    void applyRequested(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    // The row whose "Add" lies under the point, or -1.
    int addAt(const QPoint& at) const;

    EditorDocument& model_;
    Interaction& interaction_;
    EffectsListModel* list_;
    int pressedAdd_ = -1;
};

} // namespace tx
