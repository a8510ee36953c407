// Operations that change every matching clip of the current timeline in one project change: a
// look on every picture clip, every transition's length, a title at either end, fades at both
// ends, an audio effect on every clip with sound, a Quick transform key on every picture clip.
// Parked sequences are not touched, nor are locked tracks: each change goes through the model's
// scoped edit, refused with EditorModel::lockedRefusal on the status line when every track it is
// about is locked. Main thread, like every operation of the editor model.
// A step's number may come from a recorded action or a file, not from a control: each operation
// holds it to the reach of the interactive control first (the ranges below, an effect's own
// parameter table), and its status shows the value it used.
#pragma once

#include "editor/edit_result.h"
#include "editor/quick_transform.h"
#include "model/audio_fx.h"
#include "model/param_descriptor.h"

#include <QMap>
#include <QString>
#include <cstdint>
#include <functional>

namespace tx {

class ActionRecorder;
class EditorModel;

// The reach of the batch and replayed steps' numbers. ParamDescriptor::clamped holds a value to
// one: not a number gives the default (what the interactive command uses), infinities and huge
// numbers land on a bound.
namespace BatchRange {
// Fade ends, seconds: the inspector's fades, up to 10 s; 1 s from the AUTO menu.
const ParamDescriptor& fadeSeconds();
// Every transition's length, seconds: the transition section's slider, 0.1 to 4 s.
const ParamDescriptor& transitionSeconds();
// Silence Cut's threshold, dB: from the menu's Gentle (-45) to its Tight (-35), Normal -40.
const ParamDescriptor& silenceThreshold();
// Beat Sync's "every n-th beat": at least 1, at most 2^20 (more would never cut).
std::int64_t beatEvery(std::int64_t every);
} // namespace BatchRange

// The effect preset of that identifier on every media clip of every unlocked video track; an
// unknown identifier changes nothing and says nothing.
EditResult applyEffectToAll(EditorModel& model, const QString& presetID);
// Every incoming transition becomes min(half its clip, seconds) long, seconds held to
// BatchRange::transitionSeconds(). No status.
EditResult setAllTransitionLengths(EditorModel& model, double seconds);
// A title from the template of that name (the first template when none matches) with the text,
// at 0 or ending with the timeline; the playhead stays where it was. Two project changes.
EditResult addTitleAt(EditorModel& model, const QString& templateName, const QString& text, bool atEnd);
// Fades the whole picture in from black and out to black, and the whole sound in and out: every
// clip of a video track that shows in the picture's first or last `seconds` (from the first
// picture to the last, hidden tracks left out) and every clip of an audio track that plays in the
// sound's, unless a clip of its own track comes right before it (for the fade in) or right after it
// (for the fade out); a faded clip's linked partners that begin or end with it take the same fade.
// Each fade is at most half its clip and `seconds` held to BatchRange::fadeSeconds() (a fade under
// 0.01 s is none, as in the inspector); notes the step with the value used with `recorder` (null:
// not noted). The status names the fades stored: one length, or the shortest and the longest
// ("0.75–1.0 s").
EditResult fadeEnds(EditorModel& model, double seconds, ActionRecorder* recorder = nullptr);
// The inspector's Quick key on every clip of every unlocked video track, each as its own clip
// (a fade a third of its length, at most 1 s); the replay of a recorded Quick key.
EditResult quickOnAll(EditorModel& model, QuickTransform::Key key);
// Appends an effect from `make` (called once per clip) to every unmuted media clip with sound on
// an unlocked track, each of its parameters held to the effect's own table (clampedValue);
// `name` is only for the status text.
EditResult addAudioFXToAll(EditorModel& model, const QString& name, const std::function<AudioFX()>& make);
// The same for a built-in kind: its parameters at `params` where given, else their defaults.
EditResult addAudioFXToAll(EditorModel& model, AudioFXKind kind, const QMap<QString, double>& params);

} // namespace tx
