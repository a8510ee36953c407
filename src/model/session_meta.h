// The small record written next to the session autosave ("session-info.json"): which document
// the autosaved state belongs to, whether it differed from that file, and when it was written.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace tx {

struct SessionMeta {
    std::optional<QString> fileURL; // the document's file path (a path, despite the key)
    bool dirty = true;
    double savedAt = 0; // seconds since 2001-01-01 00:00:00 UTC
    std::int64_t seq = 0;

    // Compact JSON; none when a number is not finite.
    static std::optional<QByteArray> encode(const SessionMeta& meta);
    static std::optional<SessionMeta> decode(const QByteArray& data);

    friend bool operator==(const SessionMeta&, const SessionMeta&) = default;
};

} // namespace tx
