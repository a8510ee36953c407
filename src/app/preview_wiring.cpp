#include "preview_wiring.h"

#include "editor/editor_services.h"
#include "platform/media/player.h"
#include "render/media_preview_player.h"
#include "render/preview_builder.h"

namespace tx {

std::shared_ptr<Player> installPreview(EditorServices& services)
{
    auto player = std::make_shared<Player>();
    services.player = std::make_unique<MediaPreviewPlayer>(player);
    services.builder = std::make_shared<PreviewBuilder>();
    return player;
}

} // namespace tx
