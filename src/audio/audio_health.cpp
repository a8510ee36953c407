/*
 * Gathers render statistics in one process-wide array of atomics and turns them into a reading.
 * The audio side adds to the slots, and takeReading swaps each of them except the live taps with
 * zero. The slots are swapped one by one, so a buffer served meanwhile may have its count in one
 * reading and its time in the next.
 */
#include "audio/audio_health.h"

#include <chrono>

namespace tx {

namespace {
// Each counter stands alone and publishes no other data, so no ordering between them is needed.
constexpr auto relaxed = std::memory_order_relaxed;
}

AudioHealth& AudioHealth::shared()
{
    static AudioHealth health;
    return health;
}

void AudioHealth::served(std::int64_t frames, std::int64_t spentNS, std::int64_t budgetNS)
{
    v_[callbacks].fetch_add(1, relaxed);
    v_[frameCount].fetch_add(frames, relaxed);
    v_[total].fetch_add(spentNS, relaxed);
    if (spentNS > v_[worst].load(relaxed))
        v_[worst].store(spentNS, relaxed);
    // Late means more than half the budget. With 10 ms to spend, 6 ms counts as late, and 12 ms
    // counts as both late and very late. Without a positive budget neither is judged.
    if (budgetNS > 0) {
        if (2 * spentNS > budgetNS)
            v_[late].fetch_add(1, relaxed);
        if (spentNS > budgetNS)
            v_[veryLate].fetch_add(1, relaxed);
    }
}

void AudioHealth::starved()
{
    v_[starvedCount].fetch_add(1, relaxed);
}

void AudioHealth::tapOpened()
{
    v_[live].fetch_add(1, relaxed);
}

void AudioHealth::tapClosed()
{
    std::int64_t n = v_[live].load(relaxed);
    // A failed exchange reloads n, so the test for zero is repeated on the current value and the
    // count cannot go below zero.
    while (n > 0 && !v_[live].compare_exchange_weak(n, n - 1, relaxed)) { }
}

std::int64_t AudioHealth::liveTaps() const
{
    return v_[live].load(relaxed);
}

AudioHealth::Reading AudioHealth::takeReading()
{
    Reading r;
    r.callbacks = v_[callbacks].exchange(0, relaxed);
    r.late = v_[late].exchange(0, relaxed);
    r.veryLate = v_[veryLate].exchange(0, relaxed);
    r.starved = v_[starvedCount].exchange(0, relaxed);
    r.frames = v_[frameCount].exchange(0, relaxed);
    const std::int64_t worstNS = v_[worst].exchange(0, relaxed);
    const std::int64_t totalNS = v_[total].exchange(0, relaxed);
    r.worstMS = double(worstNS) / 1e6;
    r.averageMS = r.callbacks > 0 ? double(totalNS) / double(r.callbacks) / 1e6 : 0;
    return r;
}

std::uint64_t MachClock::now()
{
    return std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
                             .count());
}

std::int64_t MachClock::nanos(std::uint64_t since)
{
    return std::int64_t(now() - since);
}

} // namespace tx
