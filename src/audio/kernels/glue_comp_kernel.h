// "Glue Compressor": a bus compressor on the louder channel's peak with stepped ratio, attack and
// release (including a program-dependent "Auto" release), a fixed 4 dB knee, an optional sidechain
// high-pass and a parallel mix. The static curve is the studio compressor's.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"

#include <QStringList>
#include <array>

namespace tx {

class GlueCompKernel : public FXKernel {
public:
    enum Param { thr, ratioChoice, atk, rel, makeup, sc, mix };
    static const QStringList& ratioNames();
    static const QStringList& attackNames();
    static const QStringList& releaseNames();
    static constexpr std::array<float, 4> ratios {1.5f, 2, 4, 10};
    static constexpr std::array<double, 6> attacks {0.1, 0.3, 1, 3, 10, 30}; // ms
    static constexpr std::array<double, 5> releases {100, 300, 600, 1200, 0}; // ms; 0 is "Auto"
    static FXSpec effectDef();

    // The ratio of a choice value, rounded half away from zero and clamped to the table.
    static float ratio(float choice);

    using FXKernel::FXKernel;
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    // The smoothed gain reduction in dB, and its slow average that drives "Auto".
    float reduction() const { return grDB_; }
    float slowReduction() const { return slowGR_; }

private:
    BQ scL_, scR_; // sidechain high-pass, pass-through until designed
    float grDB_ = 0;
    float slowGR_ = 0;
    float lastSC_ = -1;
};

} // namespace tx
