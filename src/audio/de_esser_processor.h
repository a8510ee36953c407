// Split-band de-esser: a high-pass at the set frequency drives a fast detector, and only the upper
// band of a crossover is turned down. The crossover is an eighth-order Linkwitz-Riley split an
// octave below the set frequency: its two bands are in phase at every frequency and sum to an
// all-pass of the input, so the reduction lands on the band (from the set frequency up, within
// 0.1 dB of the asked amount) and the voice below keeps its level; below the threshold only the
// phase changes, never the level. No allocation after construction.
#pragma once

#include "audio/audio_processor.h"
#include "audio/biquad.h"
#include "audio/processor_math.h"

#include <vector>

namespace tx {

class DeEsserProcessor : public AudioProcessor {
public:
    DeEsserProcessor(double sr, int channels);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void setParameters(const AudioFX& fx) override;
    void process(float* const* buffers, int channels, int frames) override;

private:
    double sr_;
    int channels_;
    Biquad hp_; // the detector's band
    std::vector<Biquad> low_, high_; // the crossover: two fourth-order Butterworth filters each
    double env_ = -120; // dB
    std::vector<float> lowBand_, highBand_; // one sample per channel
    AtomicParam freq_, threshold_, amount_;
};

} // namespace tx
