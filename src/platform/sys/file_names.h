// The one maker of file names from text the program does not control (a song title read from an
// index, a cover title typed by the user, a media file's name, a project name). Any thread.
#pragma once

#include <QString>

namespace tx::FileNames {

// The longest name made, in bytes of UTF-8: under the 255 of Linux file systems, with room for
// what callers append (" [key].mp3", " 2", ".partial").
inline constexpr int defaultLimit = 200;

// `text` made fit to be one file name: path separators ("/" and "\") become "-", NUL and other
// control characters (line breaks, tabs, DEL, the C1 set, line and paragraph separators) become
// blanks, then blanks and dots are trimmed from the start and blanks from the end (no hidden
// files, no "." or ".."), and the result is cut to at most `limitBytes` bytes of UTF-8 on a
// character boundary. An empty result gives `fallback` (itself made safe). A name that needs none
// of this comes back unchanged.
QString safe(const QString& text, const QString& fallback, int limitBytes = defaultLimit);

} // namespace tx::FileNames
