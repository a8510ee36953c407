// What the converter is allowed to read, asked before the ffmpeg program is handed a file: the
// container the FFmpeg libraries find in the file's first bytes, read through the "file" protocol
// alone, must be one the in-process reader accepts. A playlist or list of other files (HLS, DASH,
// concat, an image sequence) is refused whatever its name says, so a text file named "trip.mp4"
// cannot bring in the movies it names. Any thread; reads at most the probe's first megabyte.
#pragma once

#include <QString>

namespace tx::ContainerCheck {

enum class Verdict {
    allowed, // a container the in-process reader accepts
    refused, // a playlist or list of other files
    unknown, // not a regular file, unreadable, or no container fits: left to the converter's error
};

struct Result {
    Verdict verdict = Verdict::unknown;
    QString demuxer; // the FFmpeg demuxer's name when one fits
};

Result check(const QString& path);

// The problem line of the import alert for a refused file (after "name: ").
QString refusedReason();

} // namespace tx::ContainerCheck
