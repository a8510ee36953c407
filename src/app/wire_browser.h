// Plugs the browser panel into the program: its thumbnails from the preview caches, the desktop's
// file manager and file chooser, relinking, the stop of speed renders from their conversion rows
// and the Effects tab on the shared preset stores. Main thread.
#pragma once

#include "ui/browser/browser_services.h"

#include <functional>
#include <memory>

class QWidget;

namespace tx {

class EditorModel;
class MediaServices;
struct Look;
struct WindowServices;

BrowserServices installBrowser(const std::shared_ptr<MediaServices>& media, const WindowServices& desktop);

// The browser module's view for the compact layout, made with each build of the window's content.
std::function<QWidget*(EditorModel&, const Look&)> browserView(const BrowserServices& services);

} // namespace tx
