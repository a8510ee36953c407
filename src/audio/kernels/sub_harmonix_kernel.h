// "Sub Harmonics": the second and third harmonics of the low band (Chebyshev polynomials of the
// level-normalised bass), band-limited and added back, optionally with part of the bass removed.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"
#include "audio/kernels/env.h"

namespace tx {

class SubHarmonixKernel : public FXKernel {
public:
    enum Param { freq, amt, orig, out };
    static FXSpec effectDef();

    using FXKernel::FXKernel;
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

private:
    BQ lp1_, lp2_; // isolate the bass band
    BQ hHP_, hLP_; // band-limit the generated harmonics
    Env env_;
    float lastF_ = -1;
};

} // namespace tx
