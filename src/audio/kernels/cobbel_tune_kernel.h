// "Cobbel Tune": follows a monophonic voice with a PitchRetuner and pulls each voiced estimate
// toward the nearest note of the key and scale. The retune
// time grows with Humanize while a note is held; unvoiced passages relax the correction by half
// at every estimate.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/pitch_retuner.h"

namespace tx {

class CobbelTuneKernel : public FXKernel {
public:
    enum Param { key, scale, speed, human, amt, mix };
    static FXSpec effectDef();
    explicit CobbelTuneKernel(int paramCount)
        : FXKernel(paramCount)
    {
    }
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;
    // The shifters' held delay (half the longest grain and one sample), which the dry path is
    // delayed by too.
    int latencySamples() const override { return retuner_.latencySamples(); }

    // The transposition ratio applied to the last frame, and the one it glides toward.
    double ratio() const { return retuner_.ratio(); }
    double targetRatio() const { return retuner_.targetRatio(); }
    // The per-sample smoothing coefficient of the ratio set by the last estimate.
    double alpha() const { return retuner_.alpha(); }

private:
    void estimate();

    PitchRetuner retuner_;
};

} // namespace tx
