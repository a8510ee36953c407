// "Tape Saturator": biased tanh soft clipping (the bias is compensated so silence stays silent),
// a head bump at 95 Hz and a treble loss that grow with the warmth.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/kernels/stereo_shaper_kernel.h"

namespace tx {

class TapeKernel : public StereoShaperKernel {
public:
    enum Param { drive, warm, out, mix };
    static FXSpec effectDef();

    explicit TapeKernel(int paramCount)
        : StereoShaperKernel(paramCount, -1)
    {
    }
    void process(float* left, float* right, int frames) override;
};

} // namespace tx
