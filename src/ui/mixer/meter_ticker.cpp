/*
 * Drives the level meters from one shared timer: add starts it with the first meter, remove stops
 * it with the last, and each timeout runs fire, which ticks the visible meters.
 */
#include "ui/mixer/meter_ticker.h"

#include "ui/mixer/level_meter.h"

namespace tx {

MeterTicker& MeterTicker::shared()
{
    static MeterTicker* ticker = new MeterTicker; // lives for the rest of the process
    return *ticker;
}

MeterTicker::MeterTicker()
{
    timer_.setInterval(intervalMs);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &MeterTicker::fire);
}

void MeterTicker::add(LevelMeter* meter)
{
    for (const QPointer<LevelMeter>& m : meters_)
        if (m == meter)
            return;
    meters_.append(meter);
    if (!timer_.isActive())
        timer_.start();
}

// Safe to call for a meter that is not listed, as happens when a hidden meter is destroyed.
void MeterTicker::remove(LevelMeter* meter)
{
    meters_.removeIf([meter](const QPointer<LevelMeter>& m) { return !m || m == meter; });
    if (meters_.isEmpty())
        timer_.stop();
}

void MeterTicker::fire()
{
    ++tick_;
    // A meter destroyed while registered drops out of the list here.
    meters_.removeIf([](const QPointer<LevelMeter>& m) { return m.isNull(); });
    // Iterates over a copy, so a meter added or removed during a tick cannot disturb the loop.
    const QList<QPointer<LevelMeter>> now = meters_;
    for (const QPointer<LevelMeter>& m : now)
        if (m && m->isVisible())
            m->tick();
}

} // namespace tx
