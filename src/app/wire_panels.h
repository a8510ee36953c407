// Connects the floating edit panels: the editor model's openers (an effect or a transition just
// applied, when the automatic-panels setting is on, which the model checks), the timeline's
// double-clicks and menu items on clips, effect blocks, transition blocks and cut marks, and the
// inspector's Float buttons all open their panel through the one manager. The audio effect panel's
// body waits for the mixer and is an explicit pending entry. Main thread.
#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace tx {

class EditorModel;
class Pending;
class PanelManager;
struct EditorServices;
struct InspectorHosts;
struct Look;
struct TimelineDropServices;

// Sets the openers; `manager` answers the manager once it exists (null before).
void installPanelOpeners(EditorServices& services, TimelineDropServices& timeline, InspectorHosts& inspector,
    std::function<PanelManager*()> manager);

// The manager of the program's panels, on the standard defaults, the cursor and the screens.
std::unique_ptr<PanelManager> makePanelManager(
    EditorModel& model, const InspectorHosts& inspector, Pending& pending);

} // namespace tx
