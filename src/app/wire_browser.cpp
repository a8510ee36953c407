#include "wire_browser.h"

#include "export_reveal.h"
#include "pending.h"
#include "wire_media.h"

#include "media/preview_caches.h"
#include "media/relink.h"
#include "media/stickers.h"
#include "model/media_item.h"
#include "ui/browser/browser_panel.h"
#include "ui/theme/look.h"
#include "ui/window/window_services.h"

#include <QLabel>

namespace tx {

namespace {

const QString effectsTab = QStringLiteral("Effects tab");

// A tab's place for a feature not built yet: one line saying so.
QWidget* pendingTab(const QString& feature, const Look& look)
{
    auto* label = new QLabel(Pending::statusText(feature));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, look.soft);
    label->setPalette(palette);
    return label;
}

} // namespace

BrowserServices installBrowser(
    Pending& pending, const std::shared_ptr<MediaServices>& media, const WindowServices& desktop)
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
    // The undock key is set by the App with the workspace.
    pending.note(QStringLiteral("BrowserServices.effectsTab"), effectsTab);
    s.effectsTab = [](EditorModel&, const Look& look) { return pendingTab(effectsTab, look); };
    // The Music tab is set by the App with the music library.
    return s;
}

std::function<QWidget*(EditorModel&, const Look&)> browserView(const BrowserServices& services)
{
    return [services](EditorModel& model, const Look& look) -> QWidget* {
        return new BrowserPanel(model, look, services);
    };
}

} // namespace tx
