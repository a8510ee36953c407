// An effect or look preset: an identifier, the name and category shown to the user, and the effect
// layers it puts on a clip, first layer first. Each layer names a video effect engine and gives
// values for some of its parameters; the others take the engine's defaults when the preset is
// applied. Presets are equal (and hash alike) when their identifiers are equal, whatever they hold.
#pragma once

#include "editor/effect_preset_ref.h"
#include "model/effect_instance.h"
#include "model/param_descriptor.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <string>
#include <vector>

namespace tx {

struct PresetLayer {
    std::string engine; // engine identifier
    ParamValues params; // parameter key -> value, exactly as given (never clamped)

    friend bool operator==(const PresetLayer&, const PresetLayer&) = default;
};

struct Preset {
    QString id;
    QString name;
    QString category;
    std::vector<PresetLayer> layers;

    // One effect per layer whose engine the catalogue holds, in layer order; a layer naming an
    // unknown engine is skipped. Each effect has a new identifier, this preset's id as presetID,
    // is on, has mix 1 without keys, and holds every parameter its engine declares: the layer's
    // value where the layer gives one (unclamped), else the default. Undeclared keys are dropped.
    QList<EffectInstance> instances() const;
    // The preset as the editor model applies it (its layers already made into effects).
    EffectPresetRef ref() const;

    friend bool operator==(const Preset& a, const Preset& b) { return a.id == b.id; }
};

inline size_t qHash(const Preset& p, size_t seed = 0)
{
    return qHash(p.id, seed);
}

// The identifier a preset gets from its category and name, before any clash suffix: category, a
// full stop and the name, lower-cased (full Unicode lower-casing), every ordinary blank turned into
// a hyphen. Nothing else changes: "Color Looks" + "Teal & Orange" gives "color-looks.teal-&-orange".
QString presetIdentifier(const QString& category, const QString& name);

} // namespace tx

template <> struct std::hash<tx::Preset> {
    size_t operator()(const tx::Preset& p) const noexcept { return qHash(p.id); }
};
