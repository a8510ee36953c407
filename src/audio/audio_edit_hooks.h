// What the audio editing operations reach in higher libraries (the action recorder, the floating
// effect panels, the catalogue effects) and the seams of the loudness normalisation. The editor
// model holds them among its hooks (EditorHooks::audio); the composition root sets them at start;
// unset members do nothing. Main thread only.
#pragma once

#include "audio/loudness.h"

#include <QMap>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace tx {

class EditorDocument;
class HVFX;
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
    // The catalogue effects the effect menus list and the panels, the mixer and the recorder look
    // up: the program's catalogue, made by the root (src/audio/kernels), and its live kernels.
    std::shared_ptr<HVFX> effects;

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
        v.req("effects", h.effects);
    }
};

// The model's audio hooks; an empty set when it was made without any.
const AudioEditHooks& audioEditHooks(const EditorDocument& model);
// The model's catalogue effects; an empty catalogue when its hooks hold none.
const HVFX& audioEffects(const EditorDocument& model);

} // namespace tx
