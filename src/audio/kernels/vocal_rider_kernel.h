// "Vocal Rider": an automatic fader that pulls the mono level toward a target, never by more than
// the range, and holds its gain while the level is below the floor (breaths and noise between words).
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"

namespace tx {

class VocalRiderKernel : public FXKernel {
public:
    enum Param { target, range, resp, floor, out };
    static FXSpec effectDef();

    using FXKernel::FXKernel;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    // The rider's gain in dB; render-thread state, read between blocks.
    float gainDB() const { return gainDB_; }

private:
    float ms_ = 0; // smoothed mean square of the mono signal
    float gainDB_ = 0;
};

} // namespace tx
