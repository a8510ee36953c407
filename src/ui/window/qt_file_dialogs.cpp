/*
 * Answers file and confirmation questions with modal Qt dialogs that block until the user decides.
 * File choices come back as local file URLs, and a cancelled dialog gives an empty optional or
 * list. Message boxes turn the clicked button into an enum value or an index. parent_ is a guarded
 * pointer, so it reads as null once the main window is destroyed, and dialogs then open without a
 * parent.
 */
#include "ui/window/qt_file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tx {

QString QtFileDialogs::filter(const FileTypes& types)
{
    if (types.extensions.isEmpty())
        return {};
    QStringList patterns;
    for (const QString& ext : types.extensions)
        patterns.append(QStringLiteral("*.") + ext);
    // Extensions come without their dot: "mov" and "mp4" give "Files (*.mov *.mp4)".
    return QStringLiteral("Files (%1)").arg(patterns.join(QLatin1Char(' ')));
}

std::optional<QUrl> QtFileDialogs::save(const SavePanel& panel)
{
    // The name in its folder: a bare name alone would open the panel in the working folder.
    const QString proposed
        = panel.directory.isEmpty() ? panel.nameField : QDir(panel.directory).filePath(panel.nameField);
    const QString path
        = QFileDialog::getSaveFileName(parent_, panel.message, proposed, filter(panel.allowed));
    // Qt reports a cancelled dialog as an empty path.
    if (path.isEmpty())
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

std::optional<QUrl> QtFileDialogs::open(const OpenPanel& panel)
{
    const QString path
        = QFileDialog::getOpenFileName(parent_, panel.message, panel.directory, filter(panel.allowed));
    if (path.isEmpty())
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

QList<QUrl> QtFileDialogs::openSeveral(const OpenPanel& panel)
{
    QList<QUrl> urls;
    for (const QString& path :
        QFileDialog::getOpenFileNames(parent_, panel.message, panel.directory, filter(panel.allowed)))
        urls.append(QUrl::fromLocalFile(path));
    return urls;
}

std::optional<QUrl> QtFileDialogs::chooseFolder(
    const QString& directory, const QString& prompt, const QString& message, QWidget* over)
{
    // Qt's static folder helper has no way to relabel the accept button, so the dialog is built by
    // hand.
    QFileDialog chooser(over ? over : parent_.data(), message, directory);
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    if (!prompt.isEmpty())
        chooser.setLabelText(QFileDialog::Accept, prompt);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedUrls().isEmpty())
        return std::nullopt;
    return chooser.selectedUrls().front();
}

void QtFileDialogs::alert(const QString& title, const QString& message)
{
    // The title is passed twice, as window title and as main text: macOS ignores a message box's
    // window title, so the text has to carry it.
    QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::Ok, parent_);
    box.setInformativeText(message);
    box.exec();
}

FileDialogs::UnsavedChoice QtFileDialogs::askToSave(const QString& title, const QString& message)
{
    QMessageBox box(QMessageBox::Question, title, title, QMessageBox::NoButton, parent_);
    box.setInformativeText(message);
    QPushButton* save = box.addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
    QPushButton* dontSave = box.addButton(QStringLiteral("Don't Save"), QMessageBox::DestructiveRole);
    // As the one button with the reject role, Cancel is also what Escape and the close box choose.
    box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.exec();
    if (box.clickedButton() == save)
        return UnsavedChoice::save;
    if (box.clickedButton() == dontSave)
        return UnsavedChoice::dontSave;
    return UnsavedChoice::cancel;
}

// Returns the position of the clicked button in `buttons`: with "Replace" and "Keep", Keep gives
// 1. The first button is the default, so Enter picks it. For an empty list Qt adds an OK button of
// its own, which is not in `added`, so the result is -1.
int QtFileDialogs::confirm(const QString& message, const QString& informative, const QStringList& buttons)
{
    QMessageBox box(QMessageBox::Question, message, message, QMessageBox::NoButton, parent_);
    box.setInformativeText(informative);
    QList<QAbstractButton*> added;
    for (const QString& title : buttons)
        added.append(box.addButton(title, QMessageBox::ActionRole));
    if (!added.isEmpty())
        box.setDefaultButton(static_cast<QPushButton*>(added.first()));
    box.exec();
    return int(added.indexOf(box.clickedButton()));
}

} // namespace tx
