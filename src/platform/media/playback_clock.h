// The player's timebase: item time as a function of a running source. While the sound output
// plays, time follows the sound the output has played (so picture follows sound); otherwise it
// follows a monotonic Clock (ManualClock in tests). Main thread only.
#pragma once

namespace tx {

class AudioOutput;
class Clock;

class PlaybackClock {
public:
    explicit PlaybackClock(const Clock& clock);

    // Runs from item time `itemTime` at `rate` item seconds per second. When `output` is given it
    // must have just been started: time then follows its played position.
    void start(double itemTime, double rate, const AudioOutput* output = nullptr);
    // Holds the current time.
    void stop();
    // Moves the time; a running clock keeps running from there.
    void set(double itemTime);

    double time() const;
    bool running() const { return running_; }
    double rate() const { return rate_; }
    bool followsDevice() const;

private:
    double source() const;

    const Clock& clock_;
    const AudioOutput* output_ = nullptr;
    bool running_ = false;
    double rate_ = 0.0;
    double anchorTime_ = 0.0; // item seconds at anchorSource_
    double anchorSource_ = 0.0; // source seconds (output position or clock)
};

} // namespace tx
