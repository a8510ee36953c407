/*
 * Converts effect kinds to text codes and back through one table indexed by the enum's numeric
 * value, so table and enum must keep the same order.
 */
#include "model/audio_fx_kind.h"

#include <array>

namespace tx {

namespace {
constexpr std::array<const char*, 12> raws {"eq", "compressor", "limiter", "gate", "deesser", "denoise",
    "hum", "reverb", "delay", "chorus", "pitch", "harmonvale"};
}

QString rawValue(AudioFXKind kind)
{
    return QString::fromLatin1(raws[static_cast<std::size_t>(kind)]);
}

std::optional<AudioFXKind> audioFXKindFromRaw(const QString& raw)
{
    for (std::size_t i = 0; i < raws.size(); ++i)
        if (raw == QLatin1String(raws[i]))
            return static_cast<AudioFXKind>(i);
    return std::nullopt;
}

const QList<AudioFXKind>& allAudioFXKinds()
{
    static const QList<AudioFXKind> all = [] {
        QList<AudioFXKind> list;
        // Stops one short of the table's end, so harmonvale is not listed although both
        // conversions handle it.
        for (std::size_t i = 0; i + 1 < raws.size(); ++i)
            list.append(static_cast<AudioFXKind>(i));
        return list;
    }();
    return all;
}

} // namespace tx
