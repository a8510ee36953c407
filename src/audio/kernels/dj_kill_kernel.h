// "DJ Kill EQ": a three-band isolator whose band gains glide to their targets (kills are
// click-free), followed by a one-knob low-pass ← → high-pass state-variable filter.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/split3.h"
#include "audio/kernels/svf.h"

#include <array>

namespace tx {

class DJKillKernel : public FXKernel {
public:
    enum Param { low, mid, high, kl, km, kh, lox, hix, filt, res };
    static FXSpec effectDef();

    explicit DJKillKernel(int paramCount)
        : FXKernel(paramCount)
    {
    }
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

private:
    Split3 sL_, sR_;
    SVF fL_, fR_;
    // Values the crossovers and the filter were designed for; impossible values design them anew.
    float lastLo_ = -1, lastHi_ = -1, lastF_ = -999, lastRes_ = -1;
    std::array<float, 3> gs_ {1, 1, 1}; // smoothed low, mid and high gains
};

} // namespace tx
