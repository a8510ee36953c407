// "Punch Transient Shaper": fast against slow envelope ratios find attacks and sustains without a
// threshold; the amounts turn them into a smoothed gain offset of at most ±18 dB.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/env.h"

namespace tx {

class TransientKernel : public FXKernel {
public:
    enum Param { atk, sus, out };
    static FXSpec effectDef();

    using FXKernel::FXKernel;
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

private:
    Env fastA_, slowA_, fastR_, slowR_, smooth_;
};

} // namespace tx
