#include "wire_preview.h"

#include "wire_media.h"

#include "audio/audio_tap_registry.h"
#include "editor/editor_services.h"
#include "editor/live_project.h"
#include "platform/media/player.h"
#include "render/effect_hooks.h"
#include "render/layer_stack_renderer.h"
#include "render/media_preview_player.h"
#include "render/preview_builder.h"
#include "render/transition_hook.h"

namespace tx {

std::shared_ptr<Player> installPreview(
    EditorServices& services, std::shared_ptr<HVFX> audioEffects, std::shared_ptr<MediaServices>* media)
{
    // Every compositor draws with the layer stack: effects and keys through the effect catalogue,
    // transitions through the transition catalogue.
    FrameRenderer::setCurrent(std::make_shared<LayerStackRenderer>(effectHooks(), transitionHook()));
    auto player = std::make_shared<Player>();
    services.player = std::make_unique<MediaPreviewPlayer>(player);
    PreviewBuilder::Options builds;
    builds.build.audioEffects = std::move(audioEffects);
    services.builder = std::make_shared<PreviewBuilder>(std::move(builds));
    // Every project the live project stores reaches the playback taps (the delegate's watchdog
    // checks their health).
    LiveProject::shared().setPublisher(
        [](const Project& project) { AudioTapRegistry::shared().publish(project); });
    std::shared_ptr<MediaServices> installed = installMedia(services);
    if (media)
        *media = std::move(installed);
    return player;
}

} // namespace tx
