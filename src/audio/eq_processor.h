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

    const Biquad& band(int i) const { return sections_[std::size_t(4 + i)]; }

private:
    double sr_;
    // One filter per stage of eqStages(), in its order.
    std::vector<Biquad> sections_;
    AtomicParam hp_, lp_;
    std::array<AtomicParam, 8> f_, g_, q_;
};

} // namespace tx
