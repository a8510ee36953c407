#include "wire_mixer.h"

#include "audio/audio_edit_hooks.h"
#include "platform/sys/defaults.h"
#include "ui/inspector/audio_fx_panel_body.h"
#include "ui/inspector/audio_section.h"
#include "ui/inspector/inspector_hosts.h"
#include "ui/mixer/harmonvale_meters.h"
#include "ui/mixer/mixer_dock.h"
#include "ui/mixer/mixer_window.h"
#include "ui/mixer/studio_control_strip.h"
#include "ui/panels/panel_manager.h"
#include "ui/theme/settings_hub.h"
#include "ui/timeline/timeline_panel.h"
#include "ui/timeline/timeline_sheets.h"
#include "ui/window/timecode_box.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>

namespace tx {

void installAudioSection(InspectorHosts& inspector)
{
    inspector.audioSection = [](EditorModel& model, const Clip& clip, const Look& look) -> QWidget* {
        return new AudioSection(model, clip, look);
    };
}

void connectMixer(TimelineSheets& sheets, AudioEditHooks& audio, MixerWindow& window, PanelManager& panels)
{
    const QPointer<MixerWindow> mixer(&window);
    sheets.mixerDock = [mixer](EditorModel& model, const Look& look) -> QWidget* {
        auto* dock = new MixerDock(model, look, {}, {});
        QPointer<MixerDock> guard(dock);
        QObject::connect(dock->popOutButton(), &QPushButton::clicked, dock, [mixer] {
            if (mixer)
                mixer->show();
        });
        // The timeline panel drops the dock when the setting goes off; the dock's own button is
        // still running then, so the panel is asked on the next pass of the event loop.
        QObject::connect(dock->hideButton(), &QPushButton::clicked, dock, [guard] {
            TimelinePanel* panel = nullptr;
            for (QObject* o = guard ? guard->parent() : nullptr; o && !panel; o = o->parent())
                panel = qobject_cast<TimelinePanel*>(o);
            if (panel)
                QMetaObject::invokeMethod(
                    panel, [panel] { panel->setMixerDocked(false); }, Qt::QueuedConnection);
        });
        return dock;
    };
    // A caller may hold the model's hooks past this program's panels, which go with the window.
    const QPointer<PanelManager> manager(&panels);
    audio.panelAutoOpen = [mixer, manager] { return mixer && manager && manager->autoOpen(); };
    audio.openAudioFXPanel = [mixer, manager](const QUuid& owner, const QUuid& fx) {
        if (mixer && manager)
            manager->open(PanelKind::audioFX(owner, fx));
    };
}

QWidget* audioFXPanelBody(EditorDocument& model, const QUuid& owner, const QUuid& fx, const Look& look)
{
    // The meters read the live kernels the model's catalogue effects register.
    std::shared_ptr<const HVFX> effects = audioEditHooks(model).effects;
    return new AudioFXPanelBody(
        model, owner, fx, look, [effects](const QUuid& id, const Look& l) -> QWidget* {
            return effects ? new HarmonvaleMeters(effects, id, l) : nullptr;
        });
}

void dockMixerEverywhere(bool docked)
{
    // All panels first: docking or hiding makes and destroys widgets (the dock's menus are windows
    // of their own).
    QList<QPointer<TimelinePanel>> panels;
    for (QWidget* top : QApplication::topLevelWidgets())
        for (TimelinePanel* panel : top->findChildren<TimelinePanel*>())
            panels.append(panel);
    SettingsHub::shared().defaults().setBool(StudioControlStrip::mixerDockedKey, docked);
    for (const QPointer<TimelinePanel>& panel : panels)
        if (panel)
            panel->setMixerDocked(docked);
}

QWidget* studioControlStrip(EditorModel& model, const Look& look, std::function<void()> bringAllForward,
    std::function<void()> arrangeStudio)
{
    StudioControlStrip::Services services;
    services.timecode = [&model, look] { return new TimecodeBox(model, look, false); };
    services.toggleMixer = [] { dockMixerEverywhere(!StudioControlStrip::mixerDocked()); };
    services.bringAllForward = std::move(bringAllForward);
    services.arrangeStudio = std::move(arrangeStudio);
    return new StudioControlStrip(model, look, std::move(services));
}

} // namespace tx
