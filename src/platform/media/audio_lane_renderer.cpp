/*
 * Renders a lane one buffer at a time. render() fixes the buffer's start sample, then the tap
 * pulls the decoded source through the getSourceAudio callbacks; without a usable tap render()
 * pulls it directly. The volume is applied last, to whatever the tap left in the channels.
 * position_, pulled_ and sourceOK_ carry state between render() and the callbacks, so a callback
 * is meaningful only during a render() call.
 */
#include "platform/media/audio_lane_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tx {

AudioLaneRenderer::AudioLaneRenderer(
    const CompositionTrack& track, const AudioMixInputParameters* parameters, AudioLaneDecoder::Mode mode)
    : trackID_(track.trackID())
    , params_(parameters ? *parameters : AudioMixInputParameters(track.trackID()))
    , decoder_(track, params_.audioTimePitchAlgorithm.value_or(TimePitchAlgorithm::spectral), mode)
{
}

AudioLaneRenderer::~AudioLaneRenderer()
{
    if (prepared_ && params_.audioTapProcessor)
        params_.audioTapProcessor->unprepare();
}

void AudioLaneRenderer::prepare(int maxFrames)
{
    if (prepared_ && maxFrames <= maxFrames_)
        return;
    // Growing the buffer size ends the earlier preparation first, so each prepare() of the tap is
    // paired with one unprepare().
    if (prepared_ && params_.audioTapProcessor)
        params_.audioTapProcessor->unprepare();
    maxFrames_ = maxFrames;
    if (params_.audioTapProcessor)
        params_.audioTapProcessor->prepare(maxFrames, AudioFormat {});
    prepared_ = true;
}

void AudioLaneRenderer::seek(double seconds)
{
    decoder_.seek(seconds);
}

bool AudioLaneRenderer::getSourceAudio(int frames, float* const* channels, double* startTime)
{
    if (startTime)
        *startTime = double(position_) / AudioLaneDecoder::kSampleRate;
    // A tap may pull more than once per buffer: only the first pull advances the source.
    if (pulled_) {
        // sourceOK_ stays as it was: a repeated pull does not count the buffer as late.
        std::memset(channels[0], 0, std::size_t(frames) * sizeof(float));
        std::memset(channels[1], 0, std::size_t(frames) * sizeof(float));
        return false;
    }
    pulled_ = true;
    sourceOK_ = decoder_.read(channels, frames, position_);
    return sourceOK_;
}

bool AudioLaneRenderer::getSourceAudioAhead(
    int frames, float* const* channels, std::int64_t ahead, double* startTime)
{
    if (startTime)
        *startTime = double(position_) / AudioLaneDecoder::kSampleRate;
    pulled_ = true;
    // A constant `ahead` keeps reads contiguous: with 512 ahead and 1024 frames, position 0 reads
    // 512 to 1535 and position 1024 starts at 1536. A changed one makes the decoder reposition.
    const bool ok = decoder_.read(channels, frames, position_ + std::max<std::int64_t>(0, ahead));
    sourceOK_ = sourceOK_ && ok;
    return ok;
}

bool AudioLaneRenderer::render(float* const* channels, int frames, double seconds)
{
    if (frames <= 0)
        return true;
    // Rounded, not truncated: a product just below a whole sample would land one sample early and
    // look like a jump to the decoder.
    position_ = std::llround(seconds * AudioLaneDecoder::kSampleRate);
    pulled_ = false;
    sourceOK_ = true;
    if (params_.audioTapProcessor && prepared_ && frames <= maxFrames_) {
        params_.audioTapProcessor->process(frames, channels, *this);
    } else {
        getSourceAudio(frames, channels, nullptr);
    }
    applyVolume(channels, frames, seconds);
    if (!sourceOK_)
        late_.fetch_add(1, std::memory_order_relaxed);
    return sourceOK_;
}

void AudioLaneRenderer::applyVolume(float* const* channels, int frames, double seconds)
{
    if (params_.ramps().empty())
        return;
    const double dt = 1.0 / AudioLaneDecoder::kSampleRate;
    const float v0 = params_.volumeAt(seconds);
    const float v1 = params_.volumeAt(seconds + (frames - 1) * dt);
    // Ramps are linear, so a buffer without a ramp boundary inside needs only its two ends.
    bool simple = true;
    for (const auto& r : params_.ramps()) {
        if ((r.start > seconds && r.start < seconds + frames * dt)
            || (r.end > seconds && r.end < seconds + frames * dt)) {
            simple = false;
            break;
        }
    }
    if (simple && v0 == 1.0f && v1 == 1.0f)
        return;
    for (int i = 0; i < frames; ++i) {
        // For v0 = 0, v1 = 1 and 5 frames the gains are 0, 0.25, 0.5, 0.75, 1. A single frame
        // takes v0, which avoids dividing by zero.
        const float g = simple ? v0 + (v1 - v0) * (frames > 1 ? float(i) / float(frames - 1) : 0.0f)
                               : params_.volumeAt(seconds + i * dt);
        channels[0][i] *= g;
        channels[1][i] *= g;
    }
}

} // namespace tx
