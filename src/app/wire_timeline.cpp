#include "wire_timeline.h"

#include "audio/audio_fx_operations.h"
#include "audio/hvfx.h"
#include "audio/kernels/kalmora_fx.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "media/preview_caches.h"
#include "media/relink.h"
#include "ui/inspector/audio_catalogue_menu.h"
#include "wire_media.h"

#include <QGuiApplication>

namespace tx {

std::shared_ptr<HVFX> makeAudioEffects()
{
    return std::make_shared<HVFX>(KalmoraFX::catalog());
}

TimelineDropServices installTimeline(EditorServices& services, std::shared_ptr<MediaServices> media)
{
    // The keyboard's state now, not that of the last event: a cut click reads it as it happens.
    services.hooks.extendSelectionHeld = [] {
        return (QGuiApplication::queryKeyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) != 0;
    };
    TimelineDropServices timeline;
    // The open panel is the model's dialogs hook (the Qt dialogs in the program).
    timeline.relink = [media = std::move(media)](EditorModel& model, const QUuid& mediaID) {
        relink(model, media ? &media->caches(model) : nullptr, mediaID);
    };
    timeline.catalogueAudioMenu = catalogueAudioMenu;
    return timeline;
}

namespace {

QList<MenuItem> catalogueMenuItems(const QList<AudioCatalogueMenu::Entry>& entries)
{
    QList<MenuItem> items;
    for (const AudioCatalogueMenu::Entry& e : entries)
        items << (e.children.isEmpty() ? MenuItem::entry(e.title, e.add)
                                       : MenuItem::sub(e.title, catalogueMenuItems(e.children)));
    return items;
}

} // namespace

QList<MenuItem> catalogueAudioMenu(EditorModel& model, const QUuid& owner)
{
    // The same catalogue list as the inspector's and the mixer's menus.
    return catalogueMenuItems(AudioCatalogueMenu::catalogue(model, owner));
}

} // namespace tx
