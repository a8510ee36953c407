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

void installAudioControls(
    InspectorHosts& inspector, TimelineSheets& sheets, std::function<MixerWindow*()> window)
{
    sheets.mixerDock = [window](EditorModel& model, const Look& look) -> QWidget* {
        auto* dock = new MixerDock(model, look, {}, {});
        QPointer<MixerDock> guard(dock);
        QObject::connect(dock->popOutButton(), &QPushButton::clicked, dock, [window] {
            if (MixerWindow* w = window())
                w->show();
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
    inspector.audioSection = [](EditorModel& model, const Clip& clip, const Look& look) -> QWidget* {
        return new AudioSection(model, clip, look);
    };
}

QWidget* audioFXPanelBody(EditorModel& model, const QUuid& owner, const QUuid& fx, const Look& look)
{
    return new AudioFXPanelBody(model, owner, fx, look,
        [](const QUuid& id, const Look& l) -> QWidget* { return new HarmonvaleMeters(id, l); });
}

QWidget* studioControlStrip(EditorModel& model, const Look& look, std::function<void()> bringAllForward,
    std::function<void()> arrangeStudio)
{
    StudioControlStrip::Services services;
    services.timecode = [&model, look] { return new TimecodeBox(model, look, false); };
    services.toggleMixer = [] {
        const bool docked = !StudioControlStrip::mixerDocked();
        // All panels first: docking or hiding makes and destroys widgets (the dock's menus are
        // windows of their own).
        QList<QPointer<TimelinePanel>> panels;
        for (QWidget* top : QApplication::topLevelWidgets())
            for (TimelinePanel* panel : top->findChildren<TimelinePanel*>())
                panels.append(panel);
        SettingsHub::shared().defaults().setBool(StudioControlStrip::mixerDockedKey, docked);
        for (const QPointer<TimelinePanel>& panel : panels)
            if (panel)
                panel->setMixerDocked(docked);
    };
    services.bringAllForward = std::move(bringAllForward);
    services.arrangeStudio = std::move(arrangeStudio);
    return new StudioControlStrip(model, look, std::move(services));
}

std::unique_ptr<MixerWindow> installMixer(
    EditorModel& model, AudioEditHooks& audio, std::function<PanelManager*()> panels)
{
    auto window = std::make_unique<MixerWindow>(&model);
    // The hooks are the process's; they outlive this program's panels, which go with the window.
    QPointer<MixerWindow> alive(window.get());
    audio.panelAutoOpen = [panels, alive] {
        PanelManager* m = alive ? panels() : nullptr;
        return m && m->autoOpen();
    };
    audio.openAudioFXPanel = [panels, alive](const QUuid& owner, const QUuid& fx) {
        if (PanelManager* m = alive ? panels() : nullptr)
            m->open(PanelKind::audioFX(owner, fx));
    };
    return window;
}

} // namespace tx
