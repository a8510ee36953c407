#include "audio/tap_context.h"

#include "audio/audio_health.h"
#include "audio/audio_processors.h"
#include "audio/audio_tap_registry.h"
#include "audio/decibels.h"
#include "audio/meter_store.h"
#include "editor/live_project.h"
#include "model/fade_gain.h"

#include <algorithm>
#include <cmath>

namespace tx {

namespace {

// What `current` holds before the first adoption. Never freed, so the render side may let go of it.
const std::shared_ptr<const LaneSnapshot>& emptySnapshot()
{
    static const auto* empty
        = new std::shared_ptr<const LaneSnapshot>(std::make_shared<const LaneSnapshot>());
    return *empty;
}

void scale(float* x, int n, float g)
{
    for (int i = 0; i < n; ++i)
        x[i] *= g;
}

void multiply(float* x, const float* g, int n)
{
    for (int i = 0; i < n; ++i)
        x[i] *= g[i];
}

// A plain delay of `frames` frames that an export puts after a clip's effects, so that the clip
// comes out as late as the lane's longest clip chain. Allocates only when made.
class PadProcessor : public AudioProcessor {
public:
    PadProcessor(int frames, int channels)
        : frames_(frames)
        , lines_(std::size_t(std::max(channels, 1)), std::vector<float>(std::size_t(frames), 0.0f))
    {
    }
    void prepare(double, int) override { reset(); }
    void reset() override
    {
        for (auto& l : lines_)
            std::fill(l.begin(), l.end(), 0.0f);
        pos_ = 0;
    }
    void setParameters(const AudioFX&) override { }
    void process(float* const* buffers, int channels, int frames) override
    {
        const int count = std::min(channels, int(lines_.size()));
        int pos = pos_;
        for (int c = 0; c < count; ++c) {
            float* line = lines_[std::size_t(c)].data();
            float* x = buffers[c];
            pos = pos_;
            for (int i = 0; i < frames; ++i) {
                std::swap(x[i], line[pos]);
                if (++pos == frames_)
                    pos = 0;
            }
        }
        pos_ = pos;
    }
    int latencySamples() const override { return frames_; }

private:
    int frames_;
    std::vector<std::vector<float>> lines_;
    int pos_ = 0;
};

// The segment holding tMid, trying the cursor and its successor before a binary search; the cursor
// follows a hit. Render thread.
const LaneSnapshot::Seg* segmentAt(const std::vector<LaneSnapshot::Seg>& segs, double tMid, int& cursor)
{
    const int count = int(segs.size());
    const auto holds = [&](int i) {
        return i >= 0 && i < count && tMid >= segs[std::size_t(i)].start && tMid < segs[std::size_t(i)].end;
    };
    if (holds(cursor))
        return &segs[std::size_t(cursor)];
    if (holds(cursor + 1))
        return &segs[std::size_t(++cursor)];
    int lo = 0, hi = count - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const auto& m = segs[std::size_t(mid)];
        if (tMid < m.start)
            hi = mid - 1;
        else if (tMid >= m.end)
            lo = mid + 1;
        else {
            cursor = mid;
            return &m;
        }
    }
    return nullptr;
}

int chainLatency(const std::vector<LaneSnapshot::Effect>& chain)
{
    int sum = 0;
    for (const auto& [processor, fx] : chain)
        sum += processor->latencySamples();
    return sum;
}

// A segment's mix settings from its clip; its place in the lane's effect list is set later.
LaneSnapshot::Seg segmentOf(const AudioSegment& segment, const Clip& clip)
{
    LaneSnapshot::Seg seg;
    seg.start = segment.start;
    seg.end = segment.end;
    seg.clipStart = clip.start;
    seg.clipDur = clip.duration;
    seg.gain = dbToGain(clip.gainDB.value_or(0));
    seg.fadeIn = clip.fadeIn.value_or(0);
    seg.fadeOut = clip.fadeOut.value_or(0);
    std::tie(seg.panL, seg.panR) = LaneSnapshot::balance(clip.pan);
    seg.panned = LaneSnapshot::pans(clip.pan);
    seg.volKeys.assign(clip.volume.keys.begin(), clip.volume.keys.end());
    std::stable_sort(seg.volKeys.begin(), seg.volKeys.end(),
        [](const Keyframed::Key& a, const Keyframed::Key& b) { return a.t < b.t; });
    seg.volValue = clip.volume.value;
    seg.muted = clip.muted;
    return seg;
}

} // namespace

