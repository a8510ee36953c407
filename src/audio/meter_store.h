// The latest peak level of every audio track and of the master, written by the taps on the audio
// render and export threads without locks, read with decay by the level meters (20 Hz, main
// thread). Slot 0 is the master; tracks get slots 1 … 255 for the run of the program, later ones
// share slot 0's "no slot" and move only the loudest-peak note. The render side raises a slot
// with an atomic maximum; the reader's decay is a separate load and store, so a peak arriving
// between the two may be lost until the next one: readings are indicative, and the audio side
// never waits for them.
#pragma once

#include <QHash>
#include <QUuid>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace tx {

class MeterStore {
public:
    static constexpr int slotCount = 256;
    static constexpr float decay = 0.82f; // per read

    static MeterStore& shared();

    // The slot of a track (0: none of its own). Takes a lock: never on the render thread.
    int slot(const QUuid& trackID);
    // Render side: linear peak into a slot; no lock, no allocation.
    void report(int slot, float peak);
    // Main thread: the peak, then the slot decays.
    float take(const QUuid& trackID);
    float takeMaster();
    // Main thread, for meters driven by one clock: the first read of a slot in a tick takes (and
    // decays) it, later reads in the same tick get the same value, so two meters showing one slot
    // do not decay it twice. Ticks only grow.
    float read(const QUuid& trackID, std::uint64_t tick);
    float readMaster(std::uint64_t tick);
    // The loudest peak of any audible track since the last call, then 0.
    float takeLogPeak();

private:
    static void raise(std::atomic<float>& cell, float v);
    float takeSlot(int slot);
    float readSlot(int slot, std::uint64_t tick);

    std::array<std::atomic<float>, slotCount> peaks_ {};
    std::mutex names_;
    QHash<QUuid, int> slotFor_;
    int used_ = 1;
    // Main thread only: the tick of each slot's last read and what it gave (tick 0: never read).
    std::array<std::uint64_t, slotCount> readTick_ {};
    std::array<float, slotCount> reading_ {};
    std::atomic<float> logMax_ {0};
};

} // namespace tx
