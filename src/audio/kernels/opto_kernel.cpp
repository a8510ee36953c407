/*
 * Levels both channels with one reduction in dB, gr_, taken from the smoothed mean of their
 * squares. The attack time is fixed, while the release time depends on the reduction itself, so
 * its coefficient is worked out anew for each frame that is not attacking. det_ and gr_ carry over
 * from block to block until reset.
 */
#include "audio/kernels/opto_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"
#include "audio/one_pole.h"

#include <algorithm>
#include <cmath>

namespace tx {

FXSpec OptoKernel::effectDef()
{
    FXSpec s = fxRow("opto", "Opto Leveler", "Dynamics");
    s.summary = QStringLiteral("Smooth, program-dependent optical leveling");
    s.params = {
        FXParams::pct("pr", "Peak Reduction", 0, 100, 40),
        FXParams::db("gain", "Gain", 0, 40, 6),
        FXParams::toggle("lim", "Limit", false),
        FXParams::pct("mix", "Mix", 0, 100, 100),
    };
    s.presets = {
        fxPreset("Silky Vocal", {{"pr", 45}, {"gain", 8}, {"lim", 0}, {"mix", 100}}),
        fxPreset("Bass Leveler", {{"pr", 55}, {"gain", 9}, {"lim", 0}, {"mix", 100}}),
        fxPreset("Bus Glue", {{"pr", 25}, {"gain", 3}, {"lim", 0}, {"mix", 100}}),
        fxPreset("Limit Mode", {{"pr", 60}, {"gain", 10}, {"lim", 1}, {"mix", 100}}),
    };
    s.make = [](int count) { return std::make_unique<OptoKernel>(count); };
    return s;
}

void OptoKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    det_.set(8, 60, sampleRate);
    att_ = Env::coef(10, sampleRate);
    reset();
}

void OptoKernel::reset()
{
    det_.v = 0;
    gr_ = 0;
}

void OptoKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const float t = p(pr) * -0.4f - 6; // dB of mean-square level: −6 at 0 %, −46 at 100 %
    const float m = dbToGainIn<float>(p(gain));
    const float s = p(lim) > 0.5f ? 0.9f : 0.6666666f; // about 10:1 in limit mode, else 3:1
    const float w = p(mix) / 100;
    float r0 = 0;
    for (int i = 0; i < frames; ++i) {
        const float e = det_.run((left[i] * left[i] + right[i] * right[i]) * 0.5f);
        // The factor is 10 because e is a power. The floor of 1e-12 makes silence −120 dB and
        // keeps log10 away from 0.
        const float over = 10 * std::log10(std::max(e, 1e-12f)) - t;
        // At 40 % t is −22 dB, so a level of −12 dB is 10 dB over and gives 6.7 dB, or 9 dB in
        // limit mode.
        const float target = over > 0 ? s * over : 0;
        if (gr_ < target) {
            gr_ = target + (gr_ - target) * att_;
        } else {
            // This is 780 ms at 5 dB and reaches 3 s at about 20.9 dB. The time shrinks along with
            // gr_, so a release speeds up towards its end.
            const double T = std::min(3000.0, double(gr_) * 140 + 80); // ms, slower when deeper
            gr_ = target + (gr_ - target) * float(onePoleCoefMs(T, sr));
        }
        r0 = std::max(r0, gr_);
        const float g = dbToGainIn<float>(-gr_) * m;
        // The make-up gain is part of g, so it reaches only the processed share: at Mix 0 the
        // input passes unchanged.
        left[i] += (left[i] * g - left[i]) * w;
        right[i] += (right[i] * g - right[i]) * w;
    }
    reportGR(r0);
}

} // namespace tx
