#include "ui/window/about_panel.h"

#include "ui/window/brand.h"

#include <QApplication>
#include <QMessageBox>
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

void show(QWidget* parent)
{
    if (!parent)
        parent = QApplication::activeWindow();
    if (parent) {
        parent->raise();
        parent->activateWindow();
    }
    QMessageBox::about(parent, QStringLiteral("About %1").arg(applicationName), creditsText());
}

} // namespace tx::AboutPanel
