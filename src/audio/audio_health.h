// Counters of the audio render path (buffers served, late and starved buffers, open taps),
// updated on the render and export threads without locks and read every 2 seconds by the
// application's health timer. Readings are indicative: a reset that meets an update may lose it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace tx {

class AudioHealth {
public:
    struct Reading {
        std::int64_t callbacks = 0;
        std::int64_t late = 0;
        std::int64_t veryLate = 0;
        std::int64_t starved = 0;
        std::int64_t frames = 0;
        double worstMS = 0;
        double averageMS = 0;
    };

    static AudioHealth& shared();

    // One buffer served: frames, processing time and the buffer's duration, in nanoseconds.
    void served(std::int64_t frames, std::int64_t spentNS, std::int64_t budgetNS);
    void starved();
    void tapOpened();
    void tapClosed();
    std::int64_t liveTaps() const;
    // The counts since the previous reading; resets all but the live taps.
    Reading takeReading();

private:
    enum { callbacks, late, veryLate, worst, total, live, starvedCount, frameCount, count };
    std::array<std::atomic<std::int64_t>, count> v_ {};
};

// The monotonic clock used to time render callbacks.
class MachClock {
public:
    static std::uint64_t now();
    static std::int64_t nanos(std::uint64_t since);
};

} // namespace tx
