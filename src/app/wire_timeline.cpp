#include "wire_timeline.h"

#include "audio/audio_fx_operations.h"
#include "audio/hvfx.h"
#include "audio/kernels/kalmora_fx.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "media/preview_caches.h"
#include "media/relink.h"
#include "wire_media.h"

#include <QGuiApplication>

namespace tx {

TimelineDropServices installTimeline(EditorServices& services, std::shared_ptr<MediaServices> media)
{
    // The keyboard's state now, not that of the last event: a cut click reads it as it happens.
    services.hooks.extendSelectionHeld = [] {
        return (QGuiApplication::queryKeyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) != 0;
    };
    // The catalogue the audio-effect menus list; a no-op once installed.
    KalmoraFX::install();
    TimelineDropServices timeline;
    // The open panel is the model's dialogs hook (the Qt dialogs in the program).
    timeline.relink = [media = std::move(media)](EditorModel& model, const QUuid& mediaID) {
        relink(model, media ? &media->caches(model) : nullptr, mediaID);
    };
    timeline.catalogueAudioMenu = catalogueAudioMenu;
    return timeline;
}

QList<MenuItem> catalogueAudioMenu(EditorModel& model, const QUuid& owner)
{
    QList<MenuItem> menu;
    for (const auto& [category, effects] : HVFX::byCategory()) {
        QList<MenuItem> entries;
        for (const FXSpec& effectDef : effects)
            entries << MenuItem::entry(effectDef.name,
                [&model, effectDef, owner] { addHarmonvaleFX(model, effectDef, std::nullopt, owner); });
        menu << MenuItem::sub(category, entries);
    }
    return menu;
}

} // namespace tx
