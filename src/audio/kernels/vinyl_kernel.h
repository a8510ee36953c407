// "Vinyl & Cassette": worn media: wow and flutter on a short modulated delay, narrowing, a tone
// band-pass with soft saturation, and crackle, hiss and rumble from one noise source. The dry path
// is delayed by the wobble's centre, so the whole effect is late by that one latency.
#pragma once

#include "audio/delay_line.h"
#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"
#include "audio/kernels/lfo.h"
#include "audio/kernels/noise.h"

#include <QStringList>
#include <cmath>

namespace tx {

class VinylKernel : public FXKernel {
public:
    enum Param { mode, crk, hiss, wow, wear, mono, mix };
    static FXSpec effectDef();
    static const QStringList& modes();

    explicit VinylKernel(int paramCount)
        : FXKernel(paramCount)
        , dL_(8)
        , dR_(8)
        , dryL_(8)
        , dryR_(8)
    {
    }
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;
    // The centre of the wow and flutter delay, which the wobble swings around.
    int latencySamples() const override { return int(std::lround(wobbleDepth() + 1)); }

private:
    // Swing of the wow and flutter delay in samples at the current settings.
    float wobbleDepth() const;

    DelayLine dL_, dR_; // wow and flutter, 20 ms once prepared
    DelayLine dryL_, dryR_; // the dry path, 20 ms once prepared
    BQ lpL_, lpR_, hpL_, hpR_; // tone band
    BQ crackleF_, hissF_, rumbleF_; // noise shapers
    Noise noise_;
    LFO wow_, flutter_;
    float pop_ = 0; // current crackle impulse, decaying
    int lastMode_ = -1;
    float lastWear_ = -1;
};

} // namespace tx
