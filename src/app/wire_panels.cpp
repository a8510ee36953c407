#include "wire_panels.h"

#include "pending.h"
#include "wire_mixer.h"

#include "editor/editor_services.h"
#include "ui/inspector/inspector_hosts.h"
#include "ui/panels/panel_manager.h"
#include "ui/timeline/timeline_drop_services.h"

namespace tx {

void installPanelOpeners(EditorServices& services, TimelineDropServices& timeline, InspectorHosts& inspector,
    std::function<PanelManager*()> manager)
{
    const auto open = [manager](const PanelKind& kind) {
        if (PanelManager* m = manager())
            m->open(kind);
    };
    services.hooks.openEffectPanel
        = [open](const QUuid& clip, const QUuid& effect) { open(PanelKind::effect(clip, effect)); };
    services.hooks.openTransitionPanel = [open](const QUuid& clip) { open(PanelKind::transition(clip)); };
    timeline.openClipPanel = [open](const QUuid& clip) { open(PanelKind::clip(clip)); };
    inspector.openClipPanel = [open](const QUuid& clip) { open(PanelKind::clip(clip)); };
    inspector.openEffectPanel
        = [open](const QUuid& clip, const QUuid& effect) { open(PanelKind::effect(clip, effect)); };
}

std::unique_ptr<PanelManager> makePanelManager(
    EditorModel& model, const InspectorHosts& inspector, Pending& /*pending: every hook here is built*/)
{
    PanelManager::Setup setup;
    setup.hosts = inspector;
    setup.audioFXBody = audioFXPanelBody;
    return std::make_unique<PanelManager>(&model, std::move(setup));
}

} // namespace tx
