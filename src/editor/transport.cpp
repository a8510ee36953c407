#include "editor/transport.h"

#include "editor/editor_model.h"
#include "editor/frame_grid.h"
#include "editor/snap.h"
#include "editor/viewport.h"
#include "model/error_log.h"
#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tx {

namespace {

// Stands in when no player is wired: never has an item, so seeks only move the playhead.
class NoPlayer final : public PreviewPlayer {
public:
    void play() override { }
    void pause() override { }
    double currentTime() const override { return std::nan(""); }
    TimeControl timeControlState() const override { return TimeControl::paused; }
    QString waitingReason() const override { return {}; }
    void seek(double, double, double, SeekCompletion done) override
    {
        if (done)
            done(false);
    }
    bool hasItem() const override { return false; }
    void replaceItem(std::shared_ptr<PreviewItem>) override { }
    std::optional<QString> itemError() const override { return std::nullopt; }
    void redrawCurrentFrame() override { }
    void setPausesAtEnd() override { }
    ObserverToken addPeriodicTimeObserver(double, TimeObserver) override { return 1; }
    void removeTimeObserver(ObserverToken) override { }
};

} // namespace

Transport::Transport(EditorModel& model, std::unique_ptr<PreviewPlayer> player, Clock& clock,
    Scheduler& scheduler, ErrorLog& log)
    : model_(model)
    , player_(player ? std::move(player) : std::make_unique<NoPlayer>())
    , time_(clock)
    , scheduler_(scheduler)
    , log_(log)
{
}

Transport::~Transport()
{
    // Late timer firings and seek landings find the transport gone and do nothing.
    *alive_ = false;
    if (tick_)
        scheduler_.cancel(tick_);
    if (settleTimer_)
        scheduler_.cancel(settleTimer_);
}

void Transport::attachPlayer()
{
    player_->setPausesAtEnd();
    std::weak_ptr<bool> alive = alive_;
    timeObserver_ = player_->addPeriodicTimeObserver(observerInterval, [this, alive](double seconds) {
        if (!alive.expired())
            observePlayerTime(seconds);
    });
}

double Transport::now() const
{
    return time_.now();
}

double Transport::duration() const
{
    return model_.project().duration();
}

double Transport::lastFrame() const
{
    return FrameGrid::lastFrame(duration(), model_.project().settings.fps);
}

double Transport::withinTimeline(double seconds) const
{
    // NaN compares false both ways: it is taken as 0 before it can reach the clamp.
    if (std::isnan(seconds))
        return 0.0;
    return std::clamp(seconds, 0.0, std::max(duration(), 0.0));
}

void Transport::setPlayhead(double seconds)
{
    // While playing or scrubbing only the clock's observers follow the playhead.
    if (!playing_ && !isScrubbing_)
        emit playheadChanged();
    playhead_.setT(withinTimeline(seconds));
}

void Transport::setPlaying(bool on)
{
    playing_ = on;
    emit transportChanged();
}

void Transport::setLoop(bool on)
{
    loop_ = on;
    emit transportChanged();
}

void Transport::observePlayerTime(double seconds)
{
    if (!playing_ || !std::isfinite(seconds))
        return;
    if (std::abs(seconds - playhead_.t()) > 0.25) {
        playStartTime_ = seconds;
        playStartWall_ = now();
        setPlayhead(seconds);
    }
}

void Transport::refreshStill()
{
    // The renderer already has the new copy of the project: draw the frame again.
    if (player_->hasItem())
        player_->redrawCurrentFrame();
    seek(playhead_.t(), SeekMode::exact);
}

void Transport::replaceItem(std::shared_ptr<PreviewItem> item)
{
    const bool wasPlaying = playing_;
    const double t = playhead_.t();
    rebuilding_ = true;
    player_->replaceItem(std::move(item));
    // Landings of seeks on the old item are dropped by the generation check.
    seekInFlight_ = false;
    pendingSeek_.reset();
    ++seekGen_;

    std::weak_ptr<bool> alive = alive_;
    Scheduler* scheduler = &scheduler_;
    player_->seek(FrameGrid::seekTime(t), 0, 0, [this, alive, scheduler, wasPlaying, t](bool) {
        scheduler->post([this, alive, wasPlaying, t] {
            if (alive.expired())
                return;
            if (wasPlaying) {
                playStartTime_ = t;
                playStartWall_ = now();
                player_->play();
            }
            rebuilding_ = false;
        });
    });
}

