// "Tape Echo": a feedback delay whose read head wanders with wow (0.7 Hz) and flutter (5.3 Hz),
// each repeat low-passed and softly saturated; optionally ping-pong between the two tapes.
#pragma once

#include "audio/delay_line.h"
#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"

namespace tx {

class TapeEchoKernel : public FXKernel {
public:
    enum Param { time, fb, tone, wow, drive, mix, ping };
    static FXSpec effectDef();

    explicit TapeEchoKernel(int paramCount)
        : FXKernel(paramCount)
        , dl_(8)
        , dr_(8)
    {
    }
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    // The smoothed delay in samples; −1 until the first block after prepare.
    float currentDelay() const { return cur_; }

private:
    DelayLine dl_, dr_; // left and right tape, 1.7 s once prepared
    BQ lpL_, lpR_; // tone
    float cur_ = -1;
    double ph1_ = 0; // wow phase in cycles
    double ph2_ = 0; // flutter phase in cycles
    float lastTone_ = -1;
};

} // namespace tx
