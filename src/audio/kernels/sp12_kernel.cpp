/*
 * Drives, samples and holds, quantises and then low-passes each channel before blending it with
 * the input. One phase times both channels, so their held values change on the same frame. The
 * filters run on every frame, smoothing the held steps, and are redesigned only when the Filter
 * value differs from lastF_.
 */
#include "audio/kernels/sp12_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <cmath>

namespace tx {

FXSpec SP12Kernel::effectDef()
{
    FXSpec s = fxRow("sp12", "12-Bit Grit", "Filter & Lo-Fi");
    s.summary = QStringLiteral("12-bit / 26 kHz classic sampler crunch");
    s.params = {
        FXParams::num("bits", "Bits", 4, 16, 12, "bit"),
        FXParams::hz("rate", "Sample Rate", 4000, 48000, 26040),
        FXParams::hz("filt", "Filter", 1000, 20000, 12000),
        FXParams::pct("drive", "Drive", 0, 100, 20),
        FXParams::pct("mix", "Mix", 0, 100, 100),
    };
    s.presets = {
        fxPreset(
            "Classic 12-Bit", {{"bits", 12}, {"rate", 26040}, {"filt", 12000}, {"drive", 20}, {"mix", 100}}),
        fxPreset("Dusty Drums", {{"bits", 12}, {"rate", 22050}, {"filt", 8000}, {"drive", 40}, {"mix", 100}}),
        fxPreset("8-Bit Arcade", {{"bits", 8}, {"rate", 11025}, {"filt", 6000}, {"drive", 10}, {"mix", 100}}),
        fxPreset("Subtle Grit", {{"bits", 14}, {"rate", 32000}, {"filt", 15000}, {"drive", 15}, {"mix", 50}}),
    };
    s.make = [](int count) { return std::make_unique<SP12Kernel>(count); };
    return s;
}

void SP12Kernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    // No Filter setting is negative, so the next block designs the filters for the new rate.
    lastF_ = -1;
    reset();
}

void SP12Kernel::reset()
{
    ph_ = 0;
    hl_ = hr_ = 0;
    for (BQ* f : {&f1L_, &f2L_, &f1R_, &f2R_})
        f->reset();
}

void SP12Kernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    if (p(filt) != lastF_) {
        lastF_ = p(filt);
        f1L_.set(BQ::Kind::lowpass, lastF_, 0.54, 0, sr);
        f1R_ = f1L_;
        f2L_.set(BQ::Kind::lowpass, lastF_, 1.3, 0, sr);
        f2R_ = f2L_;
    }
    // At 12 bits the step is 2 / 4096 ≈ 0.00049; a driven value smaller than half a step rounds to
    // 0.
    const float step = 2 / std::pow(2.0f, clampf(p(bits), 2, 16)); // for a ±1 range
    const double r = p(rate) / sr;
    const float k = 1 + 0.04f * p(drive);
    const float w = p(mix) / 100;
    for (int i = 0; i < frames; ++i) {
        ph_ += r;
        // At 26040 Hz in a 48000 Hz stream r is 0.5425: the phase reaches 1.085 on the second
        // frame, takes a sample and keeps 0.085. Dropping that remainder would slow the holds.
        // With r at 1 or more, every frame is sampled.
        if (ph_ >= 1) {
            ph_ -= std::floor(ph_);
            hl_ = std::round(std::tanh(k * left[i]) / step) * step;
            hr_ = std::round(std::tanh(k * right[i]) / step) * step;
        }
        const float yl = f2L_.run(f1L_.run(hl_));
        const float yr = f2R_.run(f1R_.run(hr_));
        left[i] += (yl - left[i]) * w;
        right[i] += (yr - right[i]) * w;
    }
}

} // namespace tx
