#include "ui/inspector/audio_catalogue_menu.h"

#include "audio/audio_fx_kind_info.h"
#include "audio/audio_fx_operations.h"
#include "audio/hvfx.h"

#include <QMenu>

namespace tx::AudioCatalogueMenu {

void addBuiltIn(QMenu* menu, EditorModel& model, const QUuid& owner)
{
    for (AudioFXKind kind : allAudioFXKinds()) {
        QMenu* sub = menu->addMenu(name(kind));
        sub->addAction(
            QStringLiteral("Default"), sub, [&model, kind, owner] { addAudioFX(model, kind, {}, owner); });
        for (const AudioFXPreset& preset : presets(kind)) {
            const QMap<QString, double> values = preset.second;
            sub->addAction(
                preset.first, sub, [&model, kind, values, owner] { addAudioFX(model, kind, values, owner); });
        }
    }
}

void addCatalogue(QMenu* menu, EditorModel& model, const QUuid& owner)
{
    for (const auto& [category, effects] : HVFX::byCategory()) {
        QMenu* group = menu->addMenu(category);
        for (const FXSpec& spec : effects) {
            QMenu* sub = group->addMenu(spec.name);
            sub->setToolTip(spec.summary);
            sub->setToolTipsVisible(true);
            sub->menuAction()->setToolTip(spec.summary);
            sub->addAction(QStringLiteral("Default"), sub,
                [&model, spec, owner] { addHarmonvaleFX(model, spec, std::nullopt, owner); });
            for (const FXPreset& preset : spec.presets)
                sub->addAction(preset.name, sub,
                    [&model, spec, preset, owner] { addHarmonvaleFX(model, spec, preset, owner); });
        }
        group->setToolTipsVisible(true);
    }
}

int catalogueCount()
{
    return int(HVFX::all().size());
}

} // namespace tx::AudioCatalogueMenu
