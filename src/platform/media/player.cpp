#include "platform/media/player.h"

#include "platform/media/audio_output.h"
#include "platform/media/audio_ring_buffer.h"
#include "platform/media/playback_clock.h"
#include "platform/media/player_audio_lane.h"
#include "platform/media/player_audio_renderer.h"
#include "platform/media/player_item.h"
#include "platform/media/player_read_ahead.h"
#include "platform/media/player_video_source.h"
#include "platform/sys/clock.h"
#include "platform/sys/frame_rule.h"
#include "platform/sys/scheduler.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <vector>

namespace tx {

namespace {
// About 170 ms of sound between the render thread and the output.
constexpr std::size_t kRingFrames = 8192;
// The output starts once this much sound is rendered (about 43 ms), or after kRingWait.
constexpr std::size_t kPrefillFrames = 2048;
constexpr double kRingWait = 0.1;
// Composed frames kept ready beyond the one due ride out short stalls of the decoders or of the
// main thread without dropping: as many as PlayerReadAhead's budget holds of the frames composed
// last, 8 (about a quarter second at 30 fps) for 1080p. Frames composed beyond the first one before
// the clock starts: the least the budget keeps.
constexpr int kStartFrames = PlayerReadAhead::kComposedLeast;
// Frame times are compared with the frame rule's slack so 1/30 s steps land on whole frames.
constexpr double kFrameEpsilon = FrameRule::kSlack;
// Catching up: at most this many frames (of the rate's step) between two frames asked for, so that
// the compositor draws at least every other frame its sources decode.
constexpr int kCatchUpStride = 2;
// Weight of the newest sample in the smoothed time a frame takes from request to composed.
constexpr double kLatencyWeight = 0.25;
// Frames composed while catching up whose spread tells whether the sources compose faster than
// playback needs: more than the tracks decode ahead, so that frames decoded before do not make
// slow decoders look quick.
constexpr int kPaceFrames = 8;
} // namespace

struct Player::Impl : std::enable_shared_from_this<Impl> {
    enum class StartPhase { none, frame, sound, ring };

    struct Slot {
        bool ready = false;
        PixelBufferRef buffer;
        std::uint64_t gen = 0;
        double askedAt = 0; // clock seconds of the request
        // The compositor failed this frame. The item fails when the frame is wanted (due in
        // playback, shown or sought), not when it was merely composed ahead.
        std::optional<MediaError> error;
    };
    struct PendingSeek {
        double time = 0;
        double before = 0;
        double after = 0;
        SeekCompletion done;
    };
    struct Observer {
        double interval = 0.25;
        TimeObserver fn;
        long long bucket = -1;
    };

    const Clock& clock;
    Scheduler& scheduler;
    Options options;
    AudioRingBuffer ring {kRingFrames, AudioOutput::kChannels};
    std::unique_ptr<AudioOutput> output;
    PlayerAudioRenderer renderer {ring};
    PlaybackClock pclock;

    std::shared_ptr<PlayerItem> item;
    std::uint64_t itemSerial = 0; // completions of an earlier item are ignored
    double rate = 0.0;
    TimeControlStatus status = TimeControlStatus::paused;
    WaitingReason reason = WaitingReason::none;
    StartPhase phase = StartPhase::none;
    double phaseSince = 0.0; // clock seconds when the phase began
    bool soundInUse = false;
    Scheduler::Handle tick = 0;

    std::map<std::int64_t, Slot> frames; // requested or composed, by frame index
    int inFlight = 0;
    std::uint64_t drawGen = 0; // raised by a redraw: frames composed before it are stale
    std::int64_t shownIdx = -1;
    std::uint64_t shownGen = 0;
    std::optional<PlayerFrame> shown;
    bool continuous = false; // the shown frame belongs to the running playback (drop counting)
    std::int64_t composedBytes = 0; // what the last composed frame holds (0: none yet)

