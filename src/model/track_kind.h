// The two kinds of timeline track, coded in documents as their raw strings.
#pragma once

#include <QString>
#include <optional>

namespace tx {

enum class TrackKind { video, audio };

inline QString rawValue(TrackKind kind)
{
    return kind == TrackKind::video ? QStringLiteral("video") : QStringLiteral("audio");
}

// Exact, case-sensitive.
inline std::optional<TrackKind> trackKindFromRaw(const QString& raw)
{
    if (raw == u"video")
        return TrackKind::video;
    if (raw == u"audio")
        return TrackKind::audio;
    return std::nullopt;
}

} // namespace tx
