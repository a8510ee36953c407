/*
 * Fills in the callbacks through which the editor and the delegate reach the window's and the
 * audio engine's shared objects. The callbacks fetch those objects when they run, not when they
 * are installed. The summary, by contrast, reads its counts once, at the call.
 */
#include "wire_window.h"

#include "wire_presets.h"

#include "audio/audio_edit_hooks.h"
#include "audio/audio_health.h"
#include "audio/audio_tap_registry.h"
#include "audio/hvfx.h"
#include "audio/meter_store.h"
#include "editor/editor_services.h"
#include "editor/live_project.h"
#include "ui/window/favorites.h"
#include "ui/window/qt_file_dialogs.h"
#include "ui/window/top_bar.h"

namespace tx {

void installWindowHooks(EditorServices& services, FileDialogs& dialogs)
{
    // Only the address is kept, so the dialogs must outlive the use of these hooks.
    services.hooks.dialogs = &dialogs;
    services.hooks.noteRecentPreset = [](const QString& id) { Favorites::noteRecent(id); };
}

TXDelegate::Setup::Audio watchdogAudio()
{
    TXDelegate::Setup::Audio audio;
    audio.anyPoisoned = [] { return AudioTapRegistry::shared().anyPoisoned(); };
    audio.rebuildTaps = [] { AudioTapRegistry::shared().publish(LiveProject::shared().project()); };
    audio.takeReading = [](long long& taps, long long& callbacks, long long& starved, long long& late,
                            double& worst, double& peak) {
        // One reading supplies four of the outputs, so these counts belong together; the tap count
        // and the peak are fetched separately.
        const AudioHealth::Reading reading = AudioHealth::shared().takeReading();
        taps = AudioHealth::shared().liveTaps();
        callbacks = reading.callbacks;
        starved = reading.starved;
        late = reading.late;
        worst = reading.worstMS;
        peak = MeterStore::shared().takeLogPeak();
    };
    return audio;
}

QString windowSummary(const EditorHooks& hooks)
{
    const auto& transitions = hooks.transitionPresets;
    // Missing audio hooks, a missing catalogue or an unset transitions hook count as 0 rather than
    // being dereferenced or called.
    const HVFX* sounds = hooks.audio ? hooks.audio->effects.get() : nullptr;
    return TopBar::summaryText(QStringLiteral(TAVRIX_VERSION), builtInPresetCount(),
        sounds ? int(sounds->catalog().all().size()) : 0, transitions ? int(transitions().size()) : 0);
}

} // namespace tx
