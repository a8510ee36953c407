// "Studio Delay": a clean stereo delay whose time follows the shared tempo in note divisions or is
// set freely, with low and high cut inside the feedback loop, an optional ping-pong path, stereo
// width and a mix. Its note divisions and delay-time rule are shared by every tempo-synced effect.
// One beat is a quarter note.
#pragma once

#include "audio/delay_line.h"
#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"

#include <QStringList>
#include <array>

namespace tx {

class StudioDelayKernel : public FXKernel {
public:
    enum Param { sync, time, fb, lo, hi, ping, width, mix };
    static const QStringList& divisions();
    static constexpr std::array<double, 12> beats {
        0, 4, 2, 1, 1.5, 2.0 / 3, 0.5, 0.75, 1.0 / 3, 0.25, 0.375, 0.125};
    // Division < 1: freeMs; otherwise the note length at bpm (at least 30) in ms.
    static float delayMs(int division, float freeMs, double bpm);
    static FXSpec effectDef();

    explicit StudioDelayKernel(int paramCount)
        : FXKernel(paramCount)
        , dl_(8)
        , dr_(8)
    {
    }
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    // The smoothed delay in samples; −1 until the first block after prepare.
    float currentDelay() const { return cur_; }

private:
    DelayLine dl_, dr_; // 8.2 s once prepared: a whole note at 30 beats per minute
    BQ hpL_, hpR_; // low cut of the delayed signal
    BQ lpL_, lpR_; // high cut
    float lastLo_ = -1;
    float lastHi_ = -1;
    float cur_ = -1;
};

// A modulation rate locked to note division round(division) of the shared tempo; freeHz for "Free".
float syncedRate(float division, float freeHz);

} // namespace tx
