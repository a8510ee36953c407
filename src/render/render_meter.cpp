/*
 * Turns the finish times of preview frames into a frame rate and posts a warning or an all-clear
 * to the scheduler. Each call to note() while playback runs adds a duration and a clock stamp,
 * drops the oldest beyond the window, and judges the rate under the lock. The hooks are copied
 * there and used after it is released.
 */
#include "render/render_meter.h"

#include "model/error_log.h"
#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"
#include "render/tx_compositor.h"

#include <limits>
#include <numeric>

namespace tx {

RenderMeter::RenderMeter(
    const Clock& clock, Scheduler& scheduler, ErrorLog& log, std::function<int()> lanes, Hooks hooks)
    : clock_(clock)
    , scheduler_(scheduler)
    , log_(log)
    , lanes_(std::move(lanes))
    , hooks_(std::move(hooks))
    , from_(clock.now())
    , lastWarned_(-std::numeric_limits<double>::infinity())
{
}

RenderMeter& RenderMeter::shared()
{
    // Never deleted, so no static destructor can end the meter while a render thread is still in
    // note().
    static RenderMeter* meter = new RenderMeter(
        Clock::system(), Scheduler::main(), ErrorLog::shared(), [] { return TXCompositor::lanes(); }, {});
    return *meter;
}

void RenderMeter::setHooks(Hooks hooks)
{
    std::lock_guard guard(lock_);
    hooks_ = std::move(hooks);
}

QString RenderMeter::warningText(double rate)
{
    return QString::asprintf(
        "Playing back at about %.0f frames a second. This edit is heavy for this computer.", rate);
}

void RenderMeter::note(double seconds)
{
    if (!playing())
        return;
    const double now = clock_.now();
    double rate = 0;
    double average = 0;
    bool warn = false;
    Hooks hooks; // copied under the lock, called outside it
    {
        std::lock_guard guard(lock_);
        times_.push_back(seconds);
        stamps_.push_back(now);
        // When the 31st frame arrives, the first one's stamp becomes the start, so the 30 frames
        // left are divided by exactly the 30 intervals they took.
        while (times_.size() > std::size_t(window)) {
            // The frame that leaves the measurement ends the time its successors are counted over.
            from_ = stamps_.front();
            times_.pop_front();
            stamps_.pop_front();
        }
        const auto n = double(times_.size());
        const double span = now - from_;
        // Ten frames after 0.5 s are too few to judge; the same ten after 1 s give a rate of 10.
        // The second test keeps the division from a zero span, or a negative one when a reset on
        // another thread read the clock later than this call.
        if ((times_.size() < std::size_t(minFrames) && span < judgeAfter) || span <= 0.001)
            return;
        rate = n / span;
        // reset() leaves lastWarned_ alone, so restarting playback does not bring the next warning
        // forward.
        if (rate < slowRate && now - lastWarned_ > warnEvery) {
            lastWarned_ = now;
            average = std::accumulate(times_.begin(), times_.end(), 0.0) / n;
            warn = true;
            hooks.warn = hooks_.warn;
        } else if (rate > fastRate) {
            hooks.cool = hooks_.cool;
        }
    }
    if (warn) {
        const QString message = warningText(rate);
        log_.note(QStringLiteral("slow"), message,
            QString::asprintf("%.0f ms a frame, %d frames at once", average * 1000.0, lanes_ ? lanes_() : 0));
        if (hooks.warn)
            scheduler_.post([warnHook = std::move(hooks.warn), message] {
                warnHook(message + QStringLiteral(" Exports are still full quality."));
            });
        return;
    }
    // Posted for each frame judged above the fast rate, not only on a change, so the hook has to
    // accept repeated calls.
    if (hooks.cool)
        scheduler_.post(std::move(hooks.cool));
}

void RenderMeter::reset()
{
    const double now = clock_.now();
    std::lock_guard guard(lock_);
    times_.clear();
    stamps_.clear();
    from_ = now;
}

void RenderMeter::setPlaying(bool playing)
{
    // The exchange lets only a call that changes the state reset; repeating the same value keeps
    // the measurement.
    if (playing_.exchange(playing, std::memory_order_relaxed) != playing)
        reset();
}

} // namespace tx
