/*
 * Thickens the sound by adding several moving copies of the mono input to the untouched stereo
 * signal. Each frame is written to the line first, then read once per voice at a delay set by the
 * common phase plus that voice's offset. The line and phase persist between blocks, so the
 * modulation runs on without a jump.
 */
#include "audio/kernels/chorus_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tx {

FXSpec ChorusKernel::effectDef()
{
    FXSpec s = fxRow("chrs", "Phatt Chorus", "Space & Width");
    s.summary = QStringLiteral("Lush multi-voice chorus and ensemble");
    s.params = {
        FXParams::num("rate", "Rate", 0.05f, 5, 0.6f, "Hz"),
        FXParams::pct("depth", "Depth", 50),
        FXParams::choice(
            "voices", "Voices", {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}, 1),
        FXParams::pct("width", "Width", 100),
        FXParams::pct("mix", "Mix", 50),
    };
    s.presets = {
        fxPreset(
            "Classic Chorus", {{"rate", 0.8f}, {"depth", 45}, {"voices", 0}, {"width", 100}, {"mix", 45}}),
        fxPreset(
            "String Ensemble", {{"rate", 0.35f}, {"depth", 70}, {"voices", 2}, {"width", 100}, {"mix", 60}}),
        fxPreset(
            "Subtle Shimmer", {{"rate", 1.2f}, {"depth", 25}, {"voices", 1}, {"width", 80}, {"mix", 30}}),
    };
    s.make = [](int count) { return std::make_unique<ChorusKernel>(count); };
    return s;
}

void ChorusKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    line_ = DelayLine(int(sampleRate * 0.05));
    reset();
}

void ChorusKernel::reset()
{
    line_.clear();
    ph_ = 0;
}

void ChorusKernel::process(float* left, float* right, int frames)
{
    if (frames <= 0)
        return;
    const double sr = sampleRate();
    const int n = 2 + std::clamp(int(std::round(p(voices))), 0, 2);
    const double base = 0.011 * sr; // 11 ms
    // The sine plus one spans 0 to 2, hence the factor 0.5. At Depth 50 and 48 kHz the sweep is
    // 72, so delays run from 528 to 672 samples.
    const double sweep = p(depth) / 100.0 * 0.006 * sr * 0.5; // up to 6 ms peak to peak
    const float W = p(width) / 100;
    // Each side receives n/2 voices' worth of signal, which 2/n brings back to one. Three voices
    // at Mix 50 give 1/3.
    const float out = 1.0f / float(n) * 2 * (p(mix) / 100);
    const double step = p(rate) / sr;
    for (int i = 0; i < frames; ++i) {
        line_.write((left[i] + right[i]) * 0.5f);
        float sumL = 0, sumR = 0;
        for (int v = 0; v < n; ++v) {
            const double t = (std::sin(2 * std::numbers::pi * (double(v) / n + ph_)) + 1) * sweep + base;
            const float s = line_.read(float(t));
            // With three voices at full Width, m is −0.5, 0 and 0.5: left only, half to each side,
            // right only.
            const float m = (2 * float(v) / float(n - 1) - 1) * 0.5f * W; // voice 0 left, n−1 right
            sumL += s * (0.5f - m);
            sumR += s * (0.5f + m);
        }
        advancePhase(ph_, step);
        left[i] += sumL * out;
        right[i] += sumR * out;
    }
}

} // namespace tx