    // Catching up: the running playback's frames came composed after they fell due (its sources
    // decode slower than it plays). Rather than ask for the frame due now, which is late again by
    // the time it is composed while the compositor waits for the frames before it to be decoded,
    // playback asks for the frame due when it will be composed, at most kCatchUpStride steps past
    // the one asked for last: the frames between are decoded on the way but never converted nor
    // drawn, the pictures come evenly and each is the newest the sources reach. Sources that decode
    // slower than real time fall further behind that way; where the source knows a key frame
    // between the frame so reached and the one wanted, playback jumps to it, leaving the rest of
    // the group of pictures undecoded. It ends once frames are composed kStartFrames ahead of
    // their time again, and with the playback.
    bool catchingUp = false;
    double latency = 0.0; // seconds a frame takes from request to composed, smoothed (0: unknown)
    // Clock seconds at which the last kPaceFrames frames were composed while catching up, oldest
    // first (fewer at its start).
    std::deque<double> composedAt;
    // How long the last two of those frames took from request to composed (-1: none yet).
    double tookLast = -1.0;
    double tookBefore = -1.0;
    std::int64_t lastAsked = -1; // the furthest frame the running playback asked for

    std::optional<PendingSeek> seek;

    Token nextToken = 0;
    std::map<Token, Observer> observers;
    std::map<Token, FrameSink> sinks;
    std::function<void()> statusHandler;
    bool statusPosted = false;
    Stats counters;

    explicit Impl(Options opts)
        : clock(opts.clock ? *opts.clock : Clock::system())
        , scheduler(opts.scheduler ? *opts.scheduler : Scheduler::main())
        , options(std::move(opts))
        , pclock(clock)
    {
        output = options.makeOutput ? options.makeOutput(ring, clock) : AudioOutput::create(ring, clock);
    }

    ~Impl()
    {
        stopTick();
        stopSound();
        if (item && item->video())
            item->video()->cancelAll();
        if (seek)
            finishSeek(false);
    }

    // ---- helpers -------------------------------------------------------------------------

    double duration() const { return item ? item->duration() : 0.0; }
    PlayerVideoSource* video() const { return item ? item->video().get() : nullptr; }
    double frameDuration() const
    {
        const double fd = video() ? video()->frameDuration() : 0.0;
        return fd > 0 ? fd : 1.0 / 30.0;
    }
    std::int64_t lastIndex() const
    {
        return std::max<std::int64_t>(0, FrameRule::startingAtOrAfter(duration(), frameDuration()) - 1);
    }
    std::int64_t indexAt(double t) const
    {
        // The frame rule the editor's frame grid and timecode count with.
        return std::clamp<std::int64_t>(FrameRule::holding(t, frameDuration()), 0, lastIndex());
    }
    double time() const { return std::clamp(pclock.time(), 0.0, duration()); }
    int maxInFlight() const { return video() ? std::clamp(video()->maxInFlight(), 1, 4) : 0; }
    int step() const { return std::max(1, int(std::floor(rate + kFrameEpsilon))); }

    void post(std::function<void()> fn)
    {
        std::weak_ptr<Impl> weak = weak_from_this();
        scheduler.post([weak, fn = std::move(fn)] {
            if (weak.lock())
                fn();
        });
    }

    void notifyStatus()
    {
        if (statusPosted || !statusHandler)
            return;
        statusPosted = true;
        post([this] {
            statusPosted = false;
            if (statusHandler)
                statusHandler();
        });
    }

    void setStatus(TimeControlStatus s, WaitingReason r)
    {
        if (s == status && r == reason)
            return;
        status = s;
        reason = r;
        if (status == TimeControlStatus::paused)
            stopTick();
        else
            startTick();
        notifyStatus();
    }

    void startTick()
    {
        if (tick)
            return;
        std::weak_ptr<Impl> weak = weak_from_this();
        tick = scheduler.every(options.tickInterval, [weak] {
            if (auto self = weak.lock())
                self->onTick();
        });
    }

    void stopTick()
    {
        if (tick)
            scheduler.cancel(tick);
        tick = 0;
    }

    void stopSound()
    {
        if (output)
            output->stop();
        renderer.stop();
        ring.reset();
        soundInUse = false;
    }

    void finishSeek(bool finished)
    {
        if (!seek)
            return;
        SeekCompletion done = std::move(seek->done);
        seek.reset();
        if (done)
            scheduler.post([done = std::move(done), finished] { done(finished); });
    }

