/*
 * Follows the mono sum with three envelopes (overall, high band, voice band) and a slowly falling
 * peak, and decides sample by sample whether the input looks like a breath. That decision only
 * picks a target gain; gain_ glides towards it and scales both channels alike. prepare designs the
 * detectors and ends in reset, while attack and release are read again for each block.
 */
#include "audio/kernels/de_breath_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"
#include "audio/kernels/smooth_toward.h"

#include <cmath>

namespace tx {

FXSpec DeBreathKernel::effectDef()
{
    FXSpec s = fxRow("dbrt", "De-Breath", "Vocal Clean-Up");
    s.summary = QStringLiteral("Turns breaths down between phrases automatically — no editing");
    s.params = {
        FXParams::pct("sens", "Sensitivity", 50),
        FXParams::db("red", "Reduction", 0, 30, 12),
        FXParams::ms("atk", "Attack", 1, 50, 5, true),
        FXParams::ms("rel", "Release", 20, 500, 120, true),
    };
    s.presets = {
        fxPreset("Natural", {{"sens", 45}, {"red", 8}, {"atk", 8}, {"rel", 150}}),
        fxPreset("Clean Pop", {{"sens", 55}, {"red", 14}, {"atk", 5}, {"rel", 120}}),
        fxPreset("Breath Remover", {{"sens", 70}, {"red", 30}, {"atk", 3}, {"rel", 80}}),
        fxPreset("Podcast", {{"sens", 50}, {"red", 18}, {"atk", 5}, {"rel", 120}}),
    };
    s.make = [](int count) { return std::make_unique<DeBreathKernel>(count); };
    return s;
}

void DeBreathKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    hp_.set(BQ::Kind::highpass, 3000, 0.7, 0, sampleRate);
    bp_.set(BQ::Kind::bandpass, 700, 0.6, 0, sampleRate);
    env_.set(2, 40, sampleRate);
    hfEnv_.set(2, 40, sampleRate);
    voEnv_.set(2, 40, sampleRate);
    reset();
}

void DeBreathKernel::reset()
{
    hp_.reset();
    bp_.reset();
    env_.v = hfEnv_.v = voEnv_.v = 0;
    peak_ = 0;
    // Unity, so that playback starts at full level rather than fading in.
    gain_.v = 1;
}

void DeBreathKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const float s = p(sens) / 100;
    const float R = dbToGainIn<float>(-p(red));
    gain_.set(p(atk), p(rel), sr);
    // Below the recent peak by 30 dB at Sensitivity 0, 19 dB at 50, 8 dB at 100.
    const float T = dbToGainIn<float>(-(30 - 22 * s));
    const float cp = Env::coef(1500, sr);
    const float A = 0.9f - 0.5f * s; // air-to-voice ratio a breath must exceed
    float minG = 1;
    for (int i = 0; i < frames; ++i) {
        const float m = (left[i] + right[i]) * 0.5f;
        const float e = env_.run(std::fabs(m));
        const float h = hfEnv_.run(std::fabs(hp_.run(m)));
        const float v = voEnv_.run(std::fabs(bp_.run(m)));
        peak_ = std::max(peak_ * cp, e);
        // The band ratio is tested as a product, so an empty voice band needs no division. At
        // Sensitivity 50, A is 0.65, so v = 0.1 needs h above 0.065. In digital silence both
        // strict comparisons are false.
        const bool breath = e < peak_ * T && v * A < h;
        // At or below 0.0003, about -70 dB, the target is unity again, so the gain recovers during
        // near-silence.
        smoothToward(gain_.v, breath && e > 0.0003f ? R : 1.0f, gain_.att, gain_.rel);
        left[i] *= gain_.v;
        right[i] *= gain_.v;
        minG = std::min(minG, gain_.v);
    }
    reportGR(-gainToDBIn<float>(minG));
}

} // namespace tx
