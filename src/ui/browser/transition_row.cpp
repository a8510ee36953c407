/*
 * Offers one transition preset through a button, a double click, a context menu and a drag. The
 * first three call the model directly and pass its answer to showRefusal; the drag changes no clip
 * itself and only carries text for the drop target. A left press stores its position in pressed_,
 * and a later move turns it into a drag once it has gone far enough.
 */
#include "ui/browser/transition_row.h"
#include "editor/interaction.h"
#include "editor/refusal.h"

#include "browser/transition_list.h"
#include "editor/editor_model.h"
#include "ui/browser/symbol_view.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>

namespace tx {

TransitionRow::TransitionRow(
    EditorModel& model, TransitionPresetRef preset, const Look& look, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , preset_(std::move(preset))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Margins::listRow);
    auto* symbol = new SymbolView(QStringLiteral("rectangle.righthalf.inset.filled"), look.accent2, 14, this);
    row->addWidget(symbol);
    auto* name = new QLabel(preset_.name, this);
    name->setFont(TFonts::body(12.5, QFont::DemiBold));
    row->addWidget(name);
    row->addStretch(1);
    auto* add = new QPushButton(QStringLiteral("Add"), this);
    add->setFlat(true);
    add->setFont(TFonts::body(11, QFont::Bold));
    connect(
        add, &QPushButton::clicked, this, [this] { showRefusal(model_, model_.applyTransition(preset_)); });
    add_ = add;
    row->addWidget(add);
}

QMimeData* TransitionRow::dragData()
{
    model_.interaction().setDragMedia(std::nullopt);
    auto* mime = new QMimeData;
    mime->setText(QStringLiteral("tr:") + preset_.id);
    return mime;
}

QMenu* TransitionRow::menu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // The caller chooses the parent, so the menu may outlive this row. Its actions therefore hold
    // a guarded model pointer and their own copy of the preset, and nothing of the row.
    QPointer<EditorModel> model(&model_);
    menu->addAction(TransitionList::addToSelected, [model, p = preset_] {
        if (model)
            showRefusal(*model, model->applyTransition(p));
    });
    menu->addAction(TransitionList::putOnEveryCut, [model, p = preset_] {
        if (model)
            showRefusal(*model, model->applyTransitionToAllCuts(p));
    });
    return menu;
}

void TransitionRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressed_ = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void TransitionRow::mouseMoveEvent(QMouseEvent* event)
{
    // The distance is horizontal plus vertical travel: with a start distance of 10, moving 6
    // across and 4 down is enough.
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - *pressed_).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before exec, which runs its own event loop, so one press starts at most one drag.
    pressed_.reset();
    auto* drag = new QDrag(this);
    drag->setMimeData(dragData());
    drag->setPixmap(grab());
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void TransitionRow::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first click's press is still stored, as no release handler clears it; left in place, a
    // small move after the double click would start a drag.
    pressed_.reset();
    if (event->button() == Qt::LeftButton)
        showRefusal(model_, model_.applyTransition(preset_));
}

void TransitionRow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* m = menu(this);
    // popup() returns at once, so the menu has to delete itself when it closes; otherwise each
    // right click would leave one behind until the row goes.
    m->setAttribute(Qt::WA_DeleteOnClose);
    m->popup(event->globalPos());
}

} // namespace tx