    // Observers and sinks are called from the scheduler, never inside the call that caused them
    // (a play() or seek() that lands at once). Each call is checked against the registrations
    // when it runs, so one removed in between is not called.
    void fireObservers(bool all)
    {
        const double t = time();
        std::vector<Token> due;
        for (auto& [token, o] : observers) {
            const auto b = (long long)std::floor(t / o.interval + kFrameEpsilon);
            if (all || b != o.bucket) {
                o.bucket = b;
                due.push_back(token);
            }
        }
        if (due.empty())
            return;
        post([this, due = std::move(due), t] {
            for (Token token : due) {
                auto it = observers.find(token);
                if (it != observers.end()) {
                    const TimeObserver fn = it->second.fn; // may remove itself
                    fn(t);
                }
            }
        });
    }

    void deliverFrame(const PlayerFrame& frame)
    {
        std::vector<Token> targets;
        for (auto& [token, sink] : sinks)
            targets.push_back(token);
        if (targets.empty())
            return;
        post([this, targets = std::move(targets), frame] {
            for (Token token : targets) {
                auto it = sinks.find(token);
                if (it != sinks.end()) {
                    const FrameSink sink = it->second; // may remove itself
                    sink(frame);
                }
            }
        });
    }

    // ---- frames --------------------------------------------------------------------------

    void request(std::int64_t idx)
    {
        lastAsked = std::max(lastAsked, idx);
        auto it = frames.find(idx);
        if (it != frames.end() && it->second.gen == drawGen)
            return;
        frames[idx] = Slot {false, nullptr, drawGen, clock.now(), std::nullopt};
        ++inFlight;
        std::weak_ptr<Impl> weak = weak_from_this();
        Scheduler* sched = &scheduler;
        const std::uint64_t serial = itemSerial;
        const std::uint64_t gen = drawGen;
        video()->request(
            double(idx) * frameDuration(), [weak, sched, serial, gen, idx](PlayerVideoSource::Result result) {
                sched->post([weak, serial, gen, idx, result = std::move(result)] {
                    if (auto self = weak.lock())
                        self->frameDone(serial, gen, idx, result);
                });
            });
    }

    void frameDone(
        std::uint64_t serial, std::uint64_t gen, std::int64_t idx, const PlayerVideoSource::Result& result)
    {
        if (serial != itemSerial)
            return;
        --inFlight;
        auto it = frames.find(idx);
        if (it == frames.end() || it->second.gen != gen || it->second.ready)
            return update();
        if (result.error) {
            it->second.error = result.error;
            return update();
        }
        if (result.cancelled || !result.buffer) {
            frames.erase(it);
            return update();
        }
        it->second.ready = true;
        it->second.buffer = result.buffer;
        composedBytes = PlayerReadAhead::frameBytes(*result.buffer);
        if (status == TimeControlStatus::playing)
            judgeTiming(idx, clock.now() - it->second.askedAt);
        ++counters.framesComposed;
        update();
    }

    void present(std::int64_t idx)
    {
        auto it = frames.find(idx);
        if (it == frames.end() || !it->second.ready)
            return;
        if (continuous && shownIdx >= 0 && status == TimeControlStatus::playing && idx > shownIdx)
            counters.framesDropped += std::uint64_t(std::max<std::int64_t>(0, (idx - shownIdx) / step() - 1));
        shownIdx = idx;
        shownGen = it->second.gen;
        shown = PlayerFrame {it->second.buffer, double(idx) * frameDuration()};
        ++counters.framesPresented;
        // Composed (or failed) frames behind the shown one will never be shown.
        for (auto f = frames.begin(); f != frames.end() && f->first < idx;)
            f = f->second.ready || f->second.error ? frames.erase(f) : std::next(f);
        deliverFrame(*shown);
    }

    bool shows(std::int64_t idx) const { return shown && shownIdx == idx && shownGen == drawGen; }

