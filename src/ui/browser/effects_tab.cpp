/*
 * Joins the preset list to its filters, the stores behind it and the selected clip. The picker and
 * the search field drive the list model, which decides what the view shows; the view's apply
 * request and the context menu both end in EffectsList::apply(). sync() loads favourites, recent
 * presets and the user's own presets into the model, once at construction and again after a
 * favourites notice or a deletion.
 */
#include "ui/browser/effects_tab.h"

#include "browser/effects_list.h"
#include "browser/effects_list_model.h"
#include "editor/editor_model.h"
#include "platform/sys/defaults.h"
#include "presets/library.h"
#include "presets/user_presets.h"
#include "ui/browser/effects_tab_list.h"
#include "ui/kit/label2.h"
#include "ui/kit/well.h"
#include "ui/theme/spacing.h"
#include "ui/window/favorites.h"
#include "ui/window/notifications.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace tx {

// The model and the stores are kept as references, so they must outlive the tab.
EffectsTab::EffectsTab(EditorModel& model, const Look& look, Stores stores, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , look_(look)
    , defaults_(stores.defaults ? *stores.defaults : Defaults::standard())
    , hub_(stores.hub ? *stores.hub : Notifications::shared())
    , mine_(stores.mine ? *stores.mine : UserPresets::shared())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Margins::none);
    column->setSpacing(Spacing::group);

    auto* headerRow = new QHBoxLayout;
    header_ = new Label2(EffectsList::header(), look, 9.5, this);
    headerRow->addWidget(header_);
    headerRow->addStretch(1);
    picker_ = new QComboBox(this);
    picker_->setFixedWidth(150);
    picker_->setMaxVisibleItems(24);
    for (const EffectsList::PickerEntry& e : EffectsList::picker(qsizetype(mine_.items().size()))) {
        if (e.divider) {
            picker_->insertSeparator(picker_->count());
            continue;
        }
        // Remembers the combo box index, which counts the separators too, so that sync() can
        // rewrite this entry's label when its count changes.
        if (e.value == EffectsList::mine)
            mineEntry_ = picker_->count();
        picker_->addItem(e.label, e.value);
    }
    headerRow->addWidget(picker_);
    column->addLayout(headerRow);

    search_ = new QLineEdit(this);
    search_->setPlaceholderText(EffectsList::searchPlaceholder);
    search_->setClearButtonEnabled(true);
    column->addWidget(search_);

    list_ = new EffectsListModel(this);
    view_ = new EffectsListView(model, model.interaction(), look, list_, this);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(view_, 1);

    // Connected only after the picker is filled: the first addItem moves the current index from -1
    // to 0 and signals, and list_ does not exist at that point.
    connect(picker_, &QComboBox::currentIndexChanged, this,
        [this](int index) { list_->setCategory(picker_->itemData(index).toString()); });
    connect(search_, &QLineEdit::textChanged, list_, &EffectsListModel::setSearch);
    connect(view_, &EffectsListView::applyRequested, this, &EffectsTab::apply);
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* m = menu(view_->indexAt(at).row(), view_);
        if (!m)
            return;
        m->setAttribute(Qt::WA_DeleteOnClose);
        // For a scroll area the requested position is in viewport coordinates, so the viewport
        // does the mapping and not the view.
        m->popup(view_->viewport()->mapToGlobal(at));
    });
    connect(&hub_, &Notifications::posted, this, [this](const QString& name) {
        if (name == Notifications::txFavorites)
            sync();
    });
    sync();
}

void EffectsTab::setCategory(const QString& value)
{
    // Looks up by stored value, since a label may contain a count. Changing the index updates the
    // list through the connection above; an unknown value gives -1 and changes nothing.
    const int at = picker_->findData(value);
    if (at >= 0)
        picker_->setCurrentIndex(at);
}

void EffectsTab::sync()
{
    // The sources go in first because the label below takes its count from the list.
    list_->setSources(Favorites::favorites(defaults_), Favorites::recent(defaults_), mine_.presets());
    // Takes the picker's fourth entry, at index 3, as the one for the user's presets. A change to
    // the order in EffectsList::picker() must be matched here.
    if (mineEntry_ >= 0)
        picker_->setItemText(mineEntry_, EffectsList::picker(list_->mineCount()).value(3).label);
}

void EffectsTab::apply(int row)
{
    if (const Preset* p = list_->preset(row))
        EffectsList::apply(model_, *p);
}

QMenu* EffectsTab::menu(int row, QWidget* parent)
{
    const Preset* found = list_->preset(row);
    if (!found)
        return nullptr;
    // The actions run after this method has returned, so they keep a copy of the preset rather
    // than a pointer obtained from the list.
    const Preset preset = *found;
    auto* menu = new QMenu(parent);
    QPointer<EditorModel> model(&model_);
    QAction* add = menu->addAction(EffectsList::addToSelected, [model, preset] {
        if (model)
            EffectsList::apply(*model, preset);
    });
    // Decided when the menu is built; a later change of selection does not alter the item.
    add->setEnabled(model_.selectedClip().has_value());
    const bool favourite = Favorites::isFavorite(defaults_, preset.id);
    menu->addAction(favourite ? EffectsList::removeFromFavorites : EffectsList::addToFavorites,
        [defaults = &defaults_, hub = &hub_, id = preset.id] { Favorites::toggle(*defaults, *hub, id); });
    if (preset.category == UserPresets::category) {
        // The removal itself does not need the tab, which may be gone by then. The handler calls
        // sync() directly because the subscription reacts to the favourites notice alone.
        menu->addAction(
            EffectsList::deleteMine, [tab = QPointer<EffectsTab>(this), mine = &mine_, id = preset.id] {
                mine->remove(id);
                if (tab)
                    tab->sync();
            });
    }
    return menu;
}

void EffectsTab::paintEvent(QPaintEvent*)
{
    // The list's ground, behind the list.
    QPainter p(this);
    Well::paint(p, QRectF(view_->geometry()), look_);
}

} // namespace tx
