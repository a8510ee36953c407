// Feedback delay of up to 1.6 s whose echoes pass a low-pass tone filter on every repeat; the dry
// signal is always kept at full level.
#pragma once

#include "audio/audio_processor.h"
#include "audio/biquad.h"
#include "audio/delay_line.h"
#include "audio/processor_math.h"

#include <vector>

namespace tx {

class DelayProcessor : public AudioProcessor {
public:
    DelayProcessor(double sr, int channels);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void setParameters(const AudioFX& fx) override;
    void process(float* const* buffers, int channels, int frames) override;

private:
    double sr_;
    int channels_;
    std::vector<DelayLine> lines_; // one per channel, 1.6 s once prepared
    int longest_ = 1; // the longest delay, in samples
    Biquad tone_;
    AtomicParam time_, feedback_, toneFreq_, mix_;
};

} // namespace tx
