// SRT subtitle text, both directions: caption clips to cues and cues to caption lines. Line ends
// written are single line feeds. Times are read with a strict decimal grammar: digits with an
// optional sign and fraction, nothing else ("inf", "nan" and hexadecimal are refused, so a cue
// can never be infinitely long). Pure functions, any thread.
#pragma once

#include "model/clip.h"
#include "tools/captions/caption_lines.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace tx::Captions {

QString srtTime(double seconds);
QString srt(const QList<Clip>& clips);
// Seconds; none unless the text is two or three plain decimal fields whose sum is finite.
std::optional<double> parseSRTTime(const QString& s);
// The last moment a cue may reach: what the two-digit hour field of the format can write.
inline constexpr double srtTimeLimit = 100 * 3600.0;
// Whether a cue from `start` to `end` (seconds) can be placed: from 0 to srtTimeLimit, not empty.
bool inRange(double start, double end);
// The cues in start order. Cues whose times read but fall outside inRange() are left out and
// counted in outOfRange.
QList<Line> parseSRT(const QString& text, int* outOfRange = nullptr);

// Files larger than this are not read as subtitles; the reason given for one that is.
inline constexpr qint64 srtReadLimit = 20 * 1024 * 1024;
inline const QString srtTooLarge = QStringLiteral("it is larger than %1 MB, more than a subtitle file holds")
                                       .arg(srtReadLimit / (1024 * 1024));
// The file's text: UTF-16 (either byte order) after its byte-order mark, else UTF-8 (a mark is
// dropped), or ISO Latin 1 when it is not valid UTF-8.
QString decodeSRT(const QByteArray& data);

} // namespace tx::Captions
