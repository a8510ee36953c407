// "Noise Gate": a peak detector opens the gate above the threshold, a hold keeps it open, and the
// closed gain is the range below unity. Reports the detector level and the gain reduction.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/env.h"

namespace tx {

class GateKernel : public FXKernel {
public:
    enum Param { thr, range, atk, hold, rel };
    static FXSpec effectDef();

    using FXKernel::FXKernel;
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    float gain() const { return g_; }

private:
    Env det_;
    float g_ = 0; // gate gain
    int hold_ = 0; // remaining hold samples
};

} // namespace tx
