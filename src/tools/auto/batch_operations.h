// Operations that change every matching clip of the current timeline in one project change: a
// look on every picture clip, every transition's length, a title at either end, fades at both
// ends, an audio effect on every clip with sound, a Quick transform key on every picture clip.
// Parked sequences are not touched, nor are locked tracks: each change goes through the model's
// scoped edit, refused with EditorModel::lockedRefusal on the status line when every track it is
// about is locked. Main thread, like every operation of the editor model.
#pragma once

#include "editor/edit_result.h"
#include "editor/quick_transform.h"
#include "model/audio_fx.h"

#include <QMap>
#include <QString>
#include <functional>

namespace tx {

class ActionRecorder;
class EditorModel;

// The effect preset of that identifier on every media clip of every unlocked video track; an
// unknown identifier changes nothing and says nothing.
EditResult applyEffectToAll(EditorModel& model, const QString& presetID);
// Every incoming transition becomes min(half its clip, seconds) long. No status.
EditResult setAllTransitionLengths(EditorModel& model, double seconds);
// A title from the template of that name (the first template when none matches) with the text,
// at 0 or ending with the timeline; the playhead stays where it was. Two project changes.
void addTitleAt(EditorModel& model, const QString& templateName, const QString& text, bool atEnd);
// Fades in the clips that open the timeline and fades out those that close it; notes the step with
// `recorder` (null: not noted).
EditResult fadeEnds(EditorModel& model, double seconds, ActionRecorder* recorder = nullptr);
// The inspector's Quick key on every clip of every unlocked video track, each as its own clip
// (a fade a third of its length, at most 1 s); the replay of a recorded Quick key.
EditResult quickOnAll(EditorModel& model, QuickTransform::Key key);
// Appends an effect from `make` (called once per clip) to every unmuted media clip with sound on
// an unlocked track; `name` is only for the status text.
EditResult addAudioFXToAll(EditorModel& model, const QString& name, const std::function<AudioFX()>& make);
// The same for a built-in kind: its parameters at `params` where given, else their defaults.
EditResult addAudioFXToAll(EditorModel& model, AudioFXKind kind, const QMap<QString, double>& params);

} // namespace tx
