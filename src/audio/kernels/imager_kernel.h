// "Stereo Imager": mid/side width, with the side signal high-passed so the low end stays mono.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"

namespace tx {

class ImagerKernel : public FXKernel {
public:
    enum Param { width, mono, out };
    static FXSpec effectDef();

    explicit ImagerKernel(int paramCount)
        : FXKernel(paramCount)
    {
    }
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

private:
    BQ hp_; // high-pass of the side signal
    float lastF_ = -1; // "Mono Bass" the filter was designed for; −1 designs it on the next block
};

} // namespace tx
