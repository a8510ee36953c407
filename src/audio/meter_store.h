// The latest peak level of every audio track and of the master, written by the taps on the audio
// render and export threads without locks, read with decay by the level meters (20 Hz, main
// thread). Slot 0 is the master; tracks get slots 1 … 255 for the run of the program, later ones
// share slot 0's "no slot" and move only the loudest-peak note. A read that coincides with a
// render-side update may lose that update: readings are indicative.
#pragma once

#include <QHash>
#include <QUuid>
#include <array>
#include <atomic>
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
    // The loudest peak of any audible track since the last call, then 0.
    float takeLogPeak();

private:
    static void raise(std::atomic<float>& cell, float v);

    std::array<std::atomic<float>, slotCount> peaks_ {};
    std::mutex names_;
    QHash<QUuid, int> slotFor_;
    int used_ = 1;
    std::atomic<float> logMax_ {0};
};

} // namespace tx
