// What the player needs of an item's picture: frames composed on request, asynchronously, by the
// item's video composition and its custom compositor. Implemented over the media layer by
// PlayerItem; tests give their own.
#pragma once

#include "platform/media/media_error.h"
#include "platform/media/pixel_buffer.h"

#include <functional>
#include <optional>

namespace tx {

class PlayerVideoSource {
public:
    struct Result {
        PixelBufferRef buffer; // the composed frame, or null
        std::optional<MediaError> error; // set when the compositor failed the request
        bool cancelled = false;
    };
    using Completion = std::function<void(Result)>;

    virtual ~PlayerVideoSource() = default;

    // Seconds per frame of the video composition.
    virtual double frameDuration() const = 0;
    // How many requests may be in flight at once (2 to 4, as the compositor allows).
    virtual int maxInFlight() const = 0;
    // Asks for the frame at `time` (item seconds). `done` runs exactly once, on any thread.
    virtual void request(double time, Completion done) = 0;
    // Finishes every pending request as cancelled (their completions still run).
    virtual void cancelAll() = 0;
    // An item time at or before `time` whose frame the sources reach without decoding any frame
    // before it (the latest key frame of the media drawn there), where known: a playback that has
    // fallen behind jumps there rather than waiting for the frames in between.
    // Cheap and never waits (main thread); nothing when unknown, as by default.
    virtual std::optional<double> syncTimeAtOrBefore(double time) const
    {
        (void)time;
        return std::nullopt;
    }
};

} // namespace tx
