// The editor model's operations on one owner's audio effect chain. An owner is a clip or a track
// named by its id; a clip with the id wins. Every change is one assignment of the project through
// EditorDocument::update or updateTrack (one undo step, heard at once through the live project); an
// operation that would change nothing assigns nothing. Main thread only.
#pragma once

#include "audio/fx_effect_def.h"
#include "model/audio_fx.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>
#include <utility>

namespace tx {

class EditorDocument;

// Appends a new built-in effect with the preset's values, notes it and may open its panel.
void addAudioFX(
    EditorDocument& model, AudioFXKind kind, const QMap<QString, double>& preset, const QUuid& owner);
// Appends a new catalogue effect at the preset's values (its defaults without one).
void addHarmonvaleFX(EditorDocument& model, const FXSpec& effectDef, const std::optional<FXPreset>& preset,
    const QUuid& owner);
// Edits the first effect with the id; an unknown effect or owner makes no undo step.
void changeAudioFX(
    EditorDocument& model, const QUuid& owner, const QUuid& fx, const std::function<void(AudioFX&)>& edit);
// Removes every effect with the id, keeping the order of the others.
void removeAudioFX(EditorDocument& model, const QUuid& owner, const QUuid& fx);
// Exchanges the effect with the one `by` places away, when that place exists.
void moveAudioFX(EditorDocument& model, const QUuid& owner, const QUuid& fx, int by);
std::optional<AudioFX> audioFX(const EditorDocument& model, const QUuid& owner, const QUuid& fx);
// The kind of the effect with that id anywhere in the project (track chains before their clips').
std::optional<AudioFXKind> audioFXKindFor(const EditorDocument& model, const QUuid& fx);
// The clip's name, else the track's, else "".
QString ownerName(const EditorDocument& model, const QUuid& owner);

} // namespace tx
