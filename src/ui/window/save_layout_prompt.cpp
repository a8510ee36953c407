/*
 * Builds the layout-name dialog, runs it modally and turns its fields into an answer. The dialog
 * lives on the stack and owns its widgets, so they are released on return and the fields must be
 * read before that.
 */
#include "ui/window/save_layout_prompt.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tx::SaveLayoutPrompt {

std::optional<Workspace::SaveAnswer> ask(QWidget* parent)
{
    QDialog alert(parent);
    alert.setWindowTitle(QStringLiteral("Save this layout"));
    auto* column = new QVBoxLayout(&alert);
    auto* message = new QLabel(QStringLiteral("<b>Save this layout</b>"), &alert);
    auto* info = new QLabel(QStringLiteral("Saves which windows are open, which screen each one is on, their "
                                           "positions and sizes, and the panel sizes in the main window."),
        &alert);
    info->setWordWrap(true);
    auto* field = new QLineEdit(&alert);
    field->setPlaceholderText(QStringLiteral("Name, e.g. Editing, Color, Two monitors"));
    field->setFixedSize(260, 24);
    auto* everyTime = new QCheckBox(QStringLiteral("Open Tavrix with this layout every time"), &alert);
    auto* buttons = new QDialogButtonBox(&alert);
    QPushButton* save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    save->setDefault(true);
    // The button box only emits signals; these two connections are what end exec() with Accepted
    // or Rejected.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &alert, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &alert, &QDialog::reject);
    column->addWidget(message);
    column->addWidget(info);
    column->addWidget(field);
    column->addWidget(everyTime);
    column->addWidget(buttons);
    // Typing can start at once, and Enter then saves through the default button.
    field->setFocus();
    // Escape and the close box end up here as well as Cancel, and what was typed is dropped.
    if (alert.exec() != QDialog::Accepted)
        return std::nullopt;
    // The name goes out as typed, possibly empty or with spaces around it.
    return Workspace::SaveAnswer {field->text(), everyTime->isChecked()};
}

} // namespace tx::SaveLayoutPrompt
