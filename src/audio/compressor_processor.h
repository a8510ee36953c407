// Feed-forward compressor in the dB domain with a soft knee and make-up gain; channel-linked.
#pragma once

#include "audio/audio_processor.h"
#include "audio/processor_math.h"

namespace tx {

class CompressorProcessor : public AudioProcessor {
public:
    explicit CompressorProcessor(double sr);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void setParameters(const AudioFX& fx) override;
    void process(float* const* buffers, int channels, int frames) override;

private:
    double sr_;
    double env_ = -120; // detector level, dB
    AtomicParam threshold_, ratio_, knee_, makeup_, attack_, release_;
};

} // namespace tx
