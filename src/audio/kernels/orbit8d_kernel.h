// "8D Orbit": the sound circles around the listener's head, free-running or locked to the shared
// tempo, rising behind and back to ear level in front, with a small room.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/binaural.h"
#include "audio/kernels/fdn8.h"

#include <atomic>

namespace tx {

class Orbit8DKernel : public FXKernel {
public:
    enum Param { sync, rate, dir, wob, dist, room, mix };
    static FXSpec effectDef();

    using FXKernel::FXKernel;
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    // Current azimuth in degrees, for display (any thread).
    float shownAzimuth() const { return shownAzimuth_.load(std::memory_order_relaxed); }
    double phase() const { return phase_; }

private:
    Binaural head_;
    FDN8 room_;
    double phase_ = 0; // cycles, 0 = front
    int counter_ = 0;
    std::atomic<float> shownAzimuth_ {0};
};

} // namespace tx
