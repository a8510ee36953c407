// What the interface shows of each audio effect kind and how its parameters are described: name,
// symbol, description, parameter table, named presets, and the equaliser's band table. Immutable
// tables, readable from any thread.
#pragma once

#include "model/audio_fx_kind.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace tx {

// One parameter of an effect, as the inspector and the effect panel show it.
struct AudioFXKindSpec {
    QString key; // key in AudioFX::params
    QString label;
    double min = 0;
    double max = 1;
    double def = 0;
    QString unit;
    std::optional<QStringList> choices; // names of the values 0, 1, 2 …
    bool toggle = false;
    bool log = false;

    friend bool operator==(const AudioFXKindSpec&, const AudioFXKindSpec&) = default;
};

struct EQBand {
    QString label;
    double frequency; // Hz
    QString type; // "ls" low shelf, "pk" peak, "hs" high shelf
};

using AudioFXPreset = std::pair<QString, QMap<QString, double>>;

QString name(AudioFXKind kind);
QString icon(AudioFXKind kind);
QString blurb(AudioFXKind kind);
// The parameter table in order; the equaliser's is built from eqBands() on every call.
QList<AudioFXKindSpec> effectDefs(AudioFXKind kind);
// Named presets in order; each lists only the keys it changes.
const QList<AudioFXPreset>& presets(AudioFXKind kind);
const QList<EQBand>& eqBands();

// The kind's first parameter with that key, without allocating (render thread); null when the
// kind has no such key. The tables live as long as the program.
const AudioFXKindSpec* paramSpec(AudioFXKind kind, const QString& key);
// The default of paramSpec(kind, key); none when the kind has no such key.
std::optional<double> defaultValue(AudioFXKind kind, const QString& key);

} // namespace tx
