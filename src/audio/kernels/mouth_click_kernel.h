// "Mouth Click Remover": very short bursts of high-frequency energy (lip smacks, tongue clicks)
// are found on the mono sum 2 ms ahead of the output, and the band above 0.7 × the frequency is
// turned down for the look-ahead plus the click length.
#pragma once

#include "audio/delay_line.h"
#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"
#include "audio/kernels/env.h"

namespace tx {

class MouthClickKernel : public FXKernel {
public:
    enum Param { sens, freq, red, len };
    static FXSpec effectDef();

    explicit MouthClickKernel(int paramCount)
        : FXKernel(paramCount)
        , dL_(8)
        , dR_(8)
    {
    }
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;
    // The delay an impulse measures: the look-ahead read one sample after the write of the same
    // step returns the sample written look − 1 steps earlier (95 frames at 48 kHz).
    int latencySamples() const override;

    // Render-thread state, read between blocks.
    float gain() const { return g_; }
    int hold() const { return hold_; }

private:
    DelayLine dL_, dR_; // look-ahead per channel
    BQ det1_, det2_; // detector high-pass cascade
    BQ hpL_, hpR_; // the band that is reduced
    Env fast_, slow_;
    int hold_ = 0; // frames of reduction still to run
    float g_ = 1; // applied gain of the reduced band
    float lastF_ = -1;
    float look_ = 96; // look-ahead in samples (2 ms)
};

} // namespace tx