void Transport::togglePlay()
{
    if (playing_) {
        player_->pause();
        setPlaying(false);
        stopTicking();
        return;
    }
    if (playhead_.t() >= std::min(duration() - 0.05, lastFrame()))
        seek(0, SeekMode::exact);
    player_->play();
    setPlaying(true);
    startTicking();
}

void Transport::startTicking()
{
    stopTicking();
    playStartTime_ = playhead_.t();
    playStartWall_ = now();
    std::weak_ptr<bool> alive = alive_;
    tick_ = scheduler_.every(tickInterval, [this, alive] {
        if (!alive.expired())
            advanceNeedle();
    });
}

void Transport::stopTicking()
{
    if (tick_)
        scheduler_.cancel(tick_);
    tick_ = 0;
}

void Transport::advanceNeedle()
{
    if (!playing_) {
        stopTicking();
        return;
    }
    const double p = player_->currentTime();
    const double d = std::max(duration(), 0.0);
    const bool atEnd = std::isfinite(p) && p >= d - 0.05;
    const double t = now();

    if (rebuilding_) {
        // The item is being swapped: run on the wall clock, no end or stall test.
        setPlayhead(playStartTime_ + (t - playStartWall_));
        return;
    }

    const PreviewPlayer::TimeControl state = player_->timeControlState();
    if (state != PreviewPlayer::TimeControl::playing && !atEnd) {
        // The player waits or was paused: the playhead stands still with it.
        if (std::isfinite(p) && std::abs(p - playhead_.t()) > 0.5)
            setPlayhead(p);
        playStartTime_ = playhead_.t();
        playStartWall_ = t;

        // One log line per stall; the error test and the nudge to play run on every tick, so an
        // error that appears later in the same stall still stops playback, and a player that did
        // not take the first nudge gets another.
        const std::optional<QString> error = player_->itemError();
        if (!stallNoted_) {
            stallNoted_ = true;
            QString reason = player_->waitingReason();
            if (reason.isEmpty())
                reason = state == PreviewPlayer::TimeControl::paused ? QStringLiteral("paused")
                                                                     : QStringLiteral("unknown");
            log_.note(QStringLiteral("audio"), QStringLiteral("Playback is waiting: ") + reason,
                error.value_or(QString()));
        }
        if (error) {
            // A broken item will not recover by being told to play again; stop and say why.
            stopPlaybackAfterError(*error);
            return;
        }
        if (state == PreviewPlayer::TimeControl::paused)
            player_->play();
        return;
    }

    stallNoted_ = false;
    const double candidate = atEnd ? d : playStartTime_ + (t - playStartWall_);
    if (candidate < d - 0.02) {
        setPlayhead(candidate);
        return;
    }
    if (loop_) {
        setPlayhead(0);
        player_->seek(0, 0, 0, nullptr);
        playStartTime_ = 0;
        playStartWall_ = t;
        player_->play();
        return;
    }
    setPlayhead(lastFrame());
    setPlaying(false);
    player_->pause();
    stopTicking();
}

void Transport::stopPlaybackAfterError(const QString& message)
{
    model_.setStatus(QStringLiteral("Playback stopped: ") + message);
    player_->pause();
    setPlaying(false);
    stopTicking();
}

void Transport::seek(double seconds, SeekMode mode)
{
    const double t = withinTimeline(seconds);
    setPlayhead(t);
    if (playing_) {
        playStartTime_ = t;
        playStartWall_ = now();
    }
    const double time = FrameGrid::seekTime(t);
    if (seekInFlight_)
        pendingSeek_ = PendingSeek {time, mode, now()}; // the latest request wins
    else
        startSeek(time, mode, now());
}

