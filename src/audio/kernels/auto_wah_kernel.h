// "Auto-Wah": a resonant state-variable filter swept exponentially from Low to High by the input
// envelope or by a sine LFO; band-pass (with make-up gain) or low-pass output.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/env.h"
#include "audio/kernels/lfo.h"
#include "audio/kernels/svf.h"

#include <QStringList>

namespace tx {

class AutoWahKernel : public FXKernel {
public:
    enum Param { mode, sens, lo, hi, res, rate, rel, type, mix };
    static FXSpec effectDef();
    static const QStringList& modes();
    static const QStringList& types();

    explicit AutoWahKernel(int paramCount)
        : FXKernel(paramCount)
    {
    }
    void reset() override;
    void process(float* left, float* right, int frames) override;

    // The filter frequency last designed, Hz (0 before the first block).
    float frequency() const { return freq_; }

private:
    SVF fL_, fR_;
    Env env_;
    LFO lfo_;
    int counter_ = 0; // the filter is redesigned every 8th frame
    float freq_ = 0;
};

} // namespace tx
