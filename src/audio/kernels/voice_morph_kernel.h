// "Voice Morph": a fixed pitch shift (grain shifters following the tracked period) and a separate
// formant shift (FormantWarper), with breath noise that follows the voice's level. The shifters
// hold their delay, so the wet path is late by a constant (transform size plus the shifters'
// held delay); the dry path is delayed by the same, so a Mix below 100 % blends aligned signals
// instead of comb-filtering.
#pragma once

#include "audio/delay_line.h"
#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"
#include "audio/kernels/env.h"
#include "audio/kernels/formant_warper.h"
#include "audio/kernels/grain_shifter.h"
#include "audio/kernels/noise.h"
#include "audio/kernels/pitch_tracker.h"

#include <cmath>

namespace tx {

class VoiceMorphKernel : public FXKernel {
public:
    enum Param { pitch, fmt, fine, breath, mix, out };
    static FXSpec effectDef();

    explicit VoiceMorphKernel(int paramCount)
        : FXKernel(paramCount)
        , dryL_(8)
        , dryR_(8)
    {
    }
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;
    // The wet path's delay in samples, rounded: the transform size plus the shifters' held delay.
    int latencySamples() const override { return int(std::lround(wetDelay())); }

    const FormantWarper& warper() const { return warper_; }

private:
    float wetDelay() const { return float(warper_.latency()) + shL_.latency(); }

    static constexpr int maxGrain = 4096;
    PitchTracker tracker_;
    GrainShifter shL_ {maxGrain}, shR_ {maxGrain};
    FormantWarper warper_;
    BQ breathF_;
    Noise noise_;
    Env env_;
    DelayLine dryL_, dryR_;
};

} // namespace tx
