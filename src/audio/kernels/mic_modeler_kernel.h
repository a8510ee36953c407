// "Mic Modeler": the colour of one of six microphone types as a fixed five-filter curve per model,
// a low band that follows Proximity, and an optional preamp saturation (asymmetric for the tube
// and ribbon models), blended with the dry signal by Amount.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"

#include <array>

namespace tx {

class MicModelerKernel : public FXKernel {
public:
    enum Param { mic, prox, drive, mix, out };
    static constexpr int filterCount = 5;
    static const QStringList& mics();
    static FXSpec effectDef();

    using FXKernel::FXKernel;
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    // Model m's curve (clamped to 0 … 5) at Proximity proxPct, designed at sr.
    static std::array<BQ, filterCount> curve(int m, float proxPct, double sr);

private:
    std::array<BQ, filterCount> eqL_, eqR_;
    float lastMic_ = -1; // Microphone and Proximity the filters were built for; −1 builds them
    float lastProx_ = -1;
};

} // namespace tx
