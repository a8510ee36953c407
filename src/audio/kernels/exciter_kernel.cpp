/*
 * Adds harmonics made from the upper band of each channel to the unchanged input. Each side runs
 * through its own pair of high-pass filters, one ahead of the tanh stage and one behind it. The
 * filters are designed inside process and only when the frequency changes, while the other
 * settings are read afresh for each block.
 */
#include "audio/kernels/exciter_kernel.h"

#include "audio/kernels/fx_row.h"

#include <cmath>

namespace tx {

FXSpec ExciterKernel::effectDef()
{
    FXSpec s = fxRow("exct", "Air Exciter", "Color & Air");
    s.summary = QStringLiteral("Generates fresh high harmonics for presence and sparkle");
    s.params = {
        FXParams::hz("freq", "Frequency", 1000, 10000, 3000),
        FXParams::pct("drive", "Drive", 0, 100, 50),
        FXParams::pct("mix", "Mix", 0, 100, 30),
        FXParams::pct("even", "Even/Odd", 0, 100, 50),
    };
    s.presets = {
        fxPreset("Vocal Presence", {{"freq", 3500}, {"drive", 45}, {"mix", 35}, {"even", 60}}),
        fxPreset("Air & Sheen", {{"freq", 8000}, {"drive", 40}, {"mix", 30}, {"even", 50}}),
        fxPreset("Guitar Bite", {{"freq", 2200}, {"drive", 70}, {"mix", 40}, {"even", 30}}),
        fxPreset("Master Polish", {{"freq", 5000}, {"drive", 30}, {"mix", 18}, {"even", 55}}),
    };
    s.make = [](int count) { return std::make_unique<ExciterKernel>(count); };
    return s;
}

void ExciterKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    if (changed(p(freq))) {
        aL_.set(BQ::Kind::highpass, p(freq), 0.7071, 0, sr);
        aR_ = aL_;
        // The second high-pass sits a little lower, 2400 Hz for a setting of 3000, and removes the
        // offset and low frequencies that rectifying creates.
        bL_.set(BQ::Kind::highpass, 0.8 * p(freq), 0.7071, 0, sr);
        bR_ = bL_;
        // The reset follows the copies so that both sides start the new design from the same empty
        // state.
        for (BQ* f : {&aL_, &aR_, &bL_, &bR_})
            f->reset();
    }
    const float d = 1 + 0.25f * p(drive); // 1 to 26
    const float a = p(mix) / 100 * 0.8f;
    const float e = p(even) / 100;
    auto excite = [&](float x, BQ& hp1, BQ& hp2) {
        const float t = std::tanh(d * hp1.run(x));
        // At an even share of 0.5 the negative half cancels: t = −0.6 gives 0.3 − 0.3 = 0, while
        // positive values pass whole.
        return x + hp2.run(std::fabs(t) * e + t * (1 - e)) * a;
    };
    for (int i = 0; i < frames; ++i) {
        left[i] = excite(left[i], aL_, bL_);
        right[i] = excite(right[i], aR_, bR_);
    }
}

} // namespace tx
