// Plugs the browser panel into the program: its thumbnails from the preview caches, the desktop's
// file manager and file chooser, relinking, and explicit pending places for the undock key and
// the tabs that come with later features (Effects, Music). Main thread.
#pragma once

#include "ui/browser/browser_services.h"

#include <functional>
#include <memory>

class QWidget;

namespace tx {

class EditorModel;
class MediaServices;
class Pending;
struct Look;
struct WindowServices;

BrowserServices installBrowser(
    Pending& pending, const std::shared_ptr<MediaServices>& media, const WindowServices& desktop);

// The browser module's view for the compact layout, made with each build of the window's content.
std::function<QWidget*(EditorModel&, const Look&)> browserView(const BrowserServices& services);

} // namespace tx