    // A frame of the running playback was composed `took` seconds after it was asked for.
    void judgeTiming(std::int64_t idx, double took)
    {
        latency = latency > 0 ? latency + kLatencyWeight * (took - latency) : took;
        const bool was = catchingUp;
        const std::int64_t need = indexAt(time());
        if (idx < need)
            catchingUp = true; // a later frame was already due: this one could not be shown in time
        else if (idx >= need + std::int64_t(kStartFrames) * step())
            catchingUp = false;
        if (!was || !catchingUp) {
            composedAt.clear();
            tookLast = tookBefore = -1.0;
        }
        if (catchingUp) {
            tookBefore = tookLast;
            tookLast = took;
            composedAt.push_back(clock.now());
            if (composedAt.size() > std::size_t(kPaceFrames))
                composedAt.pop_front();
        }
    }

    // Forgets how the running playback kept up: a new one starts asking for every frame.
    void restartTiming()
    {
        catchingUp = false;
        lastAsked = -1;
        composedAt.clear();
        tookLast = tookBefore = -1.0;
    }

    // The sources composed the last kPaceFrames frames of the catching up faster than playback
    // shows them, or the last two in a fraction of a frame's time each (back from a stall).
    bool quickSources() const
    {
        const double instant = frameDuration() / (4.0 * rate);
        if (tookBefore >= 0 && tookLast < instant && tookBefore < instant)
            return true;
        if (composedAt.size() < std::size_t(kPaceFrames))
            return false;
        const double each = (composedAt.back() - composedAt.front()) / double(kPaceFrames - 1);
        return each * rate < frameDuration();
    }

    bool isReady(std::int64_t idx) const
    {
        auto it = frames.find(idx);
        return it != frames.end() && it->second.ready && it->second.gen == drawGen;
    }

    // The compositor's error for the frame, if it failed.
    const MediaError* failure(std::int64_t idx) const
    {
        auto it = frames.find(idx);
        return it != frames.end() && it->second.error && it->second.gen == drawGen ? &*it->second.error
                                                                                   : nullptr;
    }

    // Composed frames kept ready beyond the one due, for frames of the size composed last.
    int readyAhead() const
    {
        return PlayerReadAhead::framesWithin(PlayerReadAhead::kComposedBytes, composedBytes,
            PlayerReadAhead::kComposedLeast, PlayerReadAhead::kComposedMost);
    }

    // Requests frames from `need` on while playing (after the furthest asked for: a frame skipped
    // while catching up stays skipped), up to the compositor's limit and readyAhead() composed
    // frames ahead; while catching up, the frames that will be due once composed, evenly spaced
    // (see catchingUp).
    void pumpRequests(std::int64_t need)
    {
        const int s = step();
        const std::int64_t ahead = std::int64_t(readyAhead()) * s;
        if (catchingUp && lastAsked >= 0) {
            const auto lead = std::int64_t(std::ceil(latency * rate / frameDuration() - kFrameEpsilon));
            const std::int64_t wanted = need + std::min(lead, ahead);
            while (inFlight < maxInFlight()) {
                // Sources quicker than playback (back from a stall) are asked for the frame wanted
                // straight away. Slower ones far behind would not come back to the clock by
                // skipping a frame or two: every frame they decode is shown (but for a jump to a
                // key frame).
                const std::int64_t stride = quickSources() ? std::max<std::int64_t>(1, wanted - lastAsked)
                    : wanted - lastAsked > ahead           ? 1
                                                           : kCatchUpStride;
                std::int64_t idx = std::clamp(wanted, lastAsked + s, lastAsked + stride * s);
                if (idx < wanted) {
                    // Behind even so: a key frame past that, at or before the frame wanted, is
                    // reached at once (the sources seek there) rather than through the frames
                    // between, which are never decoded.
                    if (const auto sync = video()->syncTimeAtOrBefore(double(wanted) * frameDuration())) {
                        const auto key = std::int64_t(std::ceil(*sync / frameDuration() - kFrameEpsilon));
                        if (key > idx && key <= wanted)
                            idx = key;
                    }
                }
                if (idx > lastIndex() || idx - need > ahead)
                    break;
                request(idx); // one already asked for counts as asked
            }
            return;
        }
        const std::int64_t from = lastAsked >= need ? lastAsked + s : need;
        for (std::int64_t idx = from; inFlight < maxInFlight() && idx <= lastIndex() && idx - need <= ahead;
             idx += s) {
            if (idx > shownIdx || !shows(idx))
                request(idx);
        }
    }

