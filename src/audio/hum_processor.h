// Mains hum removal: notches at the 50 or 60 Hz fundamental and its overtones. The notches run in
// double precision: at a few thousandths of the sample rate, float coefficients misplace a narrow
// notch's zero by a good part of its width and leave the hum only 15 to 25 dB down.
#pragma once

#include "audio/audio_processor.h"
#include "audio/biquad.h"
#include "audio/processor_math.h"

#include <vector>

namespace tx {

class HumProcessor : public AudioProcessor {
public:
    HumProcessor(double sr, int channels);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void setParameters(const AudioFX& fx) override;
    void process(float* const* buffers, int channels, int frames) override;

    // Notch frequencies (Hz) the last call ran, in order; 0 past the last one.
    double notchFrequency(int i) const { return ran_[std::size_t(i)]; }

private:
    double sr_;
    std::vector<PreciseBiquad> notches_;
    std::vector<double> ran_;
    // What the notches were designed for; they are redesigned only when it changes.
    double designedBase_ = 0, designedQ_ = 0, designedRate_ = 0;
    int designedCount_ = 0;
    AtomicParam freq_, harmonics_, q_;
};

} // namespace tx
