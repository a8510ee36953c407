// Plugs the real preview into the editor model's services: the composition builder on the media
// layer and the media layer's player behind the editor's PreviewPlayer. Main thread.
#pragma once

#include <memory>

namespace tx {

class Player;
struct EditorServices;

// Returns the player, for the viewers' frame sinks.
std::shared_ptr<Player> installPreview(EditorServices& services);

} // namespace tx
