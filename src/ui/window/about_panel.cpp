/*
 * Composes the About text and shows it in a modal message box. show() gets the text from
 * creditsText(), which looks for the installed notices relative to the program's folder and words
 * the last sentence by the result. The credits screen is opened only after the box has closed.
 */
#include "ui/window/about_panel.h"

#include "editor/editor_document.h"
#include "ui/window/brand.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace tx::AboutPanel {

// For /opt/app/bin this gives /opt/app/share/doc/tavrix, with the ".." resolved by cleanPath. The
// notices file itself is looked for, so a folder without it counts as absent.
QString noticesFolder(const QString& programFolder)
{
    const QString folder = QDir::cleanPath(programFolder + QStringLiteral("/../share/doc/tavrix"));
    return QFileInfo(folder + QStringLiteral("/THIRD-PARTY-NOTICES.md")).isFile() ? folder : QString();
}

QString creditsText(const QString& notices)
{
    // The inserted values are escaped because the box reads the text as HTML; a folder name with
    // "&" or "<" would otherwise garble it.
    const QString url = Brand::site().toString().toHtmlEscaped();
    const QString where = notices.isEmpty() ? QStringLiteral("share/doc/tavrix of its installation")
                                            : notices.toHtmlEscaped();
    return QStringLiteral(
        "<div align=\"center\"><p style=\"font-size:11pt\"><b>%1</b></p>"
        "<p style=\"font-size:11pt\"><a href=\"%2\">%3</a></p>"
        "<p style=\"font-size:10pt; color:palette(mid)\">Made by a small team that edits "
        "its own films with it.</p>"
        "<p style=\"font-size:10pt\">Free software under the GNU GPL, version 3 or later.</p>"
        "<p style=\"font-size:9pt; color:palette(mid)\">Speech recognition runs on ONNX Runtime (MIT) "
        "and sherpa-onnx (Apache-2.0) with the Moonshine model (MIT) and the vocabulary of "
        "llama-tokenizer-js (MIT); the display face is Unbounded (SIL OFL 1.1). Their licences and "
        "copyright notices are in %4.</p></div>")
        .arg(Brand::line.toHtmlEscaped(), url, Brand::domain().toHtmlEscaped(), where);
}

QString creditsText()
{
    return creditsText(noticesFolder(QCoreApplication::applicationDirPath()));
}

void show(EditorDocument* model, QWidget* parent)
{
    // Without a parent the active window is used; if there is none either, the box stands alone
    // and nothing is raised.
    if (!parent)
        parent = QApplication::activeWindow();
    if (parent) {
        parent->raise();
        parent->activateWindow();
    }
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("About %1").arg(applicationName));
    box.setTextFormat(Qt::RichText);
    box.setText(creditsText());
    box.setStandardButtons(QMessageBox::Ok);
    QPushButton* credits = box.addButton(creditsButton, QMessageBox::ActionRole);
    box.exec();
    // exec() returns once the box is dismissed, so the credits screen does not open beneath a
    // modal box.
    if (box.clickedButton() == credits && model)
        showCredits(*model);
}

void showCredits(EditorDocument& model)
{
    model.setShowCredits(true);
}

} // namespace tx::AboutPanel
