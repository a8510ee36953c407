// "Tape Stop & Stutter": while Engage is on, the output is read from a 9 s recording at a speed
// that falls to rest (tape stop), rises from rest (tape start), or loops the last note length
// heard before engaging (stutter). Engage changes fade over 5 ms.
#pragma once

#include "audio/delay_line.h"
#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"

#include <QStringList>
#include <cstdint>

namespace tx {

class TapeStopKernel : public FXKernel {
public:
    enum Param { mode, on, len, free, curve, mix };
    static FXSpec effectDef();
    static const QStringList& modes();

    explicit TapeStopKernel(int paramCount)
        : FXKernel(paramCount)
        , bl_(8)
        , br_(8)
    {
    }
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

private:
    DelayLine bl_, br_; // recordings, 9 s once prepared
    bool engaged_ = false;
    double t_ = 0; // samples since engaging
    float d_ = 1; // read delay in samples
    float fade_ = 0; // wet amount, 0 … 1
    std::int64_t stutterCount_ = 0;
};

} // namespace tx
