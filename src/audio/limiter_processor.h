// Peak limiter without look-ahead: instant attack, smooth release, and a hard clamp at the
// ceiling so that no output sample exceeds it, even at the start of a burst.
#pragma once

#include "audio/audio_processor.h"
#include "audio/processor_math.h"

namespace tx {

class LimiterProcessor : public AudioProcessor {
public:
    explicit LimiterProcessor(double sr);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void setParameters(const AudioFX& fx) override;
    void process(float* const* buffers, int channels, int frames) override;

private:
    double sr_;
    float gain_ = 1;
    AtomicParam ceiling_, inputGain_, release_;
};

} // namespace tx
