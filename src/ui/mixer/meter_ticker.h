// The one clock of every level meter on screen: a 50 ms timer (20 Hz) that, while at least one
// meter is registered, advances its tick count and redraws each registered meter that is visible.
// A meter in a hidden or closed window is skipped, so its read function (and the store slot it
// decays) is left alone. Meters register when shown and unregister when hidden or destroyed; the
// timer runs from the first registration until the last meter leaves. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>

namespace tx {

class LevelMeter;

class MeterTicker : public QObject {
    Q_OBJECT
public:
    static constexpr int intervalMs = 50;

    static MeterTicker& shared();

    // Adding a meter twice keeps one entry.
    void add(LevelMeter* meter);
    void remove(LevelMeter* meter);
    int count() const { return int(meters_.size()); }
    bool running() const { return timer_.isActive(); }
    // The number of the current tick, from 1; meters read their slots once per tick.
    std::uint64_t tick() const { return tick_; }
    // One firing of the timer; tests call it instead of waiting.
    void fire();

private:
    MeterTicker();

    QList<QPointer<LevelMeter>> meters_;
    QTimer timer_;
    std::uint64_t tick_ = 1;
};

} // namespace tx
