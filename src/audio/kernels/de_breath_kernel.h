// "De-Breath": turns breaths down between phrases. A breath is a frame well below the recent peak
// whose air band (above 3 kHz) outweighs its voice band (around 700 Hz); near-silence is left alone.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"
#include "audio/kernels/env.h"

namespace tx {

class DeBreathKernel : public FXKernel {
public:
    enum Param { sens, red, atk, rel };
    static FXSpec effectDef();

    using FXKernel::FXKernel;
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    // Render-thread state, read between blocks.
    float gain() const { return gain_.v; }
    float peak() const { return peak_; }

private:
    BQ hp_; // air detector
    BQ bp_; // voice detector
    Env env_, hfEnv_, voEnv_; // overall, air and voice levels
    Env gain_; // v is the applied gain; att engages the reduction, rel releases it
    float peak_ = 0; // decaying recent peak of env_
};

} // namespace tx
