// Eight-band equaliser with a 24 dB/octave low cut and high cut. Bands at (nearly) zero gain and
// cuts at the ends of the range are skipped, so an equaliser at its defaults is bit-transparent.
#pragma once

#include "audio/audio_processor.h"
#include "audio/biquad.h"
#include "audio/processor_math.h"

#include <array>
#include <vector>

namespace tx {

class EQProcessor : public AudioProcessor {
public:
    EQProcessor(double sr, int channels);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void setParameters(const AudioFX& fx) override;
    void process(float* const* buffers, int channels, int frames) override;

    const Biquad& band(int i) const { return bands_[std::size_t(i)]; }

private:
    double sr_;
    Biquad hp1_, hp2_, lp1_, lp2_;
    std::vector<Biquad> bands_;
    // Per band: its filter kind (from eqBands()) and whether it is a peak with its own width.
    std::array<Biquad::Kind, 8> kinds_ {};
    std::array<bool, 8> peak_ {};
    AtomicParam hp_, lp_;
    std::array<AtomicParam, 8> f_, g_, q_;
};

} // namespace tx
