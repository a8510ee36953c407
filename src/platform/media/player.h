// The real-time player of the preview. Plays one PlayerItem: keeps the item time on a playback
// clock that follows the sound device (or the wall clock without one), has the item's compositor
// compose frames 2 to 4 at a time, keeps as many composed frames ready ahead as PlayerReadAhead's
// byte budget holds (8 of 1080p, 5 of 4K) and hands each composed frame with its time to every frame sink
// (the viewer and the client viewer), and feeds the item's audio lanes through the audio render
// thread into the sound output.
//
// Used on the main thread only. Every callback (seek completion, time observer, frame sink,
// status handler) runs on the main thread through the Scheduler, never inside the call that
// caused it. Play starts the clock once the frame at the current time is shown and the next four
// are composed and the sound is decoded (those two waits bounded by `primeTimeout`), so playback
// begins with frames in hand. Frames not composed by their time are then dropped rather than
// holding the clock. A frame the compositor fails stops playback with the item's error once it is
// wanted (due, shown or sought); failing while composed ahead, it leaves a playback that stops
// before it playable.
#pragma once

#include "platform/media/media_error.h"
#include "platform/media/player_frame.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tx {

class AudioOutput;
class AudioRingBuffer;
class Clock;
class PlayerItem;
class Scheduler;

class Player {
public:
    enum class TimeControlStatus { paused, waitingToPlay, playing };
    enum class WaitingReason { none, noItemToPlay, composingFrames, bufferingSound };

    using SeekCompletion = std::function<void(bool finished)>;
    using TimeObserver = std::function<void(double time)>;
    using FrameSink = std::function<void(const PlayerFrame& frame)>;
    using Token = std::uint64_t; // 0 is never a valid token
    using OutputFactory = std::function<std::unique_ptr<AudioOutput>(AudioRingBuffer&, const Clock&)>;

    struct Options {
        const Clock* clock = nullptr; // default Clock::system()
        Scheduler* scheduler = nullptr; // default Scheduler::main()
        OutputFactory makeOutput; // default AudioOutput::create (device, else silent)
        double tickInterval = 1.0 / 120.0; // seconds between presentation checks while playing
        double primeTimeout = 0.5; // seconds playback waits for the sound and the next frames, at most
    };

    struct Stats {
        std::uint64_t framesComposed = 0;
        std::uint64_t framesPresented = 0;
        std::uint64_t framesDropped = 0; // frames playback skipped because they were late
        std::uint64_t audioStarvedBuffers = 0; // lane buffers whose source was late (silence)
        std::uint64_t audioUnderrunFrames = 0; // frames the output wanted and the ring lacked
    };

    Player();
    explicit Player(Options options);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Rate 1; a rate of 0 or less pauses. Sound plays at rate 1 only.
    void play();
    void pause();
    void setRate(double rate);
    double rate() const;

    // Item seconds, within [0, duration].
    double currentTime() const;
    // Moves to `time` (clamped to the item). The frame shown may lie up to `toleranceBefore`
    // before and `toleranceAfter` after it (0 and 0: the frame at `time`; infinity: any frame
    // already composed). `completion(true)` runs once that frame has been composed and shown;
    // a seek superseded by a later one, by a new item or by an item error completes with false.
    void seek(double time, double toleranceBefore = 0.0, double toleranceAfter = 0.0,
        SeekCompletion completion = {});

    // Plays `item` from the current time (clamped to its duration), keeping the rate.
    void replaceCurrentItem(std::shared_ptr<PlayerItem> item);
    std::shared_ptr<PlayerItem> currentItem() const;
    // Composes the current frame again (after the project changed while paused).
    void redrawCurrentFrame();

    // `fn(time)` every `interval` seconds of item time while playing, and once whenever playback
    // starts, stops or lands a seek.
    Token addPeriodicTimeObserver(double interval, TimeObserver fn);
    void removeTimeObserver(Token token);

    // A new sink receives the frame on show (if any), then every frame presented.
    Token addFrameSink(FrameSink sink);
    void removeFrameSink(Token token);
    std::optional<PlayerFrame> currentFrame() const;

    TimeControlStatus timeControlStatus() const;
    WaitingReason reasonForWaiting() const;
    static const char* text(WaitingReason reason);
    // The current item's error (compositor failure, unreadable media), if any.
    std::optional<MediaError> error() const;
    // Called after the status, the waiting reason, the item or its error changed.
    void setStatusHandler(std::function<void()> handler);

    // True while sound reaches a device; false when playing silently on the wall clock.
    bool hasAudioDevice() const;
    Stats stats() const;

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

} // namespace tx
