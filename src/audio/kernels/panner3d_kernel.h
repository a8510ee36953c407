// "3D Panner": folds to mono, places the sound at a direction and distance around the listener
// binaurally and adds a small room whose share grows with distance. Fully wet.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/binaural.h"
#include "audio/kernels/bq.h"
#include "audio/kernels/fdn8.h"

namespace tx {

class Panner3DKernel : public FXKernel {
public:
    enum Param { az, el, dist, room, out };
    static FXSpec effectDef();

    using FXKernel::FXKernel;
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    float directGain() const { return gain_; }
    const BQ& air() const { return air_; }

private:
    Binaural head_;
    FDN8 room_;
    BQ air_;
    float lastDist_ = -1;
    float gain_ = 1; // smoothed direct-sound gain
};

} // namespace tx
