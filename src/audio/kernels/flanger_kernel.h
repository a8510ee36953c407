// "Flanger": a short delay swept by a sine LFO with signed feedback, one delay line per side, the
// right sweep offset in phase by the Stereo angle.
#pragma once

#include "audio/delay_line.h"
#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/lfo.h"

namespace tx {

class FlangerKernel : public FXKernel {
public:
    enum Param { rate, depth, dly, fb, st, mix };
    static FXSpec effectDef();

    explicit FlangerKernel(int paramCount)
        : FXKernel(paramCount)
        , dl_(8)
        , dr_(8)
    {
    }
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

private:
    DelayLine dl_, dr_; // 25 ms once prepared
    LFO lfo_; // only its phase is used: the sweep is evaluated here for both sides
};

} // namespace tx
