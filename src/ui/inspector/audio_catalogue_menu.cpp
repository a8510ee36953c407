/*
 * Builds the menus that add audio effects to one owner's chain. The built-in kinds go straight
 * into the menu, while the catalogue is first laid out as a tree of Entry values, which fill()
 * then turns into nested submenus. Each callback refers to the document, so the document must
 * outlive the menus and entries made here.
 */
#include "ui/inspector/audio_catalogue_menu.h"

#include "audio/audio_edit_hooks.h"
#include "audio/audio_fx_kind_info.h"
#include "audio/audio_fx_operations.h"
#include "audio/hvfx.h"
#include "ui/kit/menu_title.h"

#include <QMenu>

namespace tx::AudioCatalogueMenu {

void addBuiltIn(QMenu* menu, EditorDocument& model, const QUuid& owner)
{
    for (AudioFXKind kind : allAudioFXKinds()) {
        QMenu* sub = menu->addMenu(menuText(name(kind)));
        sub->addAction(
            QStringLiteral("Default"), sub, [&model, kind, owner] { addAudioFX(model, kind, {}, owner); });
        for (const AudioFXPreset& preset : presets(kind)) {
            // Copied so that the callback has its own values when it runs, long after this loop
            // has ended. The submenu is the callback's context, so the connection goes when the
            // submenu does.
            const QMap<QString, double> values = preset.second;
            sub->addAction(menuText(preset.first), sub,
                [&model, kind, values, owner] { addAudioFX(model, kind, values, owner); });
        }
    }
}

// The tree has three levels: category, effect, then "Default" and the presets. Only the last level
// carries a callback; "Default" passes no preset.
QList<Entry> catalogue(EditorDocument& model, const QUuid& owner)
{
    QList<Entry> categories;
    for (const auto& [category, effects] : audioEffects(model).catalog().byCategory()) {
        Entry group {category, {}, {}, {}};
        for (const FXSpec& effectDef : effects) {
            Entry effect {effectDef.name, effectDef.summary, {}, {}};
            effect.children.append({QStringLiteral("Default"), {},
                [&model, effectDef, owner] { addHarmonvaleFX(model, effectDef, std::nullopt, owner); }, {}});
            for (const FXPreset& preset : effectDef.presets)
                effect.children.append({preset.name, {},
                    [&model, effectDef, preset, owner] { addHarmonvaleFX(model, effectDef, preset, owner); },
                    {}});
            group.children.append(effect);
        }
        categories.append(group);
    }
    return categories;
}

namespace {

// Calls itself for each entry with children, so the depth of the menu follows the data.
void fill(QMenu* menu, const QList<Entry>& entries)
{
    // QMenu hides the tooltips of its actions unless told otherwise, and the setting holds for one
    // menu, so each level sets it.
    menu->setToolTipsVisible(true);
    for (const Entry& e : entries) {
        if (e.children.isEmpty()) {
            menu->addAction(menuText(e.title), menu, e.add);
            continue;
        }
        QMenu* sub = menu->addMenu(menuText(e.title));
        sub->setToolTip(e.tip);
        // The parent menu shows the tooltip of the submenu's action, so the summary has to be set
        // there as well.
        sub->menuAction()->setToolTip(e.tip);
        fill(sub, e.children);
    }
}

} // namespace

void addCatalogue(QMenu* menu, EditorDocument& model, const QUuid& owner)
{
    fill(menu, catalogue(model, owner));
}

// Asks the catalogue directly, without building entries; presets are not counted.
int catalogueCount(const EditorDocument& model)
{
    return int(audioEffects(model).catalog().all().size());
}

} // namespace tx::AudioCatalogueMenu
