#include "wire_panels.h"

#include "pending.h"

#include "editor/editor_services.h"
#include "ui/inspector/inspector_hosts.h"
#include "ui/panels/panel_manager.h"
#include "ui/theme/look.h"
#include "ui/theme/tfonts.h"
#include "ui/timeline/timeline_drop_services.h"

#include <QLabel>

namespace tx {

namespace {

const QString audioPanels = QStringLiteral("Audio effect panels");

} // namespace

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
    EditorModel& model, const InspectorHosts& inspector, Pending& pending)
{
    PanelManager::Setup setup;
    setup.hosts = inspector;
    pending.note(QStringLiteral("PanelManager::Setup.audioFXBody"), audioPanels);
    setup.audioFXBody = [](EditorModel&, const QUuid&, const QUuid&, const Look& look) -> QWidget* {
        auto* note = new QLabel(Pending::statusText(audioPanels));
        note->setFont(TFonts::body(11));
        note->setWordWrap(true);
        QPalette palette = note->palette();
        palette.setColor(QPalette::WindowText, look.muted);
        note->setPalette(palette);
        return note;
    };
    return std::make_unique<PanelManager>(&model, std::move(setup));
}

} // namespace tx
