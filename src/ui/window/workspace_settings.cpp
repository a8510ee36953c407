/*
 * Builds the settings page for window layouts: mode buttons, a field to save the current layout,
 * one row per saved layout and a picker for the layout opened at launch. The controls call the
 * workspace and don't touch the list themselves. The workspace answers with changed(), on which
 * rebuild() makes the rows and picker entries anew from its names and startup choice. The fixed
 * controls are created once in the constructor.
 */
#include "ui/window/workspace_settings.h"

#include "ui/kit/icon_painter.h"
#include "ui/kit/view_parts.h"
#include "ui/theme/spacing.h"
#include "ui/window/workspace.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tx {

WorkspaceSettings::WorkspaceSettings(Workspace& workspace, QWidget* parent)
    : QWidget(parent)
    , workspace_(workspace)
{
    setObjectName(QStringLiteral("workspaceSettings"));
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(Margins::panel);

    auto* layoutBox = new QGroupBox(QStringLiteral("Layout"), this);
    auto* layoutColumn = new QVBoxLayout(layoutBox);
    auto* modes = new QHBoxLayout;
    Workspace* w = &workspace_;
    // The title doubles as the object name, by which layoutButton() finds the button later.
    auto add = [&](const QString& title, auto action) {
        auto* b = new QPushButton(title, layoutBox);
        b->setObjectName(title);
        connect(b, &QPushButton::clicked, this, action);
        modes->addWidget(b);
    };
    add(QStringLiteral("Studio Mode"), [w] { w->studioMode(); });
    add(QStringLiteral("Compact Mode"), [w] { w->compactMode(); });
    add(QStringLiteral("Reset Layout"), [w] { w->resetLayout(); });
    modes->addStretch(1);
    layoutColumn->addLayout(modes);
    layoutColumn->addWidget(ViewParts::note(layoutNote, layoutBox));
    form->addWidget(layoutBox);

    auto* savedBox = new QGroupBox(QStringLiteral("Saved layouts"), this);
    auto* savedColumn = new QVBoxLayout(savedBox);
    auto* nameRow = new QHBoxLayout;
    name_ = new QLineEdit(savedBox);
    name_->setPlaceholderText(QStringLiteral("Name (for example Editing, Color, Two monitors)"));
    save_ = new QPushButton(QStringLiteral("Save Current Layout"), savedBox);
    // Exactly empty disables it; blanks enable it and the workspace then ignores them.
    save_->setEnabled(false);
    connect(name_, &QLineEdit::textChanged, this,
        [this](const QString& text) { save_->setEnabled(!text.isEmpty()); });
    connect(save_, &QPushButton::clicked, this, [this] {
        // The text is copied before the field is cleared. Clearing also disables the save button
        // through textChanged, and the typed text is gone even if the workspace ignores it as
        // blank.
        const QString typed = name_->text();
        name_->clear();
        workspace_.saveWorkspace(typed);
    });
    nameRow->addWidget(name_, 1);
    nameRow->addWidget(save_);
    savedColumn->addLayout(nameRow);
    rows_ = new QWidget(savedBox);
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(Margins::none);
    savedColumn->addWidget(rows_);
    auto* pickerRow = new QHBoxLayout;
    pickerRow->addWidget(new QLabel(QStringLiteral("When Tavrix opens"), savedBox));
    picker_ = new QComboBox(savedBox);
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        if (rebuilding_)
            return;
        // The first entry carries an empty text and so clears the startup choice; the others carry
        // their layout's name.
        const QString value = picker_->itemData(index).toString();
        workspace_.setStartupWorkspace(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
    });
    pickerRow->addWidget(picker_, 1);
    savedColumn->addLayout(pickerRow);
    savedColumn->addWidget(ViewParts::note(savedNote, savedBox));
    form->addWidget(savedBox);
    form->addStretch(1);

    // Connected only now because rebuild() uses rows_, rowsLayout_ and picker_, which must exist.
    // The direct call fills the page for the first time.
    connect(&workspace_, &Workspace::changed, this, &WorkspaceSettings::rebuild);
    rebuild();
}