std::shared_ptr<TapContext> TapContext::make(std::vector<AudioSegment> segments, const QUuid& trackID,
    const Project& project, bool pinned, std::shared_ptr<HVFX> effects, AudioTapRegistry* registry)
{
    std::shared_ptr<TapContext> ctx(
        new TapContext(std::move(segments), trackID, project, pinned, std::move(effects)));
    if (!pinned)
        (registry ? *registry : AudioTapRegistry::shared()).add(ctx);
    return ctx;
}

TapContext::TapContext(std::vector<AudioSegment> segments, const QUuid& trackID, const Project& project,
    bool pinned, std::shared_ptr<HVFX> effects)
    : trackID_(trackID)
    , segments_(std::move(segments))
    , pinned_(pinned ? std::optional<Project>(project) : std::nullopt)
    , effects_(std::move(effects))
    , meterSlot_(MeterStore::shared().slot(trackID))
    , current_(emptySnapshot())
{
    // No render thread exists yet: the first build is adopted directly.
    rebuild(project);
}

TapContext::~TapContext() = default;

std::shared_ptr<AudioProcessor> TapContext::processorFor(
    const AudioFX& fx, QHash<QUuid, std::shared_ptr<AudioProcessor>>& built)
{
    auto& p = built[fx.id];
    if (!p) {
        p = AudioProcessors::make(fx, sr_, channels_, effects_.get());
        // Processors are made ready for 8192 frames; a larger callback needs more room.
        if (scratchCap_ > AudioProcessor::minPreparedFrames)
            p->prepare(sr_, scratchCap_);
    }
    // The render thread may be running this processor in the snapshot it mixes: the new values
    // reach it from its next buffer on, possibly a buffer before this build's snapshot is adopted.
    p->setParameters(fx);
    return p;
}

std::vector<TapContext::ClipChain> TapContext::clipChains(const Track& track)
{
    auto sorted = segments_;
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const AudioSegment& a, const AudioSegment& b) { return a.start < b.start; });

    // The first clip of each id, found once: a lane of a long track has thousands of segments.
    QHash<QUuid, const Clip*> clips;
    clips.reserve(track.clips.size());
    for (const Clip& c : track.clips)
        if (!clips.contains(c.id))
            clips.insert(c.id, &c);

    std::vector<ClipChain> out;
    out.reserve(sorted.size());
    for (const auto& segment : sorted) {
        const Clip* clip = clips.value(segment.clipID);
        if (!clip)
            continue;
        ClipChain& made = out.emplace_back();
        if (clip->audioFX)
            for (const auto& effect : *clip->audioFX)
                if (effect.enabled)
                    made.chain.emplace_back(processorFor(effect, builtClip_), effect);
        made.seg = segmentOf(segment, *clip);
    }
    return out;
}

std::vector<LaneSnapshot::Effect> TapContext::laneEffects(
    std::vector<ClipChain>& chains, int clipLatency, std::vector<LaneSnapshot::Seg>& segs) const
{
    std::vector<LaneSnapshot::Effect> fx;
    segs.reserve(chains.size());
    for (ClipChain& c : chains) {
        LaneSnapshot::Seg& seg = segs.emplace_back(std::move(c.seg));
        seg.fxFirst = int(fx.size());
        const int pad = clipLatency - chainLatency(c.chain);
        std::move(c.chain.begin(), c.chain.end(), std::back_inserter(fx));
        if (pinned_ && pad > 0)
            fx.emplace_back(std::make_shared<PadProcessor>(pad, channels_), AudioFX {});
        seg.fxCount = int(fx.size()) - seg.fxFirst;
    }
    return fx;
}

std::shared_ptr<const LaneSnapshot> TapContext::build(const Project& project)
{
    std::lock_guard build(buildLock_);
    if (poisoned_.load(std::memory_order_acquire)) {
        builtClip_.clear();
        builtTrack_.clear();
    }
    const auto track = std::find_if(
        project.tracks.begin(), project.tracks.end(), [&](const Track& t) { return t.id == trackID_; });
    if (track == project.tracks.end())
        return nullptr;

    std::vector<ClipChain> chains = clipChains(*track);
    // An export pads every clip chain to the lane's longest one with a plain delay, so that all
    // clips come out equally late and one read-ahead takes the lot off. Playback keeps its
    // chains as they are.
    int clipLatency = 0;
    for (const auto& c : chains)
        clipLatency = std::max(clipLatency, chainLatency(c.chain));
    std::vector<LaneSnapshot::Seg> segs;
    std::vector<LaneSnapshot::Effect> fx = laneEffects(chains, clipLatency, segs);

    std::vector<LaneSnapshot::Effect> trackFX;
    if (track->audioFX)
        for (const auto& effect : *track->audioFX)
            if (effect.enabled)
                trackFX.emplace_back(processorFor(effect, builtTrack_), effect);

    // Solo looks at every track, video tracks included.
    const bool anySolo
        = std::any_of(project.tracks.begin(), project.tracks.end(), [](const Track& t) { return t.solo; });
    const bool audible = !track->muted && (!anySolo || track->solo);

    const int g = generation_ + 1;
    auto made = std::make_shared<LaneSnapshot>(g, std::move(segs), std::move(fx), std::move(trackFX),
        track->pan, float(track->volume), float(project.masterVolume.value_or(1)), audible);
    made->clipLatency = pinned_ ? clipLatency : 0;
    made->trackLatency = chainLatency(made->trackFX);
    generation_ = g;
    return made;
}

