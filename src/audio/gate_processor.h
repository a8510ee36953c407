// Noise gate with a peak follower, hold time and smoothed opening and closing; channel-linked.
#pragma once

#include "audio/audio_processor.h"

namespace tx {

class GateProcessor : public AudioProcessor {
public:
    explicit GateProcessor(double sr);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* const* buffers, int channels, int frames, const AudioFX& fx) override;

    float gain() const { return g_; }

private:
    double sr_;
    float env_ = 0; // peak follower, linear
    float g_ = 1; // current gain
    int holdLeft_ = 0; // samples
};

} // namespace tx