void WorkspaceSettings::rebuild()
{
    // Stays set until the picker is filled and its selection restored, so that the picker's
    // handler doesn't write a startup choice back meanwhile.
    rebuilding_ = true;
    // A row may be rebuilt from its own button's click: the old rows go once it returns.
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        // takeAt() hands over the layout item but not its widget, which remains a child of rows_;
        // the two are therefore disposed of separately.
        if (QWidget* old = item->widget()) {
            // Until its deferred deletion the old row is still a child of rows_. Without its name,
            // row() can't find it in place of the new row for the same layout, and hiding keeps it
            // from being drawn.
            old->setObjectName(QString());
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    Workspace* w = &workspace_;
    for (const QString& name : workspace_.workspaceNames()) {
        auto* row = new QWidget(rows_);
        row->setObjectName(QStringLiteral("row:") + name);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(Margins::none);
        line->addWidget(new QLabel(name, row));
        if (workspace_.startupWorkspace() == name)
            line->addWidget(ViewParts::note(QStringLiteral("opens every time"), row));
        line->addStretch(1);
        auto button = [&](const QString& title, auto action) {
            auto* b = new QPushButton(title, row);
            b->setObjectName(title);
            b->setFlat(true);
            connect(b, &QPushButton::clicked, this, action);
            line->addWidget(b);
            return b;
        };
        // Each action holds its own copy of the name, because saving or deleting replaces the
        // workspace's list while the action is still running.
        button(QStringLiteral("Load"), [w, name] { w->loadWorkspace(name); });
        button(QStringLiteral("Update"), [w, name] {
            w->saveWorkspace(name);
        })->setToolTip(QStringLiteral("Save the current layout over this one"));
        QPushButton* trash = button(QStringLiteral("trash"), [w, name] { w->deleteWorkspace(name); });
        // The text goes once the object name is set, so button() still finds it as "trash"; the
        // accessible name stands in for the missing label.
        trash->setText(QString());
        trash->setAccessibleName(QStringLiteral("trash"));
        QPixmap icon(32, 32);
        icon.fill(Qt::transparent);
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        IconPainter::paint(p, QRectF(2, 2, 28, 28), QStringLiteral("trash"), QColor(0xD0, 0x40, 0x40));
        // Painting has to end before the pixmap is copied into the icon.
        p.end();
        trash->setIcon(QIcon(icon));
        rowsLayout_->addWidget(row);
    }
    picker_->clear();
    picker_->addItem(leftIt, QString());
    for (const QString& name : workspace_.workspaceNames())
        picker_->addItem(QStringLiteral("Open with \"") + name + QStringLiteral("\""), name);
    const QString current = workspace_.startupWorkspace().value_or(QString());
    // With layouts Color and Editing and a startup choice of Editing, index 2 is selected, as the
    // fixed entry takes 0. A startup name without a saved layout gives -1, which is raised to 0.
    picker_->setCurrentIndex(std::max(0, picker_->findData(current)));
    rebuilding_ = false;
}

QWidget* WorkspaceSettings::row(const QString& name) const
{
    return rows_->findChild<QWidget*>(QStringLiteral("row:") + name, Qt::FindDirectChildrenOnly);
}

// Takes the object name given at creation, not the visible text, and returns null when the row or
// the button doesn't exist.
QPushButton* WorkspaceSettings::button(const QString& rowName, const QString& title) const
{
    QWidget* r = row(rowName);
    return r ? r->findChild<QPushButton*>(title) : nullptr;
}

QPushButton* WorkspaceSettings::layoutButton(const QString& title) const
{
    // Searches the whole page, rows included, so a mode button's title must differ from the names
    // of the row buttons.
    return findChild<QPushButton*>(title);
}

} // namespace tx