void TapContext::handOver(std::shared_ptr<const LaneSnapshot> snapshot)
{
    // Snapshots the render side has moved past are released here, after the gate is let go.
    std::vector<std::shared_ptr<const LaneSnapshot>> released;
    std::shared_ptr<const LaneSnapshot> replaced;
    gate_.withLock([&] {
        keep_.push_back(snapshot);
        if (running_.load(std::memory_order_relaxed)) {
            pending_ = std::move(snapshot);
        } else {
            // No buffer is being mixed (not prepared, or stopped): adopt at once, so builds made
            // while paused do not pile up in `keep`.
            pending_.reset();
            replaced = std::exchange(current_, std::move(snapshot));
            acked_ = current_->generation;
            poisoned_.store(false, std::memory_order_release);
        }
        const auto old = std::stable_partition(
            keep_.begin(), keep_.end(), [&](const auto& s) { return s->generation >= acked_; });
        std::move(old, keep_.end(), std::back_inserter(released));
        keep_.erase(old, keep_.end());
    });
}

void TapContext::rebuild(const Project& project)
{
    if (auto snapshot = build(project))
        handOver(std::move(snapshot));
}

void TapContext::adopt()
{
    current_ = std::move(pending_);
    pending_.reset();
    acked_ = current_->generation;
    poisoned_.store(false, std::memory_order_release);
}

void TapContext::prepare(const AudioFormat& format, int maxFrames)
{
    {
        std::lock_guard build(buildLock_);
        sr_ = format.sampleRate > 0 ? format.sampleRate : 44100;
        channels_ = format.channels >= 2 ? format.channels : 1;
        interleaved_ = format.channels >= 2 && format.interleaved;
        isFloat_ = format.isFloat;
        scratchCap_ = std::max(AudioProcessor::minPreparedFrames, maxFrames);
        scratch_.assign(std::size_t(channels_), std::vector<float>(std::size_t(scratchCap_), 0.0f));
        aux_.assign(std::size_t(channels_), std::vector<float>(std::size_t(scratchCap_), 0.0f));
        auxChans_.clear();
        for (auto& a : aux_)
            auxChans_.push_back(a.data());
        ramp_.assign(std::size_t(scratchCap_), 1.0f);
        chans_.clear();
        for (auto& s : scratch_)
            chans_.push_back(s.data());
        // Processors are made afresh at the new rate and channel count.
        builtClip_.clear();
        builtTrack_.clear();
    }
    lastSeg_ = -1;
    lastGainSeg_ = -1;
    lastGain_ = -1;
    nextT_ = -1;
    resetDue_ = false;
    rebuild(pinned_ ? *pinned_ : LiveProject::shared().project());
    gate_.withLock([&] {
        if (pending_)
            adopt();
        running_.store(true, std::memory_order_relaxed);
    });
    AudioHealth::shared().tapOpened();
}

void TapContext::unprepare()
{
    gate_.withLock([&] { running_.store(false, std::memory_order_relaxed); });
    AudioHealth::shared().tapClosed();
}

double TapContext::clock(std::optional<double> sourceStart, int frames)
{
    const bool given = sourceStart && std::isfinite(*sourceStart);
    const double t = given ? *sourceStart : std::max(nextT_, 0.0);
    if (given && nextT_ >= 0 && std::abs(t - nextT_) > 0.5 / sr_)
        resetDue_ = true;
    nextT_ = t + double(frames) / sr_;
    return t;
}

int TapContext::generation() const
{
    std::lock_guard build(buildLock_);
    return generation_;
}

int TapContext::acked() const
{
    return gate_.withLock([&] { return acked_; });
}

std::size_t TapContext::keptSnapshots() const
{
    return gate_.withLock([&] { return keep_.size(); });
}

