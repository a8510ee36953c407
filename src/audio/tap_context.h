// The render state of one audio lane behind its processing tap: it turns the project's mix settings
// for its track into immutable LaneSnapshots (rebuild, on the editing side: main thread, build and
// export tasks, the tap's prepare) and mixes each buffer with the newest snapshot it can adopt
// without waiting (process, on the audio render thread or the export thread, one call at a time).
//
// Hand-over: a build stores its snapshot as `pending` and in `keep` under the gate; the render side
// try-locks the gate at the start of each buffer and adopts what is pending. A snapshot leaves
// `keep` only once a later build sees the render side has moved past it, so its memory and that of
// processors no longer used is always freed on the editing side. The render side never allocates,
// frees, waits or does I/O.
#pragma once

#include "audio/audio_segment.h"
#include "audio/lane_snapshot.h"
#include "audio/unfair_lock.h"
#include "model/project.h"
#include "platform/media/processing_tap.h"

#include <QHash>
#include <QUuid>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace tx {

class AudioTapRegistry;
class HVFX;

// One buffer of the platform's buffer list: a channel of a non-interleaved format, or all channels
// of an interleaved one (frames × channels samples).
struct TapBuffer {
    float* data = nullptr;
    std::size_t samples = 0;
};

class TapContext : public std::enable_shared_from_this<TapContext> {
public:
    // Builds and adopts the first snapshot. A playback context (not pinned) registers itself with
    // the registry (the shared one when none is given) so that edits reach it; an export context
    // keeps a copy of the project and mixes it for its whole life. Catalogue effects are made from
    // `effects` (null: none, such an effect passes its sound through), which the context keeps.
    static std::shared_ptr<TapContext> make(std::vector<AudioSegment> segments, const QUuid& trackID,
        const Project& project, bool pinned, std::shared_ptr<HVFX> effects,
        AudioTapRegistry* registry = nullptr);
    ~TapContext();
    TapContext(const TapContext&) = delete;
    TapContext& operator=(const TapContext&) = delete;

    // Editing side: builds a snapshot from the project and hands it over. A track missing from the
    // project builds nothing.
    void rebuild(const Project& project);
    // The tap's prepare: allocates the buffers for the format and up to maxFrames per call, makes
    // the processors afresh and rebuilds from the pinned or the live project.
    void prepare(const AudioFormat& format, int maxFrames);
    void unprepare();
    // Start of a buffer in composition seconds: the source's start when it is finite, else where
    // the previous buffer ended. A source start more than half a frame away from where the
    // previous buffer ended (a seek, a loop, a gap) is a jump: the next process() resets every
    // effect before it mixes.
    double clock(std::optional<double> sourceStart, int frames);
    // Render thread: mixes one buffer in place. t is the start of the source in it, composition
    // seconds.
    void process(std::span<TapBuffer> buffers, int frames, double t);
    // Frames by which the newest snapshot's effects make the lane late: in an export its longest
    // clip chain and the track's chain. An export tap reads its source that far ahead. Not on the
    // render thread.
    int latency() const;
    double sampleRate() const { return sr_; }

    bool needsRebuild() const { return poisoned_.load(std::memory_order_acquire); }
    const QUuid& trackID() const { return trackID_; }
    bool pinned() const { return pinned_.has_value(); }
    // The project an export context mixes; none for a playback context.
    const std::optional<Project>& pinnedProject() const { return pinned_; }

    // For inspection (any thread but the render thread).
    int generation() const;
    int acked() const;
    std::size_t keptSnapshots() const;
    // The newest snapshot built (pending or adopted); none before a build found the track.
    std::shared_ptr<const LaneSnapshot> latest() const;
    int meterSlot() const { return meterSlot_; }

private:
    TapContext(std::vector<AudioSegment> segments, const QUuid& trackID, const Project& project, bool pinned,
        std::shared_ptr<HVFX> effects);
    void adopt(); // gate held, or no render thread running
    std::shared_ptr<AudioProcessor> processorFor(
        const AudioFX& fx, QHash<QUuid, std::shared_ptr<AudioProcessor>>& built);

