// "Smart Vocal EQ": measures the voice's level in six bands and slowly steers six peaking filters
// so that its balance moves toward the chosen target curve, with a tilt on top. The gains hold
// while the voice is absent.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"

#include <array>

namespace tx {

class SmartVocalEQKernel : public FXKernel {
public:
    enum Param { prof, amt, speed, tilt, out };
    static constexpr int bandCount = 6;
    static const std::array<double, bandCount> freqs; // band centres, Hz
    static const std::array<std::array<float, bandCount>, 6> targets; // dB per profile
    static const QStringList& profiles();
    static const QStringList& speeds();
    static FXSpec effectDef();

    using FXKernel::FXKernel;
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    // The current band gains, dB, in the order of freqs; render-thread state, read between blocks.
    std::array<float, bandCount> shownGains() const { return g6_; }

private:
    void update();

    std::array<BQ, bandCount> det_; // analysis band-passes on the mono sum
    std::array<BQ, bandCount> eqL_, eqR_; // steering peaks
    std::array<float, bandCount> power_ {}; // smoothed band powers
    std::array<float, bandCount> g6_ {}; // current gains, dB
    int counter_ = 0; // samples since the last update
    float active_ = 0; // 0 … 1: how long the voice has been present
    std::array<float, bandCount> lv_ {}; // band levels at the last update, dB
};

} // namespace tx
