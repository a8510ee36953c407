// Plugs the real preview into the editor model's services: the composition builder on the media
// layer, whose taps make their catalogue effects from the program's, and the media layer's player
// behind the editor's PreviewPlayer. Main thread.
#pragma once

#include <memory>

namespace tx {

class HVFX;
class MediaServices;
class Player;
struct EditorServices;

// Returns the player, for the viewers' frame sinks; hands the media services to `media` when set
// (relinking forgets their previews).
std::shared_ptr<Player> installPreview(EditorServices& services, std::shared_ptr<HVFX> audioEffects,
    std::shared_ptr<MediaServices>* media = nullptr);

} // namespace tx
