// "12-Bit Grit": tanh drive, sample and hold at a reduced rate (phase accumulation, so the holds
// come at the exact average rate), quantisation to the bit depth and a fourth-order low-pass.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"

namespace tx {

class SP12Kernel : public FXKernel {
public:
    enum Param { bits, rate, filt, drive, mix };
    static FXSpec effectDef();

    using FXKernel::FXKernel;
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    // The held left value; render-thread state, read between blocks.
    float heldLeft() const { return hl_; }

private:
    double ph_ = 0; // hold phase in held samples
    float hl_ = 0, hr_ = 0;
    BQ f1L_, f2L_, f1R_, f2R_;
    float lastF_ = -1;
};

} // namespace tx
