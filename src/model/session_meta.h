// The small record written next to the session autosave ("session-info.json"): which document
// the autosaved state belongs to, whether it differed from that file, and when it was written.
// The two files are written one after the other, so the record also names the value bytes it was
// written with: a process killed between the two writes leaves a pair that load() can tell apart.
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
    // SHA-256 of the value file's bytes, lower-case hex; absent in records of older builds.
    std::optional<QString> valueSHA256;

    static QString digest(const QByteArray& valueBytes);
    // False when the record names other value bytes than these, or than those of this digest.
    bool describes(const QByteArray& valueBytes) const;
    bool describesDigest(const QString& valueDigest) const;

    // Compact JSON; none when a number is not finite.
    static std::optional<QByteArray> encode(const SessionMeta& meta);
    static std::optional<SessionMeta> decode(const QByteArray& data);

    friend bool operator==(const SessionMeta&, const SessionMeta&) = default;
};

} // namespace tx
