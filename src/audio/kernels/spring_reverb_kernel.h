// "Spring Reverb": two cross-coupled dispersive delay tanks, each a modulated delay through twelve
// all-passes and a tone low-pass, fed by the high-passed mono input.
#pragma once

#include "audio/delay_line.h"
#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/ap1.h"
#include "audio/kernels/bq.h"
#include "audio/kernels/lfo.h"

#include <array>

namespace tx {

class SpringReverbKernel : public FXKernel {
public:
    enum Param { decay, tens, tone, drip, mix };
    static FXSpec effectDef();

    explicit SpringReverbKernel(int paramCount);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    float allPassCoefficient() const { return apL_[0].a; }

private:
    DelayLine dL_, dR_;
    std::array<AP1, 12> apL_ {}, apR_ {};
    BQ lpL_, lpR_, hpL_, hpR_;
    float fbL_ = 0, fbR_ = 0; // last filtered tank outputs
    float lastTone_ = -1;
    LFO lfo_;
};

} // namespace tx
