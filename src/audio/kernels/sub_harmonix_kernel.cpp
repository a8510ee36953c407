/*
 * Derives second and third harmonics from the mono low band and adds them equally to both
 * channels. The band is divided by its envelope before the waveshaping and multiplied by it
 * afterwards, so the harmonic mix depends little on loudness. process redesigns the four filters
 * when Frequency changes; prepare forces that by setting lastF_ to −1.
 */
#include "audio/kernels/sub_harmonix_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <algorithm>
#include <cmath>

namespace tx {

FXSpec SubHarmonixKernel::effectDef()
{
    FXSpec s = fxRow("sbhx", "Sub Harmonics", "Low End & Loudness");
    s.summary = QStringLiteral("Psychoacoustic bass — harmonics make the low end audible on any speaker");
    s.params = {
        FXParams::hz("freq", "Frequency", 40, 200, 90),
        FXParams::pct("amt", "Harmonics", 0, 100, 50),
        FXParams::pct("orig", "Original Bass", 0, 100, 100),
        FXParams::db("out", "Output", -12, 12, 0),
    };
    s.presets = {
        fxPreset("Phone Speaker Fix", {{"freq", 100}, {"amt", 75}, {"orig", 100}, {"out", 0}}),
        fxPreset("808 Growl", {{"freq", 60}, {"amt", 85}, {"orig", 90}, {"out", -1}}),
        fxPreset("Subtle Weight", {{"freq", 90}, {"amt", 30}, {"orig", 100}, {"out", 0}}),
        fxPreset("Replace Sub", {{"freq", 80}, {"amt", 90}, {"orig", 30}, {"out", 1}}),
    };
    s.make = [](int count) { return std::make_unique<SubHarmonixKernel>(count); };
    return s;
}

void SubHarmonixKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    env_.set(4, 90, sampleRate);
    lastF_ = -1;
    reset();
}

void SubHarmonixKernel::reset()
{
    for (BQ* f : {&lp1_, &lp2_, &hHP_, &hLP_})
        f->reset();
    env_.v = 0;
}

void SubHarmonixKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    if (p(freq) != lastF_) {
        lastF_ = p(freq);
        const double f = lastF_;
        lp1_.set(BQ::Kind::lowpass, f, 0.6, 0, sr);
        lp2_.set(BQ::Kind::lowpass, f, 0.6, 0, sr);
        // At 90 Hz the harmonics are kept between about 126 and 450 Hz. The high-pass also removes
        // the constant part that the even-order T2 produces.
        hHP_.set(BQ::Kind::highpass, 1.4 * f, 0.7, 0, sr);
        hLP_.set(BQ::Kind::lowpass, std::min(1200.0, 5 * f), 0.7, 0, sr);
    }
    const float a = p(amt) / 100 * 2.2f;
    const float k = 1 - p(orig) / 100;
    const float o = dbToGainIn<float>(p(out));
    for (int i = 0; i < frames; ++i) {
        const float b = lp2_.run(lp1_.run((left[i] + right[i]) * 0.5f));
        const float e = env_.run(std::fabs(b));
        float h = 0;
        if (e > 0.00001f) { // below that level the normalisation would divide by almost nothing
            // T2 and T3 turn a cosine of amplitude 1 into its second and third harmonic, but grow
            // steeply beyond ±1. The clamp matters at onsets, when b can run ahead of its
            // envelope. For x = 0.5, T3 is −1 and T2 is −0.5, so h is −0.725 × e.
            const float x = clampf(b / e, -1, 1);
            h = (0.45f * (4 * x * x * x - 3 * x) + 0.55f * (2 * x * x - 1)) * e; // T3 and T2
        }
        // The filters also run while h is 0, so their tails fade out naturally. Original Bass at
        // 30 % makes k 0.7 and subtracts that share of the low band; at 100 % nothing is
        // subtracted.
        const float m = hLP_.run(hHP_.run(h)) * a - b * k;
        left[i] = (left[i] + m) * o;
        right[i] = (right[i] + m) * o;
    }
}

} // namespace tx
