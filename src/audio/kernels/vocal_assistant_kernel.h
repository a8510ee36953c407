// "Vocal Assistant": a whole vocal chain behind one Intensity control and a Style: rumble filter,
// level rider toward the target, a three-band tone curve per style, compressor, de-esser, soft
// saturation for "Warm" and "Aggressive", and a 1 ms look-ahead limiter aimed at −1 dBFS. The
// limiter's gain follows the newest samples only, so a peak can pass slightly above the ceiling
// (there is no final clamp).
#pragma once

#include "audio/delay_line.h"
#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"
#include "audio/kernels/env.h"
#include "audio/kernels/sibilance_ducker.h"

#include <array>

namespace tx {

class VocalAssistantKernel : public FXKernel {
public:
    enum Param { intensity, style, target, dess, out };
    struct Moves {
        float low, presence, air; // dB at full Intensity: peak 300 Hz, peak 3800 Hz, shelf 11 kHz
    };
    static const std::array<Moves, 5> moves;
    static const QStringList& styles();
    static FXSpec effectDef();

    explicit VocalAssistantKernel(int paramCount);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;
    // The measured delay of the look-ahead line: a read at `look` samples returns the sample written
    // look − 1 steps earlier (47 samples at 48 kHz).
    int latencySamples() const override { return int(look_) - 1; }

    float rideDB() const { return rideDB_; }
    float deEssGain() const { return deEss_.gain; }
    float limiterGain() const { return limG_; }

private:
    BQ hpL_, hpR_; // rumble
    BQ e1L_, e1R_, e2L_, e2R_, e3L_, e3R_; // tone: low, presence, air
    float rms_ = 0; // rider's smoothed mean square
    float rideDB_ = 0;
    Env compEnv_;
    SibilanceDucker deEss_;
    DelayLine limL_, limR_;
    float limG_ = 1;
    float look_ = 48; // look-ahead, samples
    float lastStyle_ = -1, lastInt_ = -1; // tone filters built for these; −1 builds them
};

} // namespace tx