    // ---- seeking -------------------------------------------------------------------------

    // Tries to land the pending seek on a composed frame within its tolerance.
    bool tryLand()
    {
        const PendingSeek& s = *seek;
        const double fd = frameDuration();
        const std::int64_t target = indexAt(s.time);
        auto acceptable = [&](std::int64_t idx) {
            if (idx == target)
                return true;
            const double start = double(idx) * fd;
            return start + fd > s.time - s.before && start <= s.time + s.after;
        };
        std::int64_t best = -1;
        double bestDistance = 0;
        auto consider = [&](std::int64_t idx) {
            if (!acceptable(idx))
                return;
            const double distance = std::abs(double(idx) * fd - s.time);
            if (best < 0 || distance < bestDistance || (idx == target)) {
                best = idx;
                bestDistance = idx == target ? -1.0 : distance;
            }
        };
        if (shown && shownGen == drawGen)
            consider(shownIdx);
        for (const auto& [idx, slot] : frames)
            if (slot.ready && slot.gen == drawGen)
                consider(idx);
        if (best < 0) {
            if (const MediaError* e = failure(target)) {
                fail(*e);
                return false;
            }
            // Coalescing: while the compositor is busy the newest seek waits for a free slot, so
            // seeks superseded meanwhile are never composed.
            if (inFlight < maxInFlight())
                request(target);
            return false;
        }
        if (!shows(best))
            present(best);
        pclock.set(best == target ? s.time : double(best) * fd);
        finishSeek(true);
        fireObservers(true);
        return true;
    }

    // ---- playback ------------------------------------------------------------------------

    bool soundWanted() const { return item && !item->audioLanes().empty() && std::abs(rate - 1.0) < 1e-9; }

    // Stops the clock and the sound and waits for the frame (and sound) at the current time
    // before the clock runs again.
    void beginPlayback()
    {
        const double t = time();
        stopSound();
        pclock.stop();
        pclock.set(t);
        continuous = false;
        restartTiming();
        if (!item) {
            setStatus(TimeControlStatus::waitingToPlay, WaitingReason::noItemToPlay);
            return;
        }
        phase = StartPhase::frame;
        phaseSince = clock.now();
        setStatus(TimeControlStatus::waitingToPlay, WaitingReason::composingFrames);
        update();
    }

    // Whether the kStartFrames frames after `first` (those before the end) are composed.
    bool framesInHand(std::int64_t first) const
    {
        if (!video())
            return true;
        const int s = step();
        for (int k = 1; k <= kStartFrames; ++k) {
            const std::int64_t idx = first + std::int64_t(k) * s;
            if (idx > lastIndex())
                break;
            if (!isReady(idx) && !failure(idx))
                return false;
        }
        return true;
    }

    void advanceStart()
    {
        const double t = time();
        if (phase == StartPhase::frame) {
            if (seek || (video() && !shows(indexAt(t))))
                return;
            phase = StartPhase::sound;
            phaseSince = clock.now();
            if (soundWanted()) {
                for (const auto& lane : item->audioLanes())
                    lane->seek(t);
                setStatus(TimeControlStatus::waitingToPlay, WaitingReason::bufferingSound);
            }
        }
        if (phase == StartPhase::sound) {
            // The sound is decoded and the next frames composed together, so that the clock starts
            // with a few frames in hand while the decoders fill their read-ahead; both waits are
            // bounded.
            const bool waited = clock.now() - phaseSince >= options.primeTimeout;
            if (!waited && !framesInHand(indexAt(t)))
                return;
            if (soundWanted()) {
                bool primed = true;
                for (const auto& lane : item->audioLanes())
                    primed = primed && lane->primed();
                if (!primed && !waited)
                    return;
                renderer.start(item->audioLanes(), t, duration());
                soundInUse = true;
            }
            phase = StartPhase::ring;
            phaseSince = clock.now();
        }
        if (phase == StartPhase::ring) {
            if (soundInUse && ring.readableFrames() < kPrefillFrames && clock.now() - phaseSince < kRingWait)
                return;
            phase = StartPhase::none;
            if (soundInUse) {
                output->start();
                pclock.start(t, rate, output.get());
            } else {
                pclock.start(t, rate);
            }
            continuous = true;
            for (auto& [token, o] : observers)
                o.bucket = -1;
            setStatus(TimeControlStatus::playing, WaitingReason::none);
            fireObservers(true);
        }
    }

