// Feed-forward compressor in the dB domain with a soft knee and make-up gain; channel-linked.
#pragma once

#include "audio/audio_processor.h"

namespace tx {

class CompressorProcessor : public AudioProcessor {
public:
    explicit CompressorProcessor(double sr);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* const* buffers, int channels, int frames, const AudioFX& fx) override;

private:
    double sr_;
    double env_ = -120; // detector level, dB
};

} // namespace tx
