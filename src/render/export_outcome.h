// What an export and the deliveries it runs both speak of: progress, the program's own export
// errors, how one session write ended, and the stretch of the timeline an export writes and its
// frames. It lies below both, so a delivery never reaches up into the exporter for them.
#pragma once

#include "platform/media/media_error.h"
#include "platform/media/media_time.h"
#include "platform/sys/frame_rule.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>

namespace tx::Exporter {

// Finished fraction 0…1, called from the export's threads.
using Progress = std::function<void(double)>;

// The program's own export errors.
inline const QString kErrorDomain = QStringLiteral("Tavrix");
enum ErrorCode {
    unavailable = 2, // no export session for the format here
    unfinished = 3, // the session ended neither completed nor with an error
    destinationIsFolder = 4, // a folder lies where the movie should go
    noSound = 10,
    noM4A = 11,
    stemUnfinished = 12,
    frameUnwritable = 13,
    cancelledCode = -11819, // a cancel found between steps
};

inline MediaError error(int code, const QString& message)
{
    return MediaError {kErrorDomain, code, message};
}

// The cancellation error of the deliveries and of a cancel during a build.
inline MediaError cancelledError()
{
    return MediaError {MediaError::kDomain, cancelledCode, QStringLiteral("Cancelled")};
}

// How one session write ended.
struct Written {
    std::optional<MediaError> error; // the session's error, or a failure to place the file
    bool completed = false; // written and renamed over the destination
};

// The stretch of the timeline an export writes, a movie's and a PNG sequence's alike: from 0 to the
// timeline's length as a build gives it (BuiltComposition::duration, seconds), in the
// composition's ticks of 1/600 s.
inline TimeRange timelineRange(double length)
{
    return TimeRange {MediaTime::zero(), MediaTime::fromSeconds(length, 600)};
}

// The frames an export of that stretch holds at `fps` frames a second: every frame that starts
// before its end, by the one frame rule (FrameRule::startingAtOrAfter), at least one. The movie
// writer counts a movie's frames the same way (ExportSession), so a PNG sequence has as many
// pictures as the movie of the same timeline has frames, also where the timeline ends between two
// frames.
inline std::int64_t frameCount(double length, std::int64_t fps)
{
    const double end = timelineRange(length).end().seconds();
    return std::max<std::int64_t>(
        1, FrameRule::startingAtOrAfter(end, 1.0 / double(std::max<std::int64_t>(fps, 1))));
}

} // namespace tx::Exporter
