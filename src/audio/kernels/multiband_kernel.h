// "Multiband Compressor": three bands from Linkwitz-Riley crossovers (summing to an all-pass of
// the input), each with a hard-knee compressor against its own threshold, shared ratio and times,
// and its own gain.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/split3.h"

#include <array>

namespace tx {

class MultibandKernel : public FXKernel {
public:
    enum Param { lox, hix, thrL, thrM, thrH, ratio, atk, rel, gL, gM, gH, out };
    static FXSpec effectDef();

    using FXKernel::FXKernel;
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    // The smoothed reduction of band b (0 low, 1 mid, 2 high) in dB.
    float reduction(int b) const { return gr_[std::size_t(b)]; }

private:
    Split3 sL_, sR_;
    std::array<float, 3> gr_ {};
    float lastLo_ = -1;
    float lastHi_ = -1;
};

} // namespace tx
