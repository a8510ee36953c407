/*
 * Mirrors the model's list of sequences as a row of tabs with an inline rename field. sync
 * reconciles the widgets with the model: it creates, updates and drops tabs, opens or closes the
 * field according to renaming_, and rebuilds the layout. User actions change the model or
 * renaming_, and sync then brings the row into line. Tabs are stored by key, so they survive a
 * reordering, and a tab's index is worked out when it is clicked.
 */
#include "ui/timeline/sequence_tabs.h"
#include "editor/refusal.h"

#include "editor/editor_model.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/sequence_tab.h"
#include "ui/theme/spacing.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStyleHints>

namespace tx {

SequenceTabs::SequenceTabs(EditorModel& model, const Look& look, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , look_(look)
    , layout_(new QHBoxLayout(this))
    , plus_(new IconButton(QStringLiteral("plus"), 10, look.soft, this))
{
    layout_->setContentsMargins(Margins::none);
    layout_->setSpacing(Spacing::tight);
    plus_->setToolTip(plusTooltip);
    connect(plus_, &IconButton::clicked, this, &SequenceTabs::addSequence);
    connect(&model_, &EditorModel::documentChanged, this, &SequenceTabs::sync);
    sync();
}

SequenceTabs::~SequenceTabs()
{
    // A delayed switch waits in the model's scheduler, so it is called off here and not left
    // behind; 0 means none is waiting.
    if (pendingSwitch_)
        model_.scheduler().cancel(pendingSwitch_);
}

void SequenceTabs::setLook(const Look& look)
{
    look_ = look;
    plus_->setColor(look.soft);
    for (SequenceTab* tab : std::as_const(tabs_))
        tab->setLook(look);
    update();
}

QString SequenceTabs::key(const std::optional<QUuid>& id)
{
    // A sequence without an id gets the fixed key "main", which cannot collide with a UUID string.
    return id ? id->toString(QUuid::WithoutBraces).toUpper() : QStringLiteral("main");
}

QString SequenceTabs::text() const
{
    return field_ ? field_->text() : QString();
}

void SequenceTabs::setText(const QString& text)
{
    if (field_ && field_->text() != text)
        field_->setText(text);
}

std::optional<QUuid> SequenceTabs::idAt(int index) const
{
    const auto names = model_.sequenceNames();
    if (index < 0 || index >= names.size())
        return std::nullopt;
    return names[index].first;
}

int SequenceTabs::tabCount() const
{
    return int(order_.size());
}

SequenceTab* SequenceTabs::tabAt(int index) const
{
    if (index < 0 || index >= order_.size())
        return nullptr;
    return tabs_.value(order_[index]);
}

void SequenceTabs::tabPressed(int index, int clickCount)
{
    if (clickCount >= 2) {
        // The double click replaces the single click that began it.
        if (pendingSwitch_) {
            model_.scheduler().cancel(pendingSwitch_);
            pendingSwitch_ = 0;
        }
        startRenaming(index);
        return;
    }
    const auto id = idAt(index);
    if (!id)
        return; // the active tab: nothing to switch to
    if (pendingSwitch_)
        model_.scheduler().cancel(pendingSwitch_);
    // The switch waits for one double-click interval so that a second click can still cancel it
    // and start a rename. Qt gives the interval in milliseconds: 400 becomes a wait of 0.4.
    const double wait = QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
    QPointer<SequenceTabs> self(this);
    pendingSwitch_ = model_.scheduler().after(wait, [self, target = *id] {
        if (!self)
            return;
        // Cleared before the switch, so that neither a later click nor the destructor cancels a
        // call that has already run.
        self->pendingSwitch_ = 0;
        showRefusal(self->model_, self->model_.switchSequence(target));
    });
}

void SequenceTabs::startRenaming(int index)
{
    const auto names = model_.sequenceNames();
    if (index < 0 || index >= names.size())
        return;
    // Renaming another tab discards what was typed in the open field.
    renaming_ = key(names[index].first);
    // sync creates the field if none is open, so it has to run before the text is filled in; an
    // open field is reused.
    sync();
    if (field_) {
        field_->setText(names[index].second);
        field_->selectAll();
        field_->setFocus(Qt::OtherFocusReason);
    }
}

void SequenceTabs::submitRename()
{
    if (!renaming_)
        return;
    std::optional<QUuid> id;
    // Kept apart from id, because an empty id is also a valid match: the sequence keyed "main".
    bool found = false;
    for (const auto& [tabId, name] : model_.sequenceNames()) {
        if (key(tabId) == *renaming_) {
            id = tabId;
            found = true;
            break;
        }
    }
    // The text is copied before the rename because a documentChanged would run sync, which removes
    // the field once renaming_ is cleared. The sync at the end closes the field even when no
    // sequence matched.
    const QString typed = text();
    renaming_.reset();
    if (found)
        showRefusal(model_, model_.renameSequence(id, typed)); // the text as typed, empty included
    sync();
}

std::unique_ptr<QMenu> SequenceTabs::menuFor(int index)
{
    const auto id = idAt(index);
    auto menu = std::make_unique<QMenu>();
    QPointer<SequenceTabs> self(this);
    menu->addAction(QStringLiteral("Rename"), this, [self, index] {
        if (self)
            self->startRenaming(index);
    });
    if (index == 0) {
        menu->addAction(QStringLiteral("Duplicate This Sequence"), this, [self] {
            if (self)
                showRefusal(self->model_, self->model_.newSequence(std::nullopt, true, std::nullopt, true));
        });
    }
    // An entry without an id gets no delete action. The action holds the id and not the index, so
    // a reordering while the menu is open cannot redirect it.
    if (id) {
        // Destructive, acts at once without confirmation.
        menu->addAction(QStringLiteral("Delete Sequence"), this, [self, target = *id] {
            if (self)
                showRefusal(self->model_, self->model_.deleteSequence(target));
        });
    }
    return menu;
}

void SequenceTabs::showMenu(int index, QPoint globalPos)
{
    auto menu = menuFor(index);
    menu->exec(globalPos);
}

void SequenceTabs::addSequence()
{
    showRefusal(model_, model_.newSequence(std::nullopt, false, std::nullopt, true));
}

void SequenceTabs::sync()
{
    const auto names = model_.sequenceNames();
    QStringList order;
    for (int i = 0; i < names.size(); ++i) {
        const QString k = key(names[i].first);
        order << k;
        SequenceTab* tab = tabs_.value(k);
        if (!tab) {
            tab = new SequenceTab(names[i].second, i == 0, look_, this);
            tabs_.insert(k, tab);
            // Both handlers capture the key and look its position up in order_ when they fire; a
            // key no longer listed gives −1 and is ignored.
            connect(tab, &SequenceTab::pressed, this, [this, k](int count) {
                const int index = int(order_.indexOf(k));
                if (index >= 0)
                    tabPressed(index, count);
            });
            connect(tab, &SequenceTab::menuRequested, this, [this, k](QPoint at) {
                const int index = int(order_.indexOf(k));
                if (index >= 0)
                    showMenu(index, at);
            });
        }
        tab->setName(names[i].second);
        tab->setActive(i == 0);
        tab->setToolTip(i == 0 ? activeTooltip : parkedTooltip);
    }
    // Tabs of sequences that are gone.
    for (auto it = tabs_.begin(); it != tabs_.end();) {
        if (!order.contains(it.key())) {
            // Deletion is deferred because sync can run inside a signal of this very tab; hiding
            // takes it off the screen until then.
            it.value()->deleteLater();
            it.value()->hide();
            it = tabs_.erase(it);
        } else {
            ++it;
        }
    }
    // When the sequence being renamed is gone, the rename is dropped here so that the code below
    // closes the field.
    if (renaming_ && !order.contains(*renaming_))
        renaming_.reset();
    order_ = order;

    // The rename field stands in for its tab; it survives model changes while it is open.
    if (renaming_ && !field_) {
        field_ = new QLineEdit(this);
        field_->setPlaceholderText(QStringLiteral("Name"));
        field_->setFixedWidth(140);
        field_->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(field_, &QLineEdit::returnPressed, this, &SequenceTabs::submitRename);
        connect(field_, &QLineEdit::customContextMenuRequested, this, [this](QPoint at) {
            const int index = renaming_ ? int(order_.indexOf(*renaming_)) : -1;
            if (index >= 0 && field_)
                showMenu(index, field_->mapToGlobal(at));
        });
    } else if (!renaming_ && field_) {
        // submitRename gets here while the field is still emitting returnPressed, so it must not
        // be deleted at once. Nulling field_ lets the next rename create a fresh one.
        field_->hide();
        field_->deleteLater();
        field_ = nullptr;
    }

    while (layout_->count() > 0)
        delete layout_->takeAt(0); // the widgets stay; only their places are rebuilt
    for (const QString& k : std::as_const(order_)) {
        SequenceTab* tab = tabs_.value(k);
        if (renaming_ && *renaming_ == k) {
            tab->hide();
            field_->setToolTip(tab->toolTip());
            layout_->addWidget(field_);
            field_->show();
        } else {
            layout_->addWidget(tab);
            tab->show();
        }
    }
    layout_->addWidget(plus_);
    layout_->addStretch(1);
}

} // namespace tx
