// The kind of an audio effect in a clip's or track's effect chain, coded as its raw string.
// `harmonvale` runs a catalogue effect named by `AudioFX::harmonvale`; the others are built in.
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace tx {

enum class AudioFXKind {
    eq,
    compressor,
    limiter,
    gate,
    deesser,
    denoise,
    hum,
    reverb,
    delay,
    chorus,
    pitch,
    harmonvale,
};

QString rawValue(AudioFXKind kind);
// Exact, case-sensitive.
std::optional<AudioFXKind> audioFXKindFromRaw(const QString& raw);
// The eleven built-in kinds in menu order (without `harmonvale`).
const QList<AudioFXKind>& allAudioFXKinds();

} // namespace tx
