// One audio lane of a mix, ready to be pulled: the lane's decoded source (AudioLaneDecoder), its
// processing tap and its volume over time, giving 48 kHz stereo float. The player's audio render
// thread and the export thread pull it; seek() and prepare() run while nobody pulls.
#pragma once

#include "platform/media/audio_lane_decoder.h"
#include "platform/media/audio_mix_input_parameters.h"
#include "platform/media/processing_tap.h"

#include <atomic>
#include <memory>
#include <vector>

namespace tx {

class CompositionTrack;

class AudioLaneRenderer : private TapSource {
public:
    // `parameters` may be null (volume 1, no tap, spectral).
    AudioLaneRenderer(const CompositionTrack& track, const AudioMixInputParameters* parameters,
        AudioLaneDecoder::Mode mode);
    ~AudioLaneRenderer() override;

    std::int32_t trackID() const { return trackID_; }
    // Prepares the tap for buffers of up to maxFrames; allocates. Call before the first render.
    void prepare(int maxFrames);
    void seek(double seconds);
    bool primed() const { return decoder_.primed(); }
    // The first source that could not be read (see AudioLaneDecoder::error), else the tap's
    // failure. Locks.
    std::optional<MediaError> error() const
    {
        if (auto e = decoder_.error())
            return e;
        return params_.audioTapProcessor ? params_.audioTapProcessor->failure() : std::nullopt;
    }
    // Writes `frames` frames for composition time `seconds` into channels[0] (left) and [1]
    // (right). Real-time mode: never allocates, locks or waits; false when the source was late
    // (that part is silence).
    bool render(float* const* channels, int frames, double seconds);
    // Buffers whose source was late.
    std::int64_t lateBuffers() const { return late_.load(std::memory_order_relaxed); }

private:
    bool getSourceAudio(int frames, float* const* channels, double* startTime) override;
    bool getSourceAudioAhead(
        int frames, float* const* channels, std::int64_t ahead, double* startTime) override;
    void applyVolume(float* const* channels, int frames, double seconds);

    std::int32_t trackID_;
    AudioMixInputParameters params_;
    AudioLaneDecoder decoder_;
    int maxFrames_ = 0;
    bool prepared_ = false;
    // Render-thread state for one call.
    std::int64_t position_ = 0;
    bool sourceOK_ = true;
    bool pulled_ = false;
    std::atomic<std::int64_t> late_ {0};
};

} // namespace tx
