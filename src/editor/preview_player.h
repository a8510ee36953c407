// The preview player as the editor model uses it. The FFmpeg player is adapted to this in app/;
// tests use a fake. All calls are made on the main thread.
#pragma once

#include "editor/preview_frame.h"
#include "editor/preview_item.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tx {

class PreviewPlayer {
public:
    enum class TimeControl { paused, waitingToPlay, playing };
    // finished is false when the seek was interrupted (by a later seek or an item swap).
    using SeekCompletion = std::function<void(bool finished)>;
    using TimeObserver = std::function<void(double seconds)>;
    using FrameSink = std::function<void(const PreviewFrame& frame)>;
    using ObserverToken = std::uint64_t;

    virtual ~PreviewPlayer() = default;

    virtual void play() = 0;
    virtual void pause() = 0;
    // Seconds of item time; NaN when the player cannot tell.
    virtual double currentTime() const = 0;
    virtual TimeControl timeControlState() const = 0;
    // Why the player waits; empty when it gives no reason.
    virtual QString waitingReason() const = 0;

    // Seeks with the given tolerances in seconds (infinity = any picture). The completion, when
    // given, is called exactly once per seek, from any thread, also when the seek is interrupted.
    virtual void seek(double seconds, double toleranceBefore, double toleranceAfter, SeekCompletion done) = 0;

    virtual bool hasItem() const = 0;
    virtual void replaceItem(std::shared_ptr<PreviewItem> item) = 0;
    // The error of the current item, absent when it has none (or there is no item).
    virtual std::optional<QString> itemError() const = 0;
    // Draws the frame under the playhead again from the renderer's current copy of the project.
    virtual void redrawCurrentFrame() = 0;
    // At the end of the item the player pauses instead of advancing or stopping.
    virtual void setPausesAtEnd() = 0;

    // The observer is called on the main thread every interval seconds of player time.
    virtual ObserverToken addPeriodicTimeObserver(double interval, TimeObserver observer) = 0;
    virtual void removeTimeObserver(ObserverToken token) = 0;

    // The pictures for the viewers: a new sink receives the frame on show (if any), then every
    // frame presented, on the main thread. A player that shows no pictures returns 0 (never a
    // valid token) and keeps no sink.
    virtual ObserverToken addFrameSink(FrameSink /*sink*/) { return 0; }
    virtual void removeFrameSink(ObserverToken /*token*/) { }
};

} // namespace tx
