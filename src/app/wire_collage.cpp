#include "wire_collage.h"

#include "pending.h"
#include "wire_media.h"

#include "media/preview_caches.h"
#include "ui/collage/collage_sheet.h"
#include "ui/collage/look_tools_b_menu.h"
#include "ui/collage/look_tools_b_sheets.h"
#include "ui/timeline/timeline_sheets.h"

#include <QColorDialog>

namespace tx {

namespace {

const QString coverMaker = QStringLiteral("The cover maker");

} // namespace

std::unique_ptr<LookToolsBSheets> installCollage(Pending& pending, TimelineSheets& sheets,
    const std::shared_ptr<MediaServices>& media, std::function<QWidget*()> host,
    std::function<EditorModel*()> model)
{
    pending.note(QStringLiteral("LookToolsBSheets.makeCover"), coverMaker);
    sheets.collageCoverItems = [](EditorModel&) {
        LookToolsBMenu::Cover cover;
        cover.enabled = false;
        cover.toolTip = Pending::statusText(coverMaker);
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
    // Never reached while the cover entry is disabled; were it asked for, it says so.
    auto makeCover = [&pending](LookToolsBSheets::Close) -> QWidget* {
        pending.tell(coverMaker);
        return nullptr;
    };
    return std::make_unique<LookToolsBSheets>(std::move(host), makeCollage, makeCover);
}

} // namespace tx
