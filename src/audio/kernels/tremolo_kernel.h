// "Tremolo & Auto-Pan": a tempo-synced or free LFO that pulses the level, swings the mid signal
// between the sides, or pulses the bands below and above 800 Hz in opposite phase.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/lfo.h"
#include "audio/kernels/lr4.h"

#include <QStringList>

namespace tx {

class TremoloKernel : public FXKernel {
public:
    enum Param { mode, sync, rate, depth, shape, out };
    static FXSpec effectDef();
    static const QStringList& modes();
    static const QStringList& shapes();

    explicit TremoloKernel(int paramCount)
        : FXKernel(paramCount)
    {
    }
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

private:
    LFO lfo_;
    LR4 xL_, xR_; // 800 Hz crossovers of the harmonic mode
    float smooth_ = 0; // smoothed modulator, −1 … 1
};

} // namespace tx
