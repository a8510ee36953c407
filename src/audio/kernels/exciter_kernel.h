// "Air Exciter": the band above the frequency is driven into tanh; a blend of |tanh| (even
// harmonics) and tanh (odd ones), high-passed again, is added to the whole dry signal.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/kernels/stereo_shaper_kernel.h"

namespace tx {

class ExciterKernel : public StereoShaperKernel {
public:
    enum Param { freq, drive, mix, even };
    static FXSpec effectDef();

    explicit ExciterKernel(int paramCount)
        : StereoShaperKernel(paramCount, -1)
    {
    }
    void process(float* left, float* right, int frames) override;
};

} // namespace tx
