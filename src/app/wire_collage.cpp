/*
 * Fills in the closures through which the timeline's menu and the sheet presenter reach the
 * collage tool. The menu side and the presenter meet only in the shared `tools` object: picking
 * the cover entry calls `setShowCover(true)` on it, and the presenter built on that object makes
 * the sheet. Nothing is built while connecting; each sheet is made when the presenter calls its
 * maker.
 */
#include "wire_collage.h"

#include "wire_media.h"

#include "media/preview_caches.h"
#include "ui/collage/collage_sheet.h"
#include "ui/collage/look_tools_b.h"
#include "ui/collage/look_tools_b_menu.h"
#include "ui/collage/look_tools_b_sheets.h"
#include "ui/theme/theme_store.h"
#include "ui/timeline/timeline_sheets.h"

#include <QColorDialog>
#include <QPointer>

namespace tx {

void installCollageItems(TimelineSheets& sheets, LookToolsB& tools)
{
    // The guarded pointer turns null when the tools object is destroyed; the menu then gets an
    // empty block.
    sheets.collageCoverItems = [flags = QPointer<LookToolsB>(&tools)](EditorModel& model) {
        LookToolsBMenu::Cover cover;
        cover.open = [flags] {
            if (flags)
                flags->setShowCover(true);
        };
        return flags ? LookToolsBMenu::items(model, *flags, cover) : QList<MenuItem>();
    };
}

std::unique_ptr<LookToolsBSheets> connectCollage(const std::shared_ptr<MediaServices>& media, QWidget& host,
    EditorModel& model, LookToolsB& tools, LookToolsBSheets::Make makeCover, const ThemeStore& themes)
{
    EditorModel* m = &model;
    auto makeCollage = [media, m, store = &themes](LookToolsBSheets::Close close) -> QWidget* {
        CollageSheet::Setup setup;
        setup.model = m;
        // Read as each sheet is made, so a sheet opened later gets the themes of that moment.
        setup.themes = store->customs();
        setup.close = std::move(close);
        setup.thumbs = [media](const MediaItem& item) {
            const PreviewCaches* caches = media ? media->madeCaches() : nullptr;
            return caches ? caches->thumbs(item) : QList<QImage>();
        };
        // The collage's colours are opaque: no opacity control.
        setup.chooseColor = [](const QColor& initial, QWidget* parent) -> std::optional<QColor> {
            const QColor picked = QColorDialog::getColor(initial, parent);
            // Cancelling the dialog yields an invalid colour; returning no value keeps that apart
            // from a pick.
            if (!picked.isValid())
                return std::nullopt;
            return picked;
        };
        return new CollageSheet(setup);
    };
    return std::make_unique<LookToolsBSheets>(
        tools, [window = QPointer<QWidget>(&host)] { return window.data(); }, makeCollage,
        std::move(makeCover));
}

} // namespace tx