std::shared_ptr<const LaneSnapshot> TapContext::latest() const
{
    return gate_.withLock([&] { return keep_.empty() ? nullptr : keep_.back(); });
}

int TapContext::latency() const
{
    const auto s = latest();
    return s ? s->clipLatency + s->trackLatency : 0;
}

// Render thread from here on: no allocation, no lock beyond the gate's try, no I/O.

void TapContext::processClipGain(const LaneSnapshot::Seg& seg, int frames, double t)
{
    const double lt = t - seg.clipStart;
    float g0 = 0, g1 = 0;
    if (!seg.muted) {
        g0 = float(seg.volume(lt));
        g1 = float(seg.volume(lt + double(frames) / sr_));
    }
    if (seg.fadeIn <= 0 && seg.fadeOut <= 0 && g0 == g1) {
        const float g = g0 * seg.gain;
        if (g != 1)
            for (int c = 0; c < channels_; ++c)
                scale(chans_[std::size_t(c)], frames, g);
        return;
    }
    if (ramp_.empty())
        return;
    float* y = ramp_.data();
    const double dt = 1 / sr_;
    const float slope = (g1 - g0) / float(frames);
    for (int i = 0; i < frames; ++i) {
        const double li = double(i) * dt + t - seg.clipStart;
        float v = (g0 + float(i) * slope) * seg.gain;
        const FadeGain fade = FadeGain::at(seg.fadeIn, seg.fadeOut, seg.clipDur, li);
        v *= float(fade.in);
        v *= float(fade.out);
        y[i] = v;
    }
    for (int c = 0; c < channels_; ++c)
        multiply(chans_[std::size_t(c)], y, frames);
}

bool TapContext::takeChannels(std::span<TapBuffer> buffers, int frames)
{
    const int channels = channels_;
    if (interleaved_) {
        if (buffers.empty() || !buffers[0].data || int(scratch_.size()) != channels
            || buffers[0].samples < std::size_t(frames) * std::size_t(channels))
            return false;
        const float* data = buffers[0].data;
        for (int c = 0; c < channels; ++c) {
            float* dst = scratch_[std::size_t(c)].data();
            for (int i = 0; i < frames; ++i)
                dst[i] = data[std::size_t(i) * std::size_t(channels) + std::size_t(c)];
            chans_[std::size_t(c)] = dst;
        }
        return true;
    }
    int taken = 0;
    for (const auto& b : buffers) {
        if (taken >= channels || !b.data || b.samples < std::size_t(frames))
            break;
        chans_[std::size_t(taken++)] = b.data;
    }
    return taken >= channels;
}

// Effects run even on a muted clip, so their state stays continuous.
void TapContext::runChain(const LaneSnapshot& s, const LaneSnapshot::Seg& g, float* const* x, int frames)
{
    for (int i = g.fxFirst; i < g.fxFirst + g.fxCount; ++i) {
        s.fx[std::size_t(i)].first->process(x, channels_, frames);
    }
}

const LaneSnapshot::Seg* TapContext::runClipChains(const LaneSnapshot& s, int frames, double t, double& tGain)
{
    const int channels = channels_;
    float* const* chans = chans_.data();
    const double half = 0.5 * double(frames) / sr_;
    tGain = t;
    if (s.clipLatency == 0) {
        // The segment sounding at the middle of the buffer rules the whole buffer.
        const LaneSnapshot::Seg* gainSeg = segmentAt(s.segs, t + half, lastSeg_);
        if (gainSeg)
            runChain(s, *gainSeg, chans, frames);
        return gainSeg;
    }
    // Frames of this buffer before composition time `at`, its first frame being at `from`.
    const auto framesBefore = [&](double at, double from) {
        return int(std::clamp(std::ceil((at - from) * sr_), 0.0, double(frames)));
    };
    // An export pads every clip chain to the longest, so the sound leaving the chains is
    // clipLatency older than the source going in. A chain takes its clip's source from its first
    // frame and keeps running on silence until its clip's sound has left it: at a change of
    // clip the outgoing chain rings out beside the incoming one and hands over at its clip's
    // end. The clip gains follow the sound, the middle of the buffer ruling it.
    tGain = t - double(s.clipLatency) / sr_;
    const LaneSnapshot::Seg* in = segmentAt(s.segs, t + double(frames - 1) / sr_, lastSeg_);
    const LaneSnapshot::Seg* out = segmentAt(s.segs, tGain, lastGainSeg_);
    const LaneSnapshot::Seg* gainSeg = segmentAt(s.segs, tGain + half, lastGainSeg_);
    const bool handOver = out && out != in && int(aux_.size()) == channels;
    if (handOver) {
        const int own = framesBefore(out->end, t);
        for (int c = 0; c < channels; ++c) {
            float* a = auxChans_[std::size_t(c)];
            std::copy_n(chans[c], own, a);
            std::fill(a + own, a + frames, 0.0f);
        }
        runChain(s, *out, auxChans_.data(), frames);
    }
    if (in) {
        if (in != out)
            for (int c = 0; c < channels; ++c)
                std::fill_n(chans[c], framesBefore(in->start, t), 0.0f);
        runChain(s, *in, chans, frames);
    }
    if (handOver)
        for (int c = 0; c < channels; ++c)
            std::copy_n(auxChans_[std::size_t(c)], framesBefore(out->end, tGain), chans[c]);
    return gainSeg;
}

