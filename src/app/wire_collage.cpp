#include "wire_collage.h"

#include "wire_media.h"

#include "media/preview_caches.h"
#include "ui/collage/collage_sheet.h"
#include "ui/collage/look_tools_b.h"
#include "ui/collage/look_tools_b_menu.h"
#include "ui/collage/look_tools_b_sheets.h"
#include "ui/timeline/timeline_sheets.h"

#include <QColorDialog>

namespace tx {

std::unique_ptr<LookToolsBSheets> installCollage(TimelineSheets& sheets,
    const std::shared_ptr<MediaServices>& media, std::function<QWidget*()> host,
    std::function<EditorModel*()> model, LookToolsBSheets::Make makeCover)
{
    sheets.collageCoverItems = [](EditorModel&) {
        LookToolsBMenu::Cover cover;
        cover.open = [] { LookToolsB::shared().setShowCover(true); };
        return LookToolsBMenu::items(cover);
    };

    auto makeCollage = [media, model](LookToolsBSheets::Close close) -> QWidget* {
        EditorModel* m = model();
        if (!m)
            return nullptr;
        CollageSheet::Setup setup;
        setup.model = m;
        setup.close = std::move(close);
        setup.thumbs = [media](const MediaItem& item) {
            const PreviewCaches* caches = media ? media->madeCaches() : nullptr;
            return caches ? caches->thumbs(item) : QList<QImage>();
        };
        // The collage's colours are opaque: no opacity control.
        setup.chooseColor = [](const QColor& initial, QWidget* parent) -> std::optional<QColor> {
            const QColor picked = QColorDialog::getColor(initial, parent);
            if (!picked.isValid())
                return std::nullopt;
            return picked;
        };
        return new CollageSheet(setup);
    };
    return std::make_unique<LookToolsBSheets>(std::move(host), makeCollage, std::move(makeCover));
}

} // namespace tx
