// Mains hum removal: notches at the 50 or 60 Hz fundamental and its overtones.
#pragma once

#include "audio/audio_processor.h"
#include "audio/biquad.h"

#include <vector>

namespace tx {

class HumProcessor : public AudioProcessor {
public:
    HumProcessor(double sr, int channels);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* const* buffers, int channels, int frames, const AudioFX& fx) override;

    // Notch frequencies (Hz) the last call ran, in order; 0 past the last one.
    double notchFrequency(int i) const { return ran_[std::size_t(i)]; }

private:
    double sr_;
    std::vector<Biquad> notches_;
    std::vector<double> ran_;
};

} // namespace tx
