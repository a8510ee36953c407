// The drag strings with which the browser drags media, effect presets and transition presets onto
// the timeline: a kind ("media", "fx", "tr"), one colon, and the identifier. Parsing only; the
// readers decide what a kind means. Pure, any thread.
#pragma once

#include <QString>
#include <QUuid>
#include <optional>
#include <utility>

namespace tx::Payload {

inline const QString media = QStringLiteral("media");
inline const QString fx = QStringLiteral("fx");
inline const QString tr = QStringLiteral("tr");

// (kind, value) split at the first colon; nothing when either side is empty or there is no colon.
// A value keeps any further colons ("fx:a:b" gives ("fx", "a:b")).
std::optional<std::pair<QString, QString>> parse(const QString& s);

// The drag string for a kind and an identifier; a media identifier is written upper-case.
QString make(const QString& kind, const QString& value);
QString make(const QUuid& mediaId);

// A media identifier: exactly 8-4-4-4-12 hexadecimal digits, in any case, without braces or blanks.
std::optional<QUuid> parseUuid(const QString& text);

} // namespace tx::Payload
