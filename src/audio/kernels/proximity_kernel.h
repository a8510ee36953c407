// "Proximity Fixer": a low shelf per channel whose gain is partly static and partly driven by how
// far the low band's share of the voice exceeds its long-term balance (a close microphone's bass
// build-up); a negative amount turns it into a fixed warmth boost.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/band_share.h"
#include "audio/kernels/bq.h"
#include "audio/kernels/env.h"

namespace tx {

class ProximityKernel : public FXKernel {
public:
    enum Param { amt, freq, dyn, out };
    static FXSpec effectDef();

    using FXKernel::FXKernel;
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    // Static part of the shelf gain in dB for Amount a in [−1, 1] and Dynamic d in [0, 1].
    static float staticDB(float a, float d);

    // Render-thread state, read between blocks.
    const BQ& shelf() const { return shL_; }
    float shelfGainDB() const { return lastGain_; }
    float dynamicDB() const { return dynDB_; }
    float baseline() const { return share_.baseline; }

private:
    BQ shL_, shR_; // pass-through until the first 32-frame check
    BandShare share_ {0.5f}; // low band on the mono detector
    float dynDB_ = 0; // smoothed dynamic part of the shelf gain
    float lastGain_ = 999; // shelf gain in dB the shelves were built for
    float lastF_ = -1;
    int counter_ = 0; // frames since the last shelf check
};

} // namespace tx
