// One preset of the transitions tab: its symbol, its name and an "Add" button. A double click or
// "Add" puts it on the selected cuts or clip, dragging carries "tr:" and its identifier, and the
// context menu also puts it on every cut. Main thread only.
#pragma once

#include "editor/transition_preset_ref.h"
#include "ui/theme/look.h"

#include <QPoint>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QMenu;
class QMimeData;

namespace tx {

class EditorModel;

class TransitionRow : public QWidget {
    Q_OBJECT
public:
    TransitionRow(
        EditorModel& model, TransitionPresetRef preset, const Look& look, QWidget* parent = nullptr);

    const TransitionPresetRef& preset() const { return preset_; }
    QAbstractButton* addButton() const { return add_; }
    // The start of a drag: no media ghost on the timeline, and the "tr:" string as its only content.
    QMimeData* dragData();
    // The context menu with its actions connected; the caller owns it.
    QMenu* menu(QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    EditorModel& model_;
    TransitionPresetRef preset_;
    QAbstractButton* add_ = nullptr;
    std::optional<QPoint> pressed_;
};

} // namespace tx
