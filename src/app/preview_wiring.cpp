#include "preview_wiring.h"

#include "audio_health_wiring.h"
#include "media_wiring.h"

#include "editor/editor_services.h"
#include "platform/media/player.h"
#include "render/layer_stack_renderer.h"
#include "render/media_preview_player.h"
#include "render/preview_builder.h"

#include <QCoreApplication>

namespace tx {

std::shared_ptr<Player> installPreview(EditorServices& services)
{
    // Every compositor draws with the layer stack; effect and transition engines plug into its
    // hooks once they exist (until then effects are skipped and transitions are plain draws).
    FrameRenderer::setCurrent(std::make_shared<LayerStackRenderer>());
    auto player = std::make_shared<Player>();
    services.player = std::make_unique<MediaPreviewPlayer>(player);
    services.builder = std::make_shared<PreviewBuilder>();
    // Edits reach the playback taps; their health is checked every 2 s.
    AudioHealthWiring::install(QCoreApplication::instance());
    installMedia(services);
    return player;
}

} // namespace tx
