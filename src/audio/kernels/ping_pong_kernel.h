// "Ping-Pong Delay": a tempo-locked delay whose echoes alternate left and right through filtered
// cross feedback, ducked under the dry signal.
#pragma once

#include "audio/delay_line.h"
#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"
#include "audio/kernels/env.h"

namespace tx {

class PingPongKernel : public FXKernel {
public:
    enum Param { sync, time, fb, spread, lo, hi, duck, mix };
    static FXSpec effectDef();

    explicit PingPongKernel(int paramCount);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    // Current delay in samples (negative before the first block).
    float currentDelay() const { return cur_; }
    int capacity() const { return dl_.capacity(); }

private:
    DelayLine dl_, dr_;
    BQ hpL_, hpR_, lpL_, lpR_;
    float lastLo_ = -1, lastHi_ = -1;
    float cur_ = -1;
    Env duckEnv_;
};

} // namespace tx
