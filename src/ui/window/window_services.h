// What the window reaches outside the program: the user's browser, the clipboard, the About box
// the settings window and the help page export. The application wires the desktop; tests record the calls.
// Main thread.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace tx {

struct WindowServices {
    std::function<void(const QUrl&)> openUrl; // null: QDesktopServices
    std::function<void(const QString&)> setClipboard; // null: the system clipboard, as plain text
    std::function<void()> showAbout; // null: AboutPanel::show() without a model (no credits)
    std::function<void()> openSettings; // null: nothing
    std::function<void()> openWorkspaces; // the settings at the Workspaces tab; null: openSettings
    std::function<void()> exportHelp; // "Export Help as Web Page…"; null: nothing
    std::function<void()> chooseMedia; // asks for media files and imports them; null: nothing

    // The same, with the desktop's defaults filled in where a member is null.
    WindowServices withDefaults() const;

    // Every member once, for the composition root's check that it connects each.
    template <class V> friend void hookMembers(V& v, const WindowServices& s)
    {
        v.req("openUrl", s.openUrl);
        v.req("setClipboard", s.setClipboard);
        v.req("showAbout", s.showAbout);
        v.req("openSettings", s.openSettings);
        v.req("openWorkspaces", s.openWorkspaces);
        v.req("exportHelp", s.exportHelp);
        v.req("chooseMedia", s.chooseMedia);
    }
};

} // namespace tx
