// "Phatt Chorus": two to four voices read from one modulated delay line, spread evenly in LFO
// phase and from left to right, added to the full-level dry signal.
#pragma once

#include "audio/delay_line.h"
#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"

namespace tx {

class ChorusKernel : public FXKernel {
public:
    enum Param { rate, depth, voices, width, mix };
    static FXSpec effectDef();

    explicit ChorusKernel(int paramCount)
        : FXKernel(paramCount)
        , line_(8)
    {
    }
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

private:
    DelayLine line_; // mono input, 50 ms once prepared
    double ph_ = 0; // common LFO phase in cycles, [0, 1)
};

} // namespace tx
