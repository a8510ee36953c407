// "Vintage FET Compressor": a fixed −18 dB threshold after the input gain, a selectable ratio
// ("ALL" adds a little extra reduction) and tanh saturation of the compressed signal.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"

#include <array>

namespace tx {

class FETCompKernel : public FXKernel {
public:
    enum Param { in, out, atk, rel, ratio, mix };
    static constexpr std::array<float, 5> ratios {4, 8, 12, 20, 50};
    static FXSpec effectDef();

    using FXKernel::FXKernel;
    void reset() override;
    void process(float* left, float* right, int frames) override;

private:
    float gr_ = 0; // gain reduction in dB
};

} // namespace tx
