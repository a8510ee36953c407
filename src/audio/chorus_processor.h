// Chorus: one delay line per channel read 7 ms plus a sine-modulated depth back, the channels'
// modulators a quarter cycle apart.
#pragma once

#include "audio/audio_processor.h"
#include "audio/delay_line.h"
#include "audio/processor_math.h"

#include <vector>

namespace tx {

class ChorusProcessor : public AudioProcessor {
public:
    ChorusProcessor(double sr, int channels);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void setParameters(const AudioFX& fx) override;
    void process(float* const* buffers, int channels, int frames) override;

private:
    double sr_;
    int channels_;
    std::vector<DelayLine> lines_; // one per channel, 50 ms once prepared
    double phase_ = 0; // modulator phase, cycles
    AtomicParam rate_, depth_, mix_;
};

} // namespace tx