    // The steps of rebuild, buildLock_ held until the hand-over. One segment of the lane with its
    // clip's enabled effects.
    struct ClipChain {
        LaneSnapshot::Seg seg;
        std::vector<LaneSnapshot::Effect> chain;
    };
    // The lane's segments in time order, each with its clip's chain; segments of missing clips are left out.
    std::vector<ClipChain> clipChains(const Track& track);
    // The segments placed in one effect list, each chain padded to clipLatency in an export.
    std::vector<LaneSnapshot::Effect> laneEffects(
        std::vector<ClipChain>& chains, int clipLatency, std::vector<LaneSnapshot::Seg>& segs) const;
    // The next snapshot of the track; none when the project lacks the track.
    std::shared_ptr<const LaneSnapshot> build(const Project& project);
    // Stores the snapshot as pending (adopted at once while no buffer is mixed) and lets go of
    // those the render side has moved past.
    void handOver(std::shared_ptr<const LaneSnapshot> snapshot);

    // The steps of process, render thread. Points chans_ at the buffer's channels (copied out of an
    // interleaved buffer); false when the buffers do not hold `frames` of every channel.
    bool takeChannels(std::span<TapBuffer> buffers, int frames);
    void runChain(const LaneSnapshot& s, const LaneSnapshot::Seg& g, float* const* x, int frames);
    // Runs the clip chains sounding in the buffer; the segment whose gains rule it, and at what
    // time (tGain) its sound left the chains.
    const LaneSnapshot::Seg* runClipChains(const LaneSnapshot& s, int frames, double t, double& tGain);
    void processClipGain(const LaneSnapshot::Seg& seg, int frames, double t);
    void runTrack(const LaneSnapshot& s, int frames); // the track's effects and pan
    // Track volume, master, mute and solo; the buffer's peak, and whether every sample is finite.
    float applyTrackGain(const LaneSnapshot& s, int frames, bool& finite);

    const QUuid trackID_;
    const std::vector<AudioSegment> segments_;
    const std::optional<Project> pinned_;
    const std::shared_ptr<HVFX> effects_;
    int meterSlot_ = 0;

    // Format, written by prepare while no buffer is being processed.
    double sr_ = 44100;
    int channels_ = 2;
    bool interleaved_ = false;
    bool isFloat_ = true;
    std::vector<std::vector<float>> scratch_;
    int scratchCap_ = 0;
    std::vector<float> ramp_;
    std::vector<float*> chans_;
    std::vector<std::vector<float>> aux_; // where an export's outgoing clip chain rings out
    std::vector<float*> auxChans_;
    std::atomic<bool> running_ {false}; // between prepare and unprepare

    // Hand-over. pending_, keep_ and acked_ are guarded by gate_; current_ belongs to the render
    // side (and to prepare and the builds while it is not running).
    mutable UnfairLock gate_;
    std::shared_ptr<const LaneSnapshot> pending_;
    std::vector<std::shared_ptr<const LaneSnapshot>> keep_;
    int acked_ = -1;
    std::shared_ptr<const LaneSnapshot> current_;

    // Builds: generation_ and the processor maps are guarded by buildLock_.
    mutable std::mutex buildLock_;
    int generation_ = 0;
    QHash<QUuid, std::shared_ptr<AudioProcessor>> builtClip_;
    QHash<QUuid, std::shared_ptr<AudioProcessor>> builtTrack_;

    // Render side.
    int lastSeg_ = -1; // the segment whose effects ran last
    int lastGainSeg_ = -1; // the segment whose gains ran last
    float lastGain_ = -1;
    double nextT_ = -1;
    bool resetDue_ = false; // clock() saw a jump
    std::atomic<bool> poisoned_ {false};
};

} // namespace tx
