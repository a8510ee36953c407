/*
 * Mixes each channel with a copy of itself whose short delay rises and falls with a sine, which
 * moves a row of notches through the spectrum. One oscillator phase serves both sides, and the
 * right side adds a fixed offset to it. Every sample reads the delayed signal first, then writes
 * the input plus part of that read back into the line. prepare builds the lines for the sample
 * rate and must precede process.
 */
#include "audio/kernels/flanger_kernel.h"

#include "audio/kernels/fx_row.h"

#include <cmath>
#include <numbers>

namespace tx {

FXSpec FlangerKernel::effectDef()
{
    FXSpec s = fxRow("flng", "Flanger", "Modulation");
    s.summary = QStringLiteral("Jet-plane sweep from subtle swirl to metallic whoosh");
    s.params = {
        FXParams::hz("rate", "Rate", 0.02f, 10, 0.3f),
        FXParams::pct("depth", "Depth", 70),
        FXParams::ms("dly", "Delay", 0.2f, 10, 2, true),
        FXParams::pct("fb", "Feedback", -95, 95, 50),
        FXParams::num("st", "Stereo", 0, 180, 90, "°"),
        FXParams::pct("mix", "Mix", 50),
    };
    s.presets = {
        fxPreset("Jet Sweep",
            {{"rate", 0.15f}, {"depth", 90}, {"dly", 2.5f}, {"fb", 70}, {"st", 90}, {"mix", 50}}),
        fxPreset("Subtle Swirl",
            {{"rate", 0.3f}, {"depth", 40}, {"dly", 1.5f}, {"fb", 20}, {"st", 120}, {"mix", 35}}),
        fxPreset(
            "Metallic", {{"rate", 0.5f}, {"depth", 60}, {"dly", 0.8f}, {"fb", 85}, {"st", 60}, {"mix", 50}}),
        fxPreset("Through-Zero Feel",
            {{"rate", 0.1f}, {"depth", 100}, {"dly", 4}, {"fb", -60}, {"st", 180}, {"mix", 50}}),
    };
    s.make = [](int count) { return std::make_unique<FlangerKernel>(count); };
    return s;
}

void FlangerKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    // The longest sweep, 10 ms at full depth, reaches 19.5 ms and so fits.
    dl_ = DelayLine(int(sampleRate * 0.025));
    dr_ = DelayLine(int(sampleRate * 0.025));
    reset();
}

void FlangerKernel::reset()
{
    dl_.clear();
    dr_.clear();
    lfo_.reset();
}

void FlangerKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const double hz = p(rate);
    const float d = p(depth) / 100;
    const float base = float(sr) * (p(dly) * 0.001f); // samples
    const float g = p(fb) / 100; // negative inverts the recirculation
    const double so = p(st) / 360.0; // right sweep offset in cycles
    const float m = p(mix) / 100;
    // The dry level falls only to half: Mix 50 gives 0.75 dry and 0.35 wet, Mix 100 gives 0.5 and
    // 0.7.
    const float dry = 1 - 0.5f * m;
    constexpr double twoPi = 2 * std::numbers::pi;
    for (int i = 0; i < frames; ++i) {
        // Saved before next() advances it, so both sides use the phase of the same sample.
        const double ph = lfo_.phase;
        lfo_.next(hz, sr, LFO::Shape::sine);
        // At 48 kHz, 2 ms and 70 % depth the delay runs between 32 and 160 samples. The floor of 2
        // matters for short delays at high depth.
        const float dL = std::fmax(2.0f, base * (1 + 0.95f * d * float(std::sin(twoPi * ph))));
        const float dR = std::fmax(2.0f, base * (1 + 0.95f * d * float(std::sin(twoPi * (ph + so)))));
        const float wl = dl_.read(dL);
        const float wr = dr_.read(dR);
        // With feedback at ±95 % the loop gain is 0.9025 in size, so the recirculation dies away.
        dl_.write(left[i] + g * wl * 0.95f);
        dr_.write(right[i] + g * wr * 0.95f);
        left[i] = wl * m * 0.7f + left[i] * dry;
        right[i] = wr * m * 0.7f + right[i] * dry;
    }
}

} // namespace tx
