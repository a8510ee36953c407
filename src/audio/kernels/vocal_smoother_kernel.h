// "Vocal Smoother": turns down a harsh band only while its share of the voice sticks out above its
// own long-term balance, and briefly softens sudden cracks of energy above 6 kHz.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/band_share.h"
#include "audio/kernels/bq.h"
#include "audio/kernels/env.h"

namespace tx {

class VocalSmootherKernel : public FXKernel {
public:
    enum Param { freq, amt, q, smooth, out };
    static FXSpec effectDef();

    using FXKernel::FXKernel;
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    // Harsh-band cut in dB for a band share `ratio` against the long-term `baseline`, at Amount
    // a in [0, 1]: 3a + 1 dB per dB above 1.3 × baseline, at most 12a dB.
    static float harshCutDB(float ratio, float baseline, float a);

    // Render-thread state, read between blocks.
    float baseline() const { return share_.baseline; }
    float harshGain() const { return g1_; }
    float crackGain() const { return g2_; }

private:
    BQ bpL_, bpR_; // harsh band per channel
    BandShare share_ {0.3f}; // harsh band on the mono detector
    BQ hfL_, hfR_, hfD_; // 6 kHz high-pass: the band the crack smoother reduces
    Env fastHF_, slowHF_;
    float g1_ = 1; // harsh-band gain
    float g2_ = 1; // crack gain
    float lastF_ = -1, lastQ_ = -1; // Harsh Zone and Width the band filters were built for
};

} // namespace tx