void Transport::startSeek(double time, SeekMode mode, double asked)
{
    if (!player_->hasItem())
        return;
    seekInFlight_ = true;
    const std::uint64_t generation = ++seekGen_;
    const double tol = tolerance(mode);
    std::weak_ptr<bool> alive = alive_;
    Scheduler* scheduler = &scheduler_;
    player_->seek(time, tol, tol, [this, alive, scheduler, generation, asked, mode](bool) {
        // Any thread: the work happens on the main thread.
        scheduler->post([this, alive, generation, asked, mode] {
            if (!alive.expired())
                seekLanded(generation, asked, mode);
        });
    });
}

void Transport::seekLanded(std::uint64_t generation, double asked, SeekMode mode)
{
    if (generation != seekGen_)
        return; // a seek of an item that has been swapped out since
    seekInFlight_ = false;
    scrubStats_.landed(now() - asked, mode == SeekMode::exact);
    if (pendingSeek_) {
        const PendingSeek next = *pendingSeek_;
        pendingSeek_.reset();
        startSeek(next.time, next.mode, next.asked);
        return;
    }
    if (scrubStats_.waitingForSettle && mode == SeekMode::exact)
        finishScrubReport();
}

void Transport::scrub(double seconds)
{
    const double t = std::max(seconds, 0.0);
    double best = t;
    if (model_.snapping() && model_.viewport().pps() > 0)
        best = model_.snapModel().snapScrub(t, SnapModel::scrubRadius / model_.viewport().pps());
    if (playing_)
        togglePlay(); // playback does not resume after the scrub
    dragPlayhead(best);
}

void Transport::dragPlayhead(double x)
{
    const double t = now();
    if (!isScrubbing_) {
        scrubStats_ = ScrubStats {};
        scrubStats_.began = t;
        lastScrubWall_.reset();
    }
    isScrubbing_ = true;
    scrubStats_.requests += 1;

    SeekMode mode = SeekMode::near;
    if (lastScrubWall_) {
        const double dt = t - *lastScrubWall_;
        // Faster than three seconds of timeline per second: any cheap picture will do.
        if (dt > 0 && dt < 1 && std::abs(x - lastScrubT_) / dt > 3)
            mode = SeekMode::loose;
    }
    lastScrubT_ = x;
    lastScrubWall_ = t;
    seek(x, mode);

    if (settleTimer_)
        scheduler_.cancel(settleTimer_);
    std::weak_ptr<bool> alive = alive_;
    settleTimer_ = scheduler_.after(scrubSettle, [this, alive] {
        if (alive.expired())
            return;
        settleTimer_ = 0;
        if (isScrubbing_)
            seek(playhead_.t(), SeekMode::exact);
    });
}

void Transport::endScrub()
{
    if (!isScrubbing_)
        return;
    isScrubbing_ = false;
    if (settleTimer_)
        scheduler_.cancel(settleTimer_);
    settleTimer_ = 0;
    scrubStats_.released = now();
    scrubStats_.waitingForSettle = true;
    emit playheadChanged(); // views that stood still during the drag catch up
    seek(playhead_.t(), SeekMode::exact);
    if (!seekInFlight_)
        finishScrubReport(); // no item: nothing will land
}

void Transport::finishScrubReport()
{
    scrubStats_.waitingForSettle = false;
    scrubStats_.settle = scrubStats_.released ? now() - *scrubStats_.released : 0.0;
    if (scrubStats_.requests < 2)
        return; // a click on the ruler is no scrub
    log_.note(QStringLiteral("scrub"), scrubStats_.line());
}

void Transport::step(int frames)
{
    if (playing_)
        togglePlay();
    // To the start of the frame that many from the one shown, not the raw playhead plus 1/fps
    // (which drifts between frames), so n steps from 0 show frame n and the timecode reads n.
    seek(FrameGrid::stepped(playhead_.t(), frames, model_.project().settings.fps), SeekMode::exact);
}

} // namespace tx
