/*
 * Builds menu entries whose actions run later, against the model and flags they were made for.
 * Quick entries go through quickCollage(), which applies a layout directly; the collage entry only
 * sets a flag.
 */
#include "ui/collage/look_tools_b_menu.h"

#include "editor/editor_model.h"
#include "platform/sys/defaults.h"
#include "tools/collage/apply_collage.h"
#include "ui/collage/look_tools_b.h"

#include <QPointer>

namespace tx::LookToolsBMenu {

QList<MenuItem> items(EditorModel& model, LookToolsB& tools, const Cover& cover, Defaults& defaults)
{
    // Guarded pointers turn null when their object is destroyed, which the actions test. The
    // defaults are held by plain address and have to outlive the entries.
    const QPointer<EditorModel> m(&model);
    const QPointer<LookToolsB> flags(&tools);
    QList<MenuItem> quick;
    for (const CollageLayout& layout : CollageLayouts::all())
        quick.append(MenuItem::entry(layout.name, [m, layout, d = &defaults] {
            if (m)
                quickCollage(*m, layout, *d);
        }));
    MenuItem coverItem = MenuItem::entry(coverTitle, cover.open, cover.enabled);
    coverItem.toolTip = cover.toolTip;
    return {
        MenuItem::entry(collageTitle,
            [flags] {
                if (flags)
                    flags->setShowCollage(true);
            }),
        MenuItem::sub(quickTitle, quick),
        MenuItem::divider(),
        coverItem,
    };
}

QList<MenuItem> items(EditorModel& model, LookToolsB& tools, const Cover& cover)
{
    return items(model, tools, cover, Defaults::standard());
}

void quickCollage(EditorModel& model, const CollageLayout& layout, Defaults& defaults)
{
    // Read when the entry is chosen, not when the menu is built, so the latest saved style and its
    // corner apply.
    const CollageStyle style = CollageStyle::saved(defaults);
    (void)applyCollage(
        model, model.clock(), CollageLayouts::resolved(layout.id, style.pipCornerValue()), style, defaults);
}

} // namespace tx::LookToolsBMenu
