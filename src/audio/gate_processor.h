// Noise gate with a peak follower, hold time and smoothed opening and closing; channel-linked.
#pragma once

#include "audio/audio_processor.h"
#include "audio/processor_math.h"

namespace tx {

class GateProcessor : public AudioProcessor {
public:
    explicit GateProcessor(double sr);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void setParameters(const AudioFX& fx) override;
    void process(float* const* buffers, int channels, int frames) override;

    float gain() const { return g_; }

private:
    double sr_;
    float env_ = 0; // peak follower, linear
    float g_ = 1; // current gain
    int holdLeft_ = 0; // samples
    AtomicParam threshold_, range_, attack_, hold_, release_;
};

} // namespace tx
