// The client viewer's one window: opening it full-screen on a chosen screen (closing an open one
// first), closing it, and deleting closed ones once control is back in the event loop. The
// workspace owns the one host and says whether there is an editor model to show. Main thread only.
#pragma once

#include "ui/window/screen_info.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace tx {

class ClientViewerHost {
public:
    ClientViewerHost() = default;
    ~ClientViewerHost();
    ClientViewerHost(const ClientViewerHost&) = delete;
    ClientViewerHost& operator=(const ClientViewerHost&) = delete;

    // content: the picture for the new window; null: black only.
    void open(const ScreenInfo& screen, const std::function<QWidget*(QWidget* window)>& content);
    void close();
    bool isOpen() const { return bool(window_); }
    QWidget* window() const { return window_; }

private:
    QPointer<QWidget> window_;
    // Closed windows not yet deleted; every window goes with the host at the latest, so a
    // window's close action never outlives it.
    QList<QPointer<QWidget>> retired_;
};

} // namespace tx
