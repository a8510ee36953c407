// "Tube Drive": asymmetric exponential clipping (+1 for positive input, −0.8 for negative), a
// 12 Hz DC blocker for the offset that creates, and a treble tilt.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/kernels/stereo_shaper_kernel.h"

#include <cmath>

namespace tx {

class TubeKernel : public StereoShaperKernel {
public:
    enum Param { drive, tone, mix, out };
    static FXSpec effectDef();
    // The clipping curve: slope 1 at zero, saturating at +1 and −0.8.
    static float shape(float u) { return u >= 0 ? 1 - std::exp(-u) : (1 - std::exp(1.25f * u)) / -1.25f; }

    explicit TubeKernel(int paramCount)
        : StereoShaperKernel(paramCount, -999)
    {
    }
    // Designs the DC blockers; the tone filters follow at the next block.
    void prepare(double sampleRate, int maxFrames) override;
    void process(float* left, float* right, int frames) override;
};

} // namespace tx
