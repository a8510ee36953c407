// "Opto Leveler": a mean-square detector, a threshold set by the peak reduction, and a release
// that slows as the reduction deepens (80 ms at 0 dB up to 3 s).
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/env.h"

namespace tx {

class OptoKernel : public FXKernel {
public:
    enum Param { pr, gain, lim, mix };
    static FXSpec effectDef();

    using FXKernel::FXKernel;
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    // Current reduction in dB; render-thread state, read between blocks.
    float reduction() const { return gr_; }

private:
    Env det_;
    float gr_ = 0; // gain reduction in dB
    float att_ = 0.99f;
};

} // namespace tx
