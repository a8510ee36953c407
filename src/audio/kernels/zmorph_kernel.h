// "Z-Morph Filter": a state-variable filter whose output morphs from low-pass through band-pass
// and high-pass to notch, its cutoff swept by a sine LFO and an envelope follower.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/env.h"
#include "audio/kernels/svf.h"

namespace tx {

class ZMorphKernel : public FXKernel {
public:
    enum Param { morph, cut, res, rate, depth, env, mix };
    static FXSpec effectDef();
    // Shape 0 low, 1 band, 2 high, any other the notch (low + high).
    static float shape(int index, float low, float band, float high);

    explicit ZMorphKernel(int paramCount)
        : FXKernel(paramCount)
    {
    }
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

private:
    SVF svfL_, svfR_;
    Env env_;
    double lfo_ = 0; // LFO phase in cycles, [0, 1)
    int counter_ = 0; // frames until the next cutoff update, modulo 16
};

} // namespace tx
