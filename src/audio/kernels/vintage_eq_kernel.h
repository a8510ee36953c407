// "Vintage Tube EQ": low boost and low cut that work together (the cut sits at 1.8 × the boost's
// frequency), a peaking high boost at a chosen frequency, a fixed 10 kHz shelf cut and a gentle
// tanh output stage.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"

#include <array>

namespace tx {

class VintageEQKernel : public FXKernel {
public:
    enum Param { lf, lb, la, hf, hb, ha, out };
    static constexpr std::array<double, 4> lowFreqs {20, 30, 60, 100};
    static constexpr std::array<double, 7> highFreqs {3000, 4000, 5000, 8000, 10000, 12000, 16000};
    static FXSpec effectDef();

    using FXKernel::FXKernel;
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

private:
    BQ lbL_, lbR_, laL_, laR_, hbL_, hbR_, haL_, haR_;
    std::array<float, 6> cache_ {-999, -999, -999, -999, -999, -999};
};

} // namespace tx
