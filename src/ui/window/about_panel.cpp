#include "ui/window/about_panel.h"

#include "editor/editor_document.h"
#include "ui/window/brand.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace tx::AboutPanel {

QString creditsText()
{
    const QString url = Brand::site().toString().toHtmlEscaped();
    return QStringLiteral(
        "<div align=\"center\"><p style=\"font-size:11pt\"><b>%1</b></p>"
        "<p style=\"font-size:11pt\"><a href=\"%2\">%3</a></p>"
        "<p style=\"font-size:10pt; color:palette(mid)\">Made by a small team that edits "
        "its own films with it.</p>"
        "<p style=\"font-size:10pt\">Free software under the GNU GPL, version 3 or later.</p></div>")
        .arg(Brand::line.toHtmlEscaped(), url, Brand::domain().toHtmlEscaped());
}

void show(EditorDocument* model, QWidget* parent)
{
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
    if (box.clickedButton() == credits && model)
        showCredits(*model);
}

void showCredits(EditorDocument& model)
{
    model.setShowCredits(true);
}

} // namespace tx::AboutPanel
