// The sound of a composition through its audio mix: one AudioLaneRenderer per audio track, summed
// into 48 kHz stereo float. The export session pulls it offline; a player may pull it (or its
// lanes) in real time.
#pragma once

#include "platform/media/audio_lane_renderer.h"
#include "platform/media/audio_mix.h"
#include "platform/media/composition.h"

#include <memory>
#include <optional>
#include <vector>

namespace tx {

class AudioMixRenderer {
public:
    AudioMixRenderer(const Composition& composition, const std::optional<AudioMix>& mix,
        AudioLaneDecoder::Mode mode, std::optional<TimePitchAlgorithm> defaultAlgorithm = std::nullopt);

    const std::vector<std::shared_ptr<AudioLaneRenderer>>& lanes() const { return lanes_; }
    // Allocates the scratch buffers and prepares every lane's tap.
    void prepare(int maxFrames);
    void seek(double seconds);
    bool primed() const;
    // The first lane source that could not be read (a missing or damaged file), or lane whose tap
    // failed (AudioLaneRenderer::error). Locks: not for the real-time thread.
    std::optional<MediaError> error() const;
    // The sum of all lanes for `frames` frames at `seconds`; false when a lane was late.
    bool render(float* left, float* right, int frames, double seconds);

private:
    std::vector<std::shared_ptr<AudioLaneRenderer>> lanes_;
    std::vector<float> scratch_[2];
    int maxFrames_ = 0;
};

} // namespace tx
