// "Studio Compressor": a feed-forward compressor on the louder channel's peak, with a quadratic
// soft knee centred on the threshold and optional automatic make-up. Its static curve is shared with
// the bus compressor.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"

namespace tx {

class StudioCompKernel : public FXKernel {
public:
    enum Param { thr, ratio, atk, rel, knee, makeup, autoGain, mix };
    static FXSpec effectDef();

    // Output level in dB for input level x in dB; threshold and knee width in dB. A ratio below 1
    // counts as 1; a knee of 0.01 dB or less is a hard corner.
    static float curve(float x, float thr, float ratio, float knee);
    // Half the reduction a full-scale signal would receive, in dB (never negative).
    static float autoMakeup(float thr, float ratio);

    using FXKernel::FXKernel;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    // The smoothed gain reduction in dB.
    float reduction() const { return gr_; }

private:
    float gr_ = 0;
};

} // namespace tx
