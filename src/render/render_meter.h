// Watches how fast the preview's compositors finish frames while playback runs. The rate is the
// frames of the measurement (its last 30 at most) over the time they took, counted from the frame
// before them or, while fewer have come, from the start of the measurement: a stretch without
// frames (a decoder that cannot keep up) lowers the rate instead of restarting the measurement.
// It is judged from the 15th frame, or once a second has passed with fewer: a rate below 20 frames
// a second warns the user at most every 20 s (status line, the editor's hot mark, one "slow" log
// line); a rate above 26 clears the mark. Each start or stop of playback begins a new measurement;
// frames drawn while nothing plays (seeks, scrubbing, redraws) are not judged, and export
// compositors are not metered at all. It never changes how frames are drawn.
//
// note() is called by the preview compositors from their render threads, several at once; the
// lock guards only the lists and the last warning, never a log write or a dispatch. The preview
// player says when playback runs (setPlaying). Changes to the editor happen on the main thread,
// through the scheduler, by the hooks the composition root sets.
#pragma once

#include <QString>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

namespace tx {

class Clock;
class ErrorLog;
class Scheduler;

class RenderMeter {
public:
    // Run on the main thread. warn: mark the editor hot and show the status; cool: clear the mark
    // if it is set.
    struct Hooks {
        std::function<void(const QString& status)> warn;
        std::function<void()> cool;
    };

    static constexpr int window = 30; // frames judged at most
    static constexpr int minFrames = 15; // fewer frames are judged only after judgeAfter
    static constexpr double judgeAfter
        = 1.0; // seconds of measurement that are judged however few frames came
    static constexpr double slowRate = 20; // frames a second
    static constexpr double fastRate = 26;
    static constexpr double warnEvery = 20; // seconds

    RenderMeter(
        const Clock& clock, Scheduler& scheduler, ErrorLog& log, std::function<int()> lanes, Hooks hooks);

    // The process's meter, which every preview compositor notes into: system clock, main
    // scheduler and the shared log. It changes no editor until the composition root sets its hooks.
    static RenderMeter& shared();

    // Replaces the warn and cool hooks; a warning or cooling already posted keeps the old ones.
    // Any thread.
    void setHooks(Hooks hooks);

    // One finished frame that took `seconds` to render; ignored while nothing plays. Any thread.
    void note(double seconds);
    // Starts a new measurement now. Any thread.
    void reset();
    // Whether playback runs (false at first); a change starts a new measurement. Any thread.
    void setPlaying(bool playing);
    bool playing() const { return playing_.load(std::memory_order_relaxed); }

    static QString warningText(double rate);

private:
    const Clock& clock_;
    Scheduler& scheduler_;
    ErrorLog& log_;
    std::function<int()> lanes_;
    std::atomic<bool> playing_ {false};

    std::mutex lock_;
    Hooks hooks_; // guarded by lock_
    std::deque<double> times_; // guarded by lock_
    std::deque<double> stamps_; // guarded by lock_; clock seconds
    double from_; // guarded by lock_; clock seconds the measurement's frames are counted from
    double lastWarned_; // guarded by lock_
};

} // namespace tx
