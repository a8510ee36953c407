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
std::optional<double> parseSRTTime(const QString& s);
QList<Line> parseSRT(const QString& text);

// Files larger than this are not read as subtitles.
inline constexpr qint64 srtReadLimit = 20 * 1024 * 1024;
// The file's text as UTF-8, or as ISO Latin 1 when it is not valid UTF-8.
QString decodeSRT(const QByteArray& data);

} // namespace tx::Captions
