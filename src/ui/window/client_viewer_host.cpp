#include "ui/window/client_viewer_host.h"

#include "ui/window/client_viewer.h"

#include <memory>

namespace tx {

ClientViewerHost::~ClientViewerHost()
{
    delete window_.data();
    // Closed but not yet deleted: the picture observes the editor model, which may be gone by the
    // time the event loop would have deleted it.
    for (const QPointer<QWidget>& w : std::as_const(retired_))
        delete w.data();
}

void ClientViewerHost::open(const ScreenInfo& screen, const std::function<QWidget*(QWidget* window)>& content)
{
    close();
    auto self = std::make_shared<QPointer<QWidget>>();
    auto* w = new ClientViewer([this, self] {
        // A window already closed leaves the one opened after it alone.
        if (*self && *self == window_)
            close();
    });
    *self = w;
    if (content)
        w->setContent(content(w));
    w->setGeometry(screen.frame.toRect());
    w->show();
    w->raise();
    w->activateWindow();
    window_ = w;
}

void ClientViewerHost::close()
{
    QWidget* w = window_;
    if (!w)
        return;
    window_ = nullptr;
    w->close();
    retired_.removeAll(nullptr);
    retired_.append(w);
    // Closed from a key inside it: it goes once that key's event has returned.
    w->deleteLater();
}

} // namespace tx
