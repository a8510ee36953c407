// Delay-line pitch shifter: two read taps sweep a 60 ms window half a cycle apart and are
// crossfaded with sine-squared gains, so each tap jumps where its gain is 0. The tempo is kept.
#pragma once

#include "audio/audio_processor.h"

#include <vector>

namespace tx {

class PitchProcessor : public AudioProcessor {
public:
    PitchProcessor(double sr, int channels);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* const* buffers, int channels, int frames, const AudioFX& fx) override;

private:
    double sr_;
    int channels_;
    std::vector<std::vector<float>> buf_; // 200 ms ring per channel
    std::size_t idx_ = 0;
    double phase_ = 0;
};

} // namespace tx
