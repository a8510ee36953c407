#include "ui/collage/look_tools_b_menu.h"

#include "editor/editor_model.h"
#include "platform/sys/defaults.h"
#include "tools/collage/apply_collage.h"
#include "ui/collage/look_tools_b.h"

namespace tx::LookToolsBMenu {

QList<MenuItem> items(const Cover& cover, Defaults& defaults)
{
    QList<MenuItem> quick;
    for (const CollageLayout& layout : CollageLayouts::all())
        quick.append(MenuItem::entry(layout.name, [layout, d = &defaults] { quickCollage(layout, *d); }));
    MenuItem coverItem = MenuItem::entry(coverTitle, cover.open, cover.enabled);
    coverItem.toolTip = cover.toolTip;
    return {
        MenuItem::entry(collageTitle, [] { LookToolsB::shared().setShowCollage(true); }),
        MenuItem::sub(quickTitle, quick),
        MenuItem::divider(),
        coverItem,
    };
}

QList<MenuItem> items(const Cover& cover)
{
    return items(cover, Defaults::standard());
}

void quickCollage(const CollageLayout& layout, Defaults& defaults)
{
    const CollageStyle style = CollageStyle::saved(defaults);
    EditorModel* model = EditorModel::shared();
    if (!model)
        return;
    (void)applyCollage(*model, CollageLayouts::resolved(layout.id, style.pipCornerValue()), style, defaults);
}

} // namespace tx::LookToolsBMenu
