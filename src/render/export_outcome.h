// What an export and the deliveries it runs both speak of: progress, the program's own export
// errors and how one session write ended. It lies below both, so a delivery never reaches up into
// the exporter for them.
#pragma once

#include "platform/media/media_error.h"

#include <QString>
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

} // namespace tx::Exporter
