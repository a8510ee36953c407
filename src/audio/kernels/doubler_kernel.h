// "Vocal Doubler": two copies of the mono input, each behind a slowly swept delay whose peak pitch
// deviation equals the detune, panned apart and added to the full-level dry signal.
#pragma once

#include "audio/delay_line.h"
#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"

namespace tx {

class DoublerKernel : public FXKernel {
public:
    enum Param { det, delay, width, mix };
    static FXSpec effectDef();

    explicit DoublerKernel(int paramCount)
        : FXKernel(paramCount)
        , line_(8)
    {
    }
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

private:
    DelayLine line_; // mono input, 120 ms once prepared
    static constexpr double startPhaseB = 0.37; // the voices start out of step
    double phA_ = 0; // voice phases in cycles, [0, 1)
    double phB_ = startPhaseB;
};

} // namespace tx