    void reachEnd()
    {
        stopSound();
        pclock.stop();
        pclock.set(duration());
        rate = 0.0;
        phase = StartPhase::none;
        continuous = false;
        setStatus(TimeControlStatus::paused, WaitingReason::none);
        fireObservers(true);
        update();
    }

    void fail(const MediaError& error)
    {
        if (item)
            item->setError(error);
        stopSound();
        pclock.stop();
        rate = 0.0;
        phase = StartPhase::none;
        continuous = false;
        finishSeek(false);
        setStatus(TimeControlStatus::paused, WaitingReason::none);
        notifyStatus();
    }

    // The one place that moves the picture: lands seeks, presents due frames, requests the next.
    void update()
    {
        if (!item || item->error())
            return;
        if (!video()) {
            if (seek) {
                pclock.set(std::clamp(seek->time, 0.0, duration()));
                finishSeek(true);
                fireObservers(true);
            }
            if (status == TimeControlStatus::waitingToPlay)
                advanceStart();
            return;
        }
        if (status == TimeControlStatus::playing) {
            const double t = time();
            if (pclock.time() >= duration()) {
                reachEnd();
                return;
            }
            const std::int64_t need = indexAt(t);
            std::int64_t best = -1;
            for (const auto& [idx, slot] : frames) {
                if (idx > need)
                    break;
                if (slot.error && slot.gen == drawGen && idx > shownIdx) {
                    fail(*slot.error); // playback reached a frame that cannot be drawn
                    return;
                }
                if (slot.ready && slot.gen == drawGen && idx > shownIdx)
                    best = idx;
            }
            if (best >= 0)
                present(best);
            pumpRequests(need);
            return;
        }
        if (seek) {
            if (!tryLand())
                return;
        } else {
            const std::int64_t idx = indexAt(time());
            if (!shows(idx)) {
                if (isReady(idx))
                    present(idx);
                else if (const MediaError* e = failure(idx)) {
                    fail(*e);
                    return;
                } else if (inFlight < maxInFlight())
                    request(idx);
            }
        }
        if (status == TimeControlStatus::waitingToPlay) {
            // Compose the frames after the first one while the sound is prepared, so playback
            // starts with frames in hand.
            const std::int64_t idx = indexAt(time());
            if (shows(idx))
                pumpRequests(idx);
            advanceStart();
        }
    }

    void onTick()
    {
        if (output)
            output->pump();
        if (status == TimeControlStatus::waitingToPlay) {
            advanceStart();
            return;
        }
        if (status != TimeControlStatus::playing)
            return;
        update();
        if (status == TimeControlStatus::playing)
            fireObservers(false);
    }

