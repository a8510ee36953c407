// Connects the floating edit panels: the editor model's openers (an effect or a transition just
// applied, when the automatic-panels setting is on, which the model checks), the timeline's
// double-clicks and menu items on clips, effect blocks, transition blocks and cut marks, and the
// inspector's Float buttons all open their panel through the one manager. Main thread.
#pragma once

#include <memory>

namespace tx {

class EditorModel;
class PanelManager;
struct InspectorHosts;
struct TimelineDropServices;

// The manager of the program's panels, on the standard defaults, the cursor and the screens; the
// Float buttons inside its panels open panels of its own.
std::unique_ptr<PanelManager> makePanelManager(EditorModel& model, const InspectorHosts& inspector);

// Sets the model's, the timeline's and the inspector's openers to `panels`; once the manager is
// gone they open nothing.
void connectPanelOpeners(
    EditorModel& model, TimelineDropServices& timeline, InspectorHosts& inspector, PanelManager& panels);

} // namespace tx
