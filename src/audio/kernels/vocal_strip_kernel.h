// "Vocal Strip": a vocal channel in one effect. Per channel: a 24 dB/octave low cut, a soft-knee
// compressor with automatic make-up (linked detector), a de-esser that turns down only the band
// above 5.5 kHz, presence and air equalisation, and a normalised tanh warmth stage.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"
#include "audio/kernels/env.h"
#include "audio/kernels/sibilance_ducker.h"

#include <array>

namespace tx {

class VocalStripKernel : public FXKernel {
public:
    enum Param { hpf, thr, ratio, dess, pres, air, warm, out };
    static FXSpec effectDef();

    using FXKernel::FXKernel;
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    // Compressor reduction in dB at a detector level `overDB` above the threshold, for a slope
    // 1 − 1/ratio: a 6 dB soft knee centred on the threshold.
    static float reductionDB(float overDB, float slope);
    // Make-up gain in dB: 35 % of the reduction a full-scale signal would get.
    static float makeupDB(float thresholdDB, float ratio);

    // Render-thread state, read between blocks.
    const BQ& lowCut() const { return hpL_; }
    const BQ& presence() const { return presL_; }
    const BQ& airShelf() const { return airL_; }
    float deEssGain() const { return deEss_.gain; }

private:
    BQ hpL_, hpR_, hp2L_, hp2R_; // two cascaded high-pass sections per channel
    BQ presL_, presR_, airL_, airR_;
    Env env_; // compressor level follower
    SibilanceDucker deEss_;
    std::array<float, 3> last_ {-999, -999, -999}; // Low Cut, Presence, Air the filters were set for
};

} // namespace tx
