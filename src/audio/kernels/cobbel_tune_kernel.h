// "Cobbel Tune": follows a monophonic voice with a PitchTracker and pulls each voiced estimate
// toward the nearest note of the key and scale through one GrainShifter per channel. The retune
// time grows with Humanize while a note is held; unvoiced passages relax the correction by half
// at every estimate.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/delay_line.h"
#include "audio/kernels/grain_shifter.h"
#include "audio/kernels/pitch_tracker.h"
#include "audio/kernels/retune_glide.h"

#include <cmath>

namespace tx {

class CobbelTuneKernel : public FXKernel {
public:
    enum Param { key, scale, speed, human, amt, mix };
    static FXSpec effectDef();
    explicit CobbelTuneKernel(int paramCount)
        : FXKernel(paramCount)
        , shL_(4096)
        , shR_(4096)
        , dryL_(8)
        , dryR_(8)
    {
    }
    void reset() override;
    void process(float* left, float* right, int frames) override;
    // The shifters' held delay (half the longest grain and one sample), which the dry path is
    // delayed by too.
    int latencySamples() const override { return int(std::lround(shL_.latency())); }

    // The transposition ratio applied to the last frame, and the one it glides toward.
    double ratio() const { return ratio_; }
    double targetRatio() const { return targetRatio_; }
    // The per-sample smoothing coefficient of the ratio set by the last estimate.
    double alpha() const { return alpha_; }

protected:
    void allocate(double sampleRate, int maxFrames) override;

private:
    void estimate();

    PitchTracker tracker_;
    GrainShifter shL_, shR_;
    DelayLine dryL_, dryR_; // the dry path, as late as the shifters
    double ratio_ = 1;
    double targetRatio_ = 1;
    double alpha_ = 0;
    RetuneGlide glide_;
};

} // namespace tx
