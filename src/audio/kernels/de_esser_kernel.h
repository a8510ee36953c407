// "De-Esser": a band-pass sidechain of the mono sum measures the sibilance; only the part of each
// channel above 0.75 × the frequency is turned down, at most by the range.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"
#include "audio/kernels/env.h"

namespace tx {

class DeEsserKernel : public FXKernel {
public:
    enum Param { freq, thr, range, listen };
    static FXSpec effectDef();

    using FXKernel::FXKernel;
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    // The sidechain band-pass; render-thread state, read between blocks.
    const BQ& sidechain() const { return bp_; }

private:
    BQ bp_, hpL_, hpR_;
    Env env_, sm_;
    float lastF_ = -1;
};

} // namespace tx
