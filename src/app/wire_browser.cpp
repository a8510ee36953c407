#include "wire_browser.h"

#include "export_reveal.h"
#include "wire_media.h"

#include "media/preview_caches.h"
#include "media/relink.h"
#include "media/stickers.h"
#include "model/media_item.h"
#include "tools/speed/speed_render.h"
#include "ui/browser/browser_panel.h"
#include "ui/browser/effects_tab.h"
#include "ui/theme/look.h"
#include "ui/window/window_services.h"

namespace tx {

BrowserServices installBrowser(const std::shared_ptr<MediaServices>& media, const WindowServices& desktop)
{
    BrowserServices s;
    s.thumbs = [media](const MediaItem& item) {
        const PreviewCaches* caches = media ? media->madeCaches() : nullptr;
        return caches ? caches->thumbs(item) : QList<QImage>();
    };
    s.showInFileManager = [](const QUrl& file) { revealInFileManager(file); };
    s.openFolder = [open = desktop.openUrl](const QString& folder) {
        if (open)
            open(QUrl::fromLocalFile(folder));
    };
    s.stickersFolder = [] { return Stickers::folder(); };
    s.chooseMedia = desktop.chooseMedia;
    s.relink = [media](EditorModel& model, const MediaItem& item) {
        relink(model, media ? &media->caches(model) : nullptr, item.id);
    };
    s.isRender = [](const QUuid& row) { return SpeedRender::isRunning(row); };
    s.stopRender = [](const QUuid& row) { SpeedRender::stop(row); };
    // The preset library with the favourites store and the user presets of the support folder.
    s.effectsTab
        = [](EditorModel& model, const Look& look) -> QWidget* { return new EffectsTab(model, look); };
    // The undock key and the Music tab are set by the App with the workspace and the music library.
    return s;
}

std::function<QWidget*(EditorModel&, const Look&)> browserView(const BrowserServices& services)
{
    return [services](EditorModel& model, const Look& look) -> QWidget* {
        return new BrowserPanel(model, look, services);
    };
}

} // namespace tx
