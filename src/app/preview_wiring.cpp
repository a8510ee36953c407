#include "preview_wiring.h"

#include "editor/editor_services.h"
#include "platform/media/player.h"
#include "render/layer_stack_renderer.h"
#include "render/media_preview_player.h"
#include "render/preview_builder.h"
#include "render/transition_hook.h"

namespace tx {

std::shared_ptr<Player> installPreview(EditorServices& services)
{
    // Every compositor draws with the layer stack; transitions come from the transition catalogue,
    // effect engines plug into its hooks once they exist (until then effects are skipped).
    FrameRenderer::setCurrent(
        std::make_shared<LayerStackRenderer>(ClipLayer::EffectHooks {}, transitionHook()));
    auto player = std::make_shared<Player>();
    services.player = std::make_unique<MediaPreviewPlayer>(player);
    services.builder = std::make_shared<PreviewBuilder>();
    return player;
}

} // namespace tx
