// What the interface shows of each audio effect kind and how its parameters are described: name,
// symbol, description, parameter table, named presets, and the equaliser's band table. Immutable
// tables, readable from any thread.
#pragma once

#include "model/audio_fx_kind.h"
#include "model/param_descriptor.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace tx {

struct EQBand {
    QString label;
    double frequency; // Hz
    QString type; // "ls" low shelf, "pk" peak, "hs" high shelf
};

using AudioFXPreset = std::pair<QString, QMap<QString, double>>;

QString name(AudioFXKind kind);
QString icon(AudioFXKind kind);
QString blurb(AudioFXKind kind);
// The parameter table in order (the equaliser's built from eqBands()); the one place each
// parameter's range and default live. Empty for `harmonvale`.
const std::vector<ParamDescriptor>& effectDefs(AudioFXKind kind);
// Named presets in order; each lists only the keys it changes.
const QList<AudioFXPreset>& presets(AudioFXKind kind);
const QList<EQBand>& eqBands();

} // namespace tx
