/*
 * Passes peaks from the audio threads to the level meters through an array of atomic cells. A
 * track first gets its index from slot(), under a lock; report() then needs only that index, and
 * readers look it up again by track id.
 */
#include "audio/meter_store.h"

namespace tx {

MeterStore& MeterStore::shared()
{
    static MeterStore store;
    return store;
}

int MeterStore::slot(const QUuid& trackID)
{
    std::lock_guard lock(names_);
    const auto it = slotFor_.constFind(trackID);
    if (it != slotFor_.constEnd())
        return *it;
    // Nothing is stored for a track that comes too late, so it gets 0 on each later call as well.
    if (used_ > slotCount - 1)
        return 0;
    slotFor_.insert(trackID, used_);
    return used_++;
}

void MeterStore::raise(std::atomic<float>& cell, float v)
{
    // An atomic maximum: the audio and export threads may raise one slot at once.
    float seen = cell.load(std::memory_order_relaxed);
    // A failed exchange reloads `seen`, so the loop ends as soon as another thread has stored a
    // peak at least as high.
    while (v > seen && !cell.compare_exchange_weak(seen, v, std::memory_order_relaxed))
        ;
}

void MeterStore::report(int slot, float peak)
{
    raise(logMax_, peak);
    if (slot < 1 || slot > slotCount - 1)
        return;
    raise(peaks_[std::size_t(slot)], peak);
    raise(peaks_[0], peak);
}

float MeterStore::take(const QUuid& trackID)
{
    int s = 0;
    {
        std::lock_guard lock(names_);
        s = slotFor_.value(trackID, 0);
    }
    if (s < 1 || s > slotCount - 1)
        return 0;
    return takeSlot(s);
}

float MeterStore::takeMaster()
{
    return takeSlot(0);
}

float MeterStore::takeSlot(int slot)
{
    auto& cell = peaks_[std::size_t(slot)];
    const float v = cell.load(std::memory_order_relaxed);
    // With no new peak, 0.5 reads as 0.5, then 0.41, then about 0.336.
    cell.store(decay * v, std::memory_order_relaxed);
    return v;
}

float MeterStore::readSlot(int slot, std::uint64_t tick)
{
    const auto i = std::size_t(slot);
    // Tick 0 always takes afresh, because the stored ticks start at 0 and would otherwise match
    // before any read.
    if (readTick_[i] != tick || tick == 0) {
        readTick_[i] = tick;
        reading_[i] = takeSlot(slot);
    }
    return reading_[i];
}

float MeterStore::read(const QUuid& trackID, std::uint64_t tick)
{
    int s = 0;
    {
        std::lock_guard lock(names_);
        s = slotFor_.value(trackID, 0);
    }
    if (s < 1 || s > slotCount - 1)
        return 0;
    return readSlot(s, tick);
}

float MeterStore::readMaster(std::uint64_t tick)
{
    return readSlot(0, tick);
}

float MeterStore::takeLogPeak()
{
    return logMax_.exchange(0, std::memory_order_relaxed);
}

} // namespace tx