    // Forgets everything composed or asked for the current item.
    void dropFrames()
    {
        frames.clear();
        inFlight = 0;
        shownIdx = -1;
        continuous = false;
        restartTiming();
        ++itemSerial;
    }
};

Player::Player()
    : Player(Options {})
{
}

Player::Player(Options options)
    : d(std::make_shared<Impl>(std::move(options)))
{
}

Player::~Player() = default;

void Player::play()
{
    setRate(1.0);
}

void Player::pause()
{
    setRate(0.0);
}

void Player::setRate(double rate)
{
    if (!std::isfinite(rate) || rate <= 0.0) {
        if (d->rate == 0.0 && d->status == TimeControlStatus::paused)
            return;
        const double t = d->time();
        d->rate = 0.0;
        d->stopSound();
        d->pclock.stop();
        d->pclock.set(t);
        d->phase = Impl::StartPhase::none;
        d->continuous = false;
        d->setStatus(TimeControlStatus::paused, WaitingReason::none);
        d->fireObservers(true);
        d->update();
        return;
    }
    if (d->rate == rate && d->status != TimeControlStatus::paused)
        return;
    if (d->item && d->item->error()) {
        d->notifyStatus();
        return;
    }
    d->rate = rate;
    d->beginPlayback();
}

double Player::rate() const
{
    return d->rate;
}

double Player::currentTime() const
{
    return d->time();
}

void Player::seek(double time, double toleranceBefore, double toleranceAfter, SeekCompletion completion)
{
    d->finishSeek(false);
    if (!std::isfinite(time))
        time = 0.0;
    const double t = std::clamp(time, 0.0, d->duration());
    if (!d->item || d->item->error()) {
        d->pclock.set(t);
        if (completion)
            d->scheduler.post([completion = std::move(completion)] { completion(false); });
        return;
    }
    d->seek = Impl::PendingSeek {
        t, std::max(0.0, toleranceBefore), std::max(0.0, toleranceAfter), std::move(completion)};
    d->pclock.set(t);
    if (d->rate > 0.0) {
        d->beginPlayback();
    } else {
        d->update();
    }
}

void Player::replaceCurrentItem(std::shared_ptr<PlayerItem> item)
{
    const double t = d->time();
    d->stopSound();
    if (d->video())
        d->video()->cancelAll();
    d->finishSeek(false);
    d->dropFrames();
    d->item = std::move(item);
    d->pclock.stop();
    d->pclock.set(std::clamp(t, 0.0, d->duration()));
    d->notifyStatus();
    if (d->item && d->item->error()) {
        d->rate = 0.0;
        d->phase = Impl::StartPhase::none;
        d->setStatus(TimeControlStatus::paused, WaitingReason::none);
        return;
    }
    if (d->rate > 0.0)
        d->beginPlayback();
    else
        d->update();
}

std::shared_ptr<PlayerItem> Player::currentItem() const
{
    return d->item;
}

void Player::redrawCurrentFrame()
{
    // While playing, the next frames are composed from the new state anyway.
    if (d->status == TimeControlStatus::playing)
        return;
    ++d->drawGen;
    for (auto it = d->frames.begin(); it != d->frames.end();)
        it = it->second.ready ? d->frames.erase(it) : std::next(it);
    d->update();
}

Player::Token Player::addPeriodicTimeObserver(double interval, TimeObserver fn)
{
    const Token token = ++d->nextToken;
    const double i = std::isfinite(interval) && interval > 0 ? interval : 0.25;
    d->observers[token] = Impl::Observer {i, std::move(fn), -1};
    return token;
}

void Player::removeTimeObserver(Token token)
{
    d->observers.erase(token);
}

Player::Token Player::addFrameSink(FrameSink sink)
{
    const Token token = ++d->nextToken;
    d->sinks[token] = sink;
    if (d->shown) {
        std::weak_ptr<Impl> weak = d;
        d->post([weak, token] {
            auto self = weak.lock();
            auto it = self->sinks.find(token);
            if (it != self->sinks.end() && self->shown)
                it->second(*self->shown);
        });
    }
    return token;
}

void Player::removeFrameSink(Token token)
{
    d->sinks.erase(token);
}

std::optional<PlayerFrame> Player::currentFrame() const
{
    return d->shown;
}

Player::TimeControlStatus Player::timeControlStatus() const
{
    return d->status;
}

Player::WaitingReason Player::reasonForWaiting() const
{
    return d->reason;
}

const char* Player::text(WaitingReason reason)
{
    switch (reason) {
    case WaitingReason::none:
        return "";
    case WaitingReason::noItemToPlay:
        return "no item to play";
    case WaitingReason::composingFrames:
        return "composing frames";
    case WaitingReason::bufferingSound:
        return "buffering sound";
    }
    return "";
}

std::optional<MediaError> Player::error() const
{
    return d->item ? d->item->error() : std::nullopt;
}

void Player::setStatusHandler(std::function<void()> handler)
{
    d->statusHandler = std::move(handler);
}

bool Player::hasAudioDevice() const
{
    return d->output && d->output->hasDevice();
}

Player::Stats Player::stats() const
{
    Stats s = d->counters;
    s.audioStarvedBuffers = d->renderer.starvedBuffers();
    s.audioUnderrunFrames = d->output ? d->output->underrunFrames() : 0;
    return s;
}

} // namespace tx
