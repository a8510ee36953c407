// What the audio editing operations reach in higher libraries (the action recorder, the floating
// effect panels) and the seams of the loudness normalisation. The editor model holds them among
// its hooks (EditorHooks::audio); the composition root sets them at start; unset members do
// nothing. Main thread only.
#pragma once

#include "audio/loudness.h"

#include <QMap>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace tx {

class EditorDocument;
class JobLane;

struct AudioEditHooks {
    // Notes the recorded step "audioFXOnAll" (kind text and parameter values) for the recorder.
    std::function<void(const QString& kind, const QMap<QString, double>& params)> noteAudioFXOnAll;
    // Notes the recorded step "normalizeAll" with the target's raw value.
    std::function<void(const QString& target)> noteNormalizeAll;
    // Whether a new effect opens its floating panel, and opening it for (owner, effect).
    std::function<bool()> panelAutoOpen;
    std::function<void(const QUuid& owner, const QUuid& fx)> openAudioFXPanel;
    // The loudness measurement (any thread). Unset: Loudness::measure.
    std::function<std::optional<Loudness::Result>(const QString& path, double start, double duration)>
        measure;
    // Where measurements run. Null: a shared pool of at most two threads.
    JobLane* measurePool = nullptr;

    // Every member once, for the composition root's check: req for a hook the root connects, opt
    // for a member whose null stands for the default named above.
    template <class V> friend void hookMembers(V& v, const AudioEditHooks& h)
    {
        v.req("noteAudioFXOnAll", h.noteAudioFXOnAll);
        v.req("noteNormalizeAll", h.noteNormalizeAll);
        v.req("panelAutoOpen", h.panelAutoOpen);
        v.req("openAudioFXPanel", h.openAudioFXPanel);
        v.req("measure", h.measure);
        v.opt("measurePool", h.measurePool);
    }
};

// The model's audio hooks; an empty set when it was made without any.
const AudioEditHooks& audioEditHooks(const EditorDocument& model);

} // namespace tx
