// Everything the editor model reaches outside itself, handed over once at creation. The
// composition root wires the real services; tests wire fakes, a ManualClock and a
// ManualScheduler. Hooks belong to higher subsystems (media, audio) and default to doing
// nothing.
#pragma once

#include "editor/composition_builder.h"
#include "editor/export_queue_sink.h"
#include "editor/file_dialogs.h"
#include "editor/preview_player.h"
#include "editor/recorded_edit.h"
#include "editor/session_sink.h"
#include "editor/transition_preset_ref.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace tx {

class Clock;
class EditorModel;
struct AudioEditHooks;
class ErrorLog;
class LiveProject;
class Scheduler;
struct MediaItem;
struct Project;

struct EditorHooks {
    // Start making the thumbnails / the waveform of a media item; return at once.
    std::function<void(EditorModel&, const MediaItem&)> generateThumbs;
    std::function<void(EditorModel&, const MediaItem&)> generateWave;
    // Notes the recorded editing step "detachAllAudio" for the action recorder.
    std::function<void()> noteDetachAllAudio;
    // The transition preset catalogue in its order. Unset: an empty catalogue.
    std::function<QList<TransitionPresetRef>()> transitionPresets;
    // Save and open panels, warnings, confirmations and the unsaved-changes question. Null: every
    // panel is cancelled, every confirmation declined, warnings are only logged and unsaved changes
    // are kept (the command stops).
    FileDialogs* dialogs = nullptr;
    // The background export queue. Null: exports are not queued.
    ExportQueueSink* exportQueue = nullptr;
    // Reports an editing step to the action recorder (which keeps it only while recording).
    std::function<void(const RecordedEdit&)> recordAction;
    // Puts a preset identifier at the front of the recently used presets.
    std::function<void(const QString& presetID)> noteRecentPreset;
    // Opens (or brings forward) the floating panel of one effect of a clip / of a clip's transition.
    std::function<void(const QUuid& clipID, const QUuid& effectID)> openEffectPanel;
    std::function<void(const QUuid& clipID)> openTransitionPanel;
    // Whether Shift or Ctrl is held right now (a cut click then adds to the selected cuts).
    std::function<bool()> extendSelectionHeld;
    // Imports files into the media bin as its own job on the main thread and returns at once; the
    // completion gets the new items before they are in the project and may add them in its own one
    // step with what it does with them (the import adds those it does not). Unset: nothing is
    // imported.
    std::function<void(EditorModel&, const QList<QUrl>& files, bool placeOnTimeline,
        std::function<void(const QList<MediaItem>&)> then)>
        importMedia;
    // File name extensions of camera and other video formats converted on import.
    std::function<QStringList()> cameraImportExtensions;
    // What the audio edits of src/audio reach above it (their recorder notes, the effect panels,
    // the loudness measurement); shared, so the root fills it in after the model exists and a
    // callback that outlives the model still holds it. Null: none connected.
    std::shared_ptr<AudioEditHooks> audio;

    // Every member once: req for a hook the composition root connects, opt for one whose null
    // stands for the default named above. The root's check walks this list.
    template <class V> friend void hookMembers(V& v, const EditorHooks& h)
    {
        v.req("generateThumbs", h.generateThumbs);
        v.req("generateWave", h.generateWave);
        v.req("noteDetachAllAudio", h.noteDetachAllAudio);
        v.req("transitionPresets", h.transitionPresets);
        v.req("dialogs", h.dialogs);
        v.req("exportQueue", h.exportQueue);
        v.req("recordAction", h.recordAction);
        v.req("noteRecentPreset", h.noteRecentPreset);
        v.req("openEffectPanel", h.openEffectPanel);
        v.req("openTransitionPanel", h.openTransitionPanel);
        v.req("extendSelectionHeld", h.extendSelectionHeld);
        v.req("importMedia", h.importMedia);
        v.req("cameraImportExtensions", h.cameraImportExtensions);
        v.part("audio", h.audio);
    }
};

struct EditorServices {
    Clock* clock = nullptr; // null: the system clock
    Scheduler* scheduler = nullptr; // null: the main-thread scheduler
    std::unique_ptr<PreviewPlayer> player; // null: a player that never has an item
    std::shared_ptr<CompositionBuilder> builder; // null: the preview is never built
    SessionSink* session = nullptr; // null: nothing is restored or noted
    LiveProject* live = nullptr; // null: LiveProject::shared()
    ErrorLog* log = nullptr; // null: ErrorLog::shared()
    EditorHooks hooks;
};

} // namespace tx
