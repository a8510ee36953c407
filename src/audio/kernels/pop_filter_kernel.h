// "Pop Filter": catches plosive blasts and thumps, sudden low-frequency energy out of proportion to
// the rest of the voice, and turns down only the band below the frequency while they last.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"
#include "audio/kernels/env.h"

namespace tx {

class PopFilterKernel : public FXKernel {
public:
    enum Param { sens, freq, red, rel };
    static FXSpec effectDef();

    using FXKernel::FXKernel;
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    // Low-band reduction in dB asked for by a low band `excessDB` above the ratio threshold:
    // at least 3 dB, 1.5 dB more per dB of excess, at most maxDB.
    static float reductionDB(float excessDB, float maxDB);

    // Render-thread state, read between blocks.
    float gain() const { return g_; }
    const BQ& band() const { return lp1L_; }

private:
    BQ lp1L_, lp2L_, lp1R_, lp2R_; // the band that is reduced, two sections per channel
    BQ det1_, det2_; // the same cascade on the detector signal
    Env lfEnv_, restEnv_;
    float g_ = 1; // applied low-band gain
    float lastF_ = -1;
};

} // namespace tx
