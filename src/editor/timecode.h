// Timecode text for times shown to and typed by the user. All editor times are Double seconds of
// timeline time; these two functions are the only place where they become "hh:mm:ss:ff" and back.
#pragma once

#include <QString>
#include <optional>

namespace tx {

class Timecode {
public:
    // "hh:mm:ss:ff" at the given frame rate. Negative and non-finite times print as 0; hours are
    // not wrapped at 24 and grow past two digits. A rate below 1 counts as 1 frame per second.
    static QString string(double seconds, int fps);

    // Reads what a user types: a bare number of seconds ("90", "1.5"), m:s, m:s:f or h:m:s:f with
    // ":" or ";" as separators. Frames are divided by the rate (by 1 when the rate is below 2).
    // Absent when the text is not a time; infinities and NaN are never times.
    static std::optional<double> parse(const QString& text, int fps);
};

} // namespace tx
