/*
 * Makes the panel manager and routes every request to open a floating panel to it. The model, the
 * timeline and the inspector each get small closures that turn identifiers into a `PanelKind` and
 * pass it to one shared opener. The manager must exist before the openers are connected.
 */
#include "wire_panels.h"

#include "editor/editor_services.h"
#include "wire_mixer.h"

#include "editor/editor_model.h"
#include "ui/inspector/inspector_hosts.h"
#include "ui/panels/panel_manager.h"
#include "ui/timeline/timeline_drop_services.h"

#include <QPointer>

namespace tx {

std::unique_ptr<PanelManager> makePanelManager(EditorModel& model, const InspectorHosts& inspector)
{
    PanelManager::Setup setup;
    setup.hosts = inspector;
    setup.audioFXBody = audioFXPanelBody;
    return std::make_unique<PanelManager>(&model, std::move(setup));
}

void connectPanelOpeners(
    EditorModel& model, TimelineDropServices& timeline, InspectorHosts& inspector, PanelManager& panels)
{
    // The model outlives the manager: the App closes the panels before it lets the model go.
    const auto open = [manager = QPointer<PanelManager>(&panels)](const PanelKind& kind) {
        // Once the manager is destroyed the guarded pointer is null, and a late request does
        // nothing.
        if (manager)
            manager->open(kind);
    };
    // Works on a copy of the current hooks, because `setHooks` takes a whole set: starting from an
    // empty one would lose those installed earlier, such as media import.
    EditorHooks hooks = model.hooks();
    hooks.openEffectPanel
        = [open](const QUuid& clip, const QUuid& effect) { open(PanelKind::effect(clip, effect)); };
    hooks.openTransitionPanel = [open](const QUuid& clip) { open(PanelKind::transition(clip)); };
    model.setHooks(std::move(hooks));
    timeline.openClipPanel = [open](const QUuid& clip) { open(PanelKind::clip(clip)); };
    inspector.openClipPanel = [open](const QUuid& clip) { open(PanelKind::clip(clip)); };
    inspector.openEffectPanel
        = [open](const QUuid& clip, const QUuid& effect) { open(PanelKind::effect(clip, effect)); };
}

} // namespace tx
