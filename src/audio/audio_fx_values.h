// Making audio effects and reading them the same way for built-in and catalogue kinds: parameter
// values with their defaults, and what the inspector, the effect panels and the mixer show. A
// catalogue effect is read through the catalogue it is given (the program's is the one of the
// HVFX the root made; an effect whose code it lacks reads as missing). Pure functions of the value
// and the immutable tables, for the editing side (processors read their parameters in
// setParameters, on the building thread).
#pragma once

#include "audio/audio_fx_kind_info.h"
#include "model/audio_fx.h"
#include "model/param_descriptor.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <vector>

namespace tx {

class AudioCatalog;
struct FXSpec;

// A new effect of a built-in kind (or an empty `harmonvale` one): fresh id, enabled, every
// parameter key at the preset's value or its default. Preset keys the kind lacks are dropped.
AudioFX makeAudioFX(AudioFXKind kind, const QMap<QString, double>& preset = {});
// A new catalogue effect with the effectDef's code and harmonvaleParams(effectDef, preset).
AudioFX makeHarmonvaleFX(const FXSpec& effectDef, const ParamValues& preset = {});
// For every parameter of the effectDef: the value under its key when given, else its default.
// Keys that name no parameter are dropped.
QMap<QString, double> harmonvaleParams(const FXSpec& effectDef, const ParamValues& values = {});
// The catalogue entry of a `harmonvale` effect; none for other kinds and codes `catalog` lacks.
const FXSpec* harmonvaleSpec(const AudioFX& fx, const AudioCatalog& catalog);

// The stored value, else the kind's (or the catalogue entry's) default, else 0.
double v(const AudioFX& fx, const QString& key, const AudioCatalog& catalog);
// What a processor takes: v() through ParamDescriptor::clamped() with the parameter's range and
// default, the way HVProcessor::setParameters hands a catalogue kernel its values, so a project
// holding a value that is not a number, an infinity or a huge number still makes finite sound. A
// key without a descriptor gives v() when finite, else 0.
double clampedValue(const AudioFX& fx, const QString& key, const AudioCatalog& catalog);
// The same for an effect of a built-in kind, whose processor reads its values so (a catalogue
// effect's processor reads its own entry: HVProcessor).
double clampedValue(const AudioFX& fx, const QString& key);

QString displayName(const AudioFX& fx, const AudioCatalog& catalog);
QString displayIcon(const AudioFX& fx, const AudioCatalog& catalog);
QString displayBlurb(const AudioFX& fx, const AudioCatalog& catalog);
std::vector<ParamDescriptor> effectDefs(const AudioFX& fx, const AudioCatalog& catalog);
QList<AudioFXPreset> presetList(const AudioFX& fx, const AudioCatalog& catalog);
QMap<QString, double> defaults(const AudioFX& fx, const AudioCatalog& catalog);

} // namespace tx
