// "Voice Morph": a fixed pitch shift (grain shifters following the tracked period) and a separate
// formant shift (FormantWarper), with breath noise that follows the voice's level. The dry path is
// delayed by the wet path's measured delay (transform size plus the shifter's half grain), so a
// Mix below 100 % blends aligned signals instead of comb-filtering.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"
#include "audio/kernels/delay_line.h"
#include "audio/kernels/env.h"
#include "audio/kernels/formant_warper.h"
#include "audio/kernels/grain_shifter.h"
#include "audio/kernels/noise.h"
#include "audio/kernels/pitch_tracker.h"

#include <atomic>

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
    void process(float* left, float* right, int frames) override;
    // The wet path's delay in samples, rounded, as of the last block: the transform size plus
    // the shifters' half grain and the one sample of their read; readable from any thread.
    int latencySamples() const override { return latency_.load(std::memory_order_relaxed); }

    const FormantWarper& warper() const { return warper_; }

private:
    // Wet-path delay in samples at the shifters' current grain.
    float wetDelay() const;

    static constexpr int maxGrain = 4096;
    PitchTracker tracker_;
    GrainShifter shL_ {maxGrain}, shR_ {maxGrain};
    FormantWarper warper_;
    BQ breathF_;
    Noise noise_;
    Env env_;
    DelayLine dryL_, dryR_;
    std::atomic<int> latency_ {0};
};

} // namespace tx
