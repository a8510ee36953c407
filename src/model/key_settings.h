// The keyer that makes part of a clip's picture transparent: a chroma key on a hue, or a luma key
// on brightness.
#pragma once

#include <QString>
#include <optional>

namespace tx {

struct KeySettings {
    enum class Mode { chroma, luma };

    bool enabled = false;
    Mode mode = Mode::chroma;
    double hue = 120; // degrees, 0..360 (120 is green)
    double tolerance = 0.18; // fraction of 180 degrees removed entirely
    double softness = 0.08; // further fraction over which removal fades out
    double spill = 0.6; // 0..1
    double lumaLow = 0.1; // 0..1, at or below: transparent
    double lumaHigh = 0.3; // 0..1, at or above: opaque

    friend bool operator==(const KeySettings&, const KeySettings&) = default;
};

inline QString rawValue(KeySettings::Mode mode)
{
    return mode == KeySettings::Mode::chroma ? QStringLiteral("chroma") : QStringLiteral("luma");
}

inline std::optional<KeySettings::Mode> keyModeFromRaw(const QString& raw)
{
    if (raw == u"chroma")
        return KeySettings::Mode::chroma;
    if (raw == u"luma")
        return KeySettings::Mode::luma;
    return std::nullopt;
}

} // namespace tx
