// Timecode text for times shown to and typed by the user. All editor times are Double seconds of
// timeline time; these two functions are the only place where they become "hh:mm:ss:ff" and back.
#pragma once

#include <QString>
#include <optional>

namespace tx {

class Timecode {
public:
    // "hh:mm:ss:ff" of the frame the viewer shows at that time (FrameGrid::shownFrame), at the
    // given frame rate: a time typed as h:m:s:f reads back as typed, and n frame steps from 0 read
    // n. Negative and non-finite times print as 0; hours are not wrapped at 24 and grow past two
    // digits. A rate below 2 counts as 1 frame per second, one above 1000 as 1000 (the preview's).
    static QString string(double seconds, int fps);

    // Reads what a user types: a bare number of seconds ("90", "1.5"), m:s, m:s:f or h:m:s:f with
    // ":" or ";" as separators. Frames are divided by the rate string() counts in (by 1 below 2 a
    // second, by 1000 above 1000).
    // Absent when the text is not a time; infinities and NaN are never times.
    static std::optional<double> parse(const QString& text, int fps);
};

} // namespace tx
