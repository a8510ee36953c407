// Split-band de-esser: a high-pass band drives a fast detector and only that band is turned down.
// The band buffer is sized in prepare(); a longer block is processed in pieces of that size, so
// process() never allocates.
#pragma once

#include "audio/audio_processor.h"
#include "audio/biquad.h"

#include <vector>

namespace tx {

class DeEsserProcessor : public AudioProcessor {
public:
    DeEsserProcessor(double sr, int channels);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* const* buffers, int channels, int frames, const AudioFX& fx) override;

private:
    void processPiece(float* const* buffers, int channels, int offset, int frames, double thr, double amount);

    double sr_;
    int channels_;
    Biquad hp_;
    double env_ = -120; // dB
    std::vector<std::vector<float>> high_; // high band per channel
};

} // namespace tx
