/*
 * Gives callers a set of desktop hooks that can be called without null checks, keeping the hooks
 * already set and filling in the rest.
 */
#include "ui/window/window_services.h"

#include "ui/window/about_panel.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

namespace tx {

WindowServices WindowServices::withDefaults() const
{
    WindowServices s = *this;
    if (!s.openUrl)
        s.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    if (!s.setClipboard)
        s.setClipboard = [](const QString& text) {
            QClipboard* board = QGuiApplication::clipboard();
            board->clear();
            board->setText(text);
        };
    if (!s.showAbout)
        s.showAbout = [] { AboutPanel::show(nullptr); };
    if (!s.openSettings)
        s.openSettings = [] {};
    // Must come after the openSettings step: that hook is set by now, so this copies the caller's
    // opener or the empty one.
    if (!s.openWorkspaces)
        s.openWorkspaces = s.openSettings;
    if (!s.exportHelp)
        s.exportHelp = [] {};
    if (!s.chooseMedia)
        s.chooseMedia = [] {};
    return s;
}

} // namespace tx