void TapContext::runTrack(const LaneSnapshot& s, int frames)
{
    float* const* chans = chans_.data();
    for (const auto& effect : s.trackFX)
        effect.first->process(chans, channels_, frames);
    if (s.trackPanned && channels_ >= 2) {
        scale(chans[0], frames, s.trackPanL);
        scale(chans[1], frames, s.trackPanR);
    }
}

float TapContext::applyTrackGain(const LaneSnapshot& s, int frames, bool& finite)
{
    // Track volume, master, mute and solo glide over one buffer; the first buffer after prepare
    // starts at its target.
    const float target = (s.audible ? s.trackVolume : 0.0f) * s.master;
    const float from = lastGain_ >= 0 ? lastGain_ : target;
    lastGain_ = target;
    const bool ramped = from != target && !ramp_.empty();
    if (ramped) {
        const float step = (target - from) / float(frames);
        for (int i = 0; i < frames; ++i)
            ramp_[std::size_t(i)] = from + float(i) * step;
    }
    float peak = 0;
    finite = true;
    for (int c = 0; c < channels_; ++c) {
        float* x = chans_[std::size_t(c)];
        if (ramped)
            multiply(x, ramp_.data(), frames);
        else if (target != 1)
            scale(x, frames, target);
        float sum = 0;
        for (int i = 0; i < frames; ++i) {
            peak = std::max(peak, std::abs(x[i]));
            sum += x[i];
        }
        finite = finite && std::isfinite(sum);
    }
    return peak;
}

void TapContext::process(std::span<TapBuffer> buffers, int frames, double t)
{
    if (frames <= 0 || !isFloat_ || frames > scratchCap_)
        return;
    const auto started = MachClock::now();

    if (gate_.tryLock()) {
        if (pending_)
            adopt();
        gate_.unlock();
    }
    // `keep` (or the never-freed empty snapshot) holds s for as long as it can be current.
    const LaneSnapshot& s = *current_;
    // After a jump every effect of the mix starts clean, as after prepare: no tail of the sound
    // before the jump rings on after it.
    if (resetDue_) {
        resetDue_ = false;
        for (const auto& effect : s.fx)
            effect.first->reset();
        for (const auto& effect : s.trackFX)
            effect.first->reset();
    }
    if (!takeChannels(buffers, frames))
        return;
    const int channels = channels_;
    float* const* chans = chans_.data();

    double tGain = t;
    if (const LaneSnapshot::Seg* gainSeg = runClipChains(s, frames, t, tGain)) {
        processClipGain(*gainSeg, frames, tGain);
        if (gainSeg->panned && channels >= 2) {
            scale(chans[0], frames, gainSeg->panL);
            scale(chans[1], frames, gainSeg->panR);
        }
    }
    runTrack(s, frames);
    bool finite = true;
    float peak = applyTrackGain(s, frames, finite);

    // One bad number from any stage silences the buffer until a new snapshot brings fresh
    // processors.
    if (!finite || !std::isfinite(peak)) {
        for (int c = 0; c < channels; ++c)
            std::fill_n(chans[c], frames, 0.0f);
        poisoned_.store(true, std::memory_order_release);
        peak = 0;
        if (interleaved_)
            std::fill_n(buffers[0].data, std::size_t(frames) * std::size_t(channels), 0.0f);
    }

    if (s.audible)
        MeterStore::shared().report(meterSlot_, peak);

    if (interleaved_) {
        float* data = buffers[0].data;
        for (int c = 0; c < channels; ++c) {
            const float* src = chans[c];
            for (int i = 0; i < frames; ++i)
                data[std::size_t(i) * std::size_t(channels) + std::size_t(c)] = src[i];
        }
    }

    const auto budget = std::int64_t(double(frames) / sr_ * 1e9);
    AudioHealth::shared().served(frames, MachClock::nanos(started), budget);
}

} // namespace tx
