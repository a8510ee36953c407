/*
 * Lays out the preset count, the hint and the scrolling list once, in the constructor, from a
 * catalogue read at that moment. From then on the model's selection and document signals both lead
 * to syncSelection, which reads the model afresh and updates the hint and the rows' add buttons.
 * The section labels and rows are kept in lists as they are made, so later calls reach them
 * without walking the layouts.
 */
#include "ui/browser/transitions_tab.h"

#include "browser/transition_list.h"
#include "editor/editor_model.h"
#include "ui/browser/transition_row.h"
#include "ui/kit/label2.h"
#include "ui/kit/well.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

namespace tx {

TransitionsTab::TransitionsTab(EditorModel& model, const Look& look, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , look_(look)
{
    // The header's count and the sections below both come from this one list, so they agree with
    // each other.
    const QList<TransitionPresetRef> presets = TransitionList::catalogue(model);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Margins::none);
    column->setSpacing(Spacing::group);
    auto* headerRow = new QHBoxLayout;
    header_ = new Label2(TransitionList::header(presets.size()), look, 9.5, this);
    headerRow->addWidget(header_);
    headerRow->addStretch(1);
    column->addLayout(headerRow);
    hint_ = new QLabel(this);
    hint_->setFont(TFonts::body(11.5));
    hint_->setWordWrap(true);
    column->addWidget(hint_);

    auto* well = new Well(look, this);
    auto* wellColumn = new QVBoxLayout(well);
    wellColumn->setContentsMargins(Margins::none);
    auto* scroll = new QScrollArea(well);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the viewport's width; otherwise it would keep its own preferred
    // size.
    scroll->setWidgetResizable(true);
    // See-through without a style sheet: a style sheet would cut its children off the panel's
    // palette and leave them Qt's dark default text.
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(Margins::list);
    list->setSpacing(Spacing::none);
    for (const TransitionList::Section& section : TransitionList::sections(presets)) {
        auto* title = new QLabel(section.category, content);
        title->setFont(TFonts::body(11, QFont::Bold));
        QPalette pal = title->palette();
        pal.setColor(QPalette::WindowText, look.soft);
        title->setPalette(pal);
        title->setContentsMargins(Margins::listTitle);
        sections_.append(title);
        list->addWidget(title);
        for (const TransitionPresetRef& preset : section.presets) {
            auto* row = new TransitionRow(model, preset, look, content);
            rows_.append(row);
            list->addWidget(row);
        }
    }
    // Takes up the spare height of a short list, so the rows stay packed at the top.
    list->addStretch(1);
    scroll->setWidget(content);
    wellColumn->addWidget(scroll);
    column->addWidget(well, 1);

    connect(&model_, &EditorModel::selectionChanged, this, &TransitionsTab::syncSelection);
    connect(&model_, &EditorModel::documentChanged, this, &TransitionsTab::syncSelection);
    // The signals report later changes only, so the first state is set by hand. It has to come
    // after hint_ and rows_ are filled.
    syncSelection();
}

QStringList TransitionsTab::sectionTitles() const
{
    QStringList out;
    for (const QLabel* l : sections_)
        out.append(l->text());
    return out;
}

void TransitionsTab::syncSelection()
{
    const TransitionList::Hint h = TransitionList::hint(model_.selectedCuts().size());
    hint_->setText(h.text);
    QPalette pal = hint_->palette();
    pal.setColor(QPalette::WindowText, h.accent ? look_.accent : look_.soft);
    hint_->setPalette(pal);
    // Asked once for the whole list: the answer depends on the model and not on a row's preset.
    const bool enabled = TransitionList::canAdd(model_);
    for (TransitionRow* row : rows_)
        row->addButton()->setEnabled(enabled);
}

} // namespace tx
