/*
 * Describes the EQ to the host and runs it. Each channel passes through four filters in series
 * (low shelf boost, low shelf cut, high peak, high shelf cut), then a tanh stage and the output
 * gain. The filters are designed inside process(), when a knob differs from its copy in cache_.
 * prepare() therefore has to spoil that cache, or a new sample rate would keep the old designs.
 */
#include "audio/kernels/vintage_eq_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <algorithm>
#include <cmath>

namespace tx {

FXSpec VintageEQKernel::effectDef()
{
    FXSpec s = fxRow("veq1", "Vintage Tube EQ", "EQ");
    s.summary = QStringLiteral("Passive program EQ — the classic boost-and-cut low end trick");
    s.params = {
        FXParams::choice("lf", "Low Freq",
            {QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("60"), QStringLiteral("100")}, 2),
        FXParams::num("lb", "Low Boost", 0, 10, 0),
        FXParams::num("la", "Low Atten", 0, 10, 0),
        FXParams::choice("hf", "High Freq",
            {QStringLiteral("3k"), QStringLiteral("4k"), QStringLiteral("5k"), QStringLiteral("8k"),
                QStringLiteral("10k"), QStringLiteral("12k"), QStringLiteral("16k")},
            4),
        FXParams::num("hb", "High Boost", 0, 10, 0),
        FXParams::num("ha", "Air Atten", 0, 10, 0),
        FXParams::db("out", "Output", -12, 12, 0),
    };
    s.presets = {
        fxPreset(
            "Kick Trick", {{"lf", 2}, {"lb", 5}, {"la", 3}, {"hf", 4}, {"hb", 0}, {"ha", 0}, {"out", -1}}),
        fxPreset("Vocal Air", {{"lf", 3}, {"lb", 0}, {"la", 2}, {"hf", 5}, {"hb", 4}, {"ha", 0}, {"out", 0}}),
        fxPreset("Master Sweetener",
            {{"lf", 1}, {"lb", 2}, {"la", 1}, {"hf", 4}, {"hb", 2}, {"ha", 0}, {"out", -0.5f}}),
        fxPreset(
            "Warm & Dark", {{"lf", 2}, {"lb", 3}, {"la", 0}, {"hf", 3}, {"hb", 0}, {"ha", 3}, {"out", 0}}),
    };
    s.make = [](int count) { return std::make_unique<VintageEQKernel>(count); };
    return s;
}

void VintageEQKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    cache_.fill(-999); // the filters are designed for the rate at the next block
    reset();
}

void VintageEQKernel::reset()
{
    // cache_ stays as it is, so a reset alone does not trigger a redesign.
    for (BQ* f : {&lbL_, &lbR_, &laL_, &laR_, &hbL_, &hbR_, &haL_, &haR_})
        f->reset();
}

void VintageEQKernel::process(float* left, float* right, int frames)
{
    bool changed = false;
    // Covers the parameters before `out`, which is a plain gain read afresh for each block.
    for (int i = 0; i < 6; ++i)
        if (p(i) != cache_[std::size_t(i)]) {
            cache_[std::size_t(i)] = p(i);
            changed = true;
        }
    if (changed) {
        const double sr = sampleRate();
        // A choice arrives as a float index, so it is rounded and clamped before the table lookup.
        // "Kick Trick" has index 2, which gives a 60 Hz boost of 5 × 1.3 = 6.5 dB and a 108 Hz cut
        // of 3 × 1.7 = 5.1 dB.
        const double fLow = lowFreqs[std::size_t(std::clamp(int(std::round(p(lf))), 0, 3))];
        const double fHigh = highFreqs[std::size_t(std::clamp(int(std::round(p(hf))), 0, 6))];
        lbL_.set(BQ::Kind::lowShelf, fLow, 0.6, p(lb) * 1.3, sr); // 0 to +13 dB
        lbR_ = lbL_;
        laL_.set(BQ::Kind::lowShelf, 1.8 * fLow, 0.6, p(la) * -1.7, sr); // 0 to −17 dB
        laR_ = laL_;
        hbL_.set(BQ::Kind::peak, fHigh, 0.7, p(hb) * 1.6, sr); // 0 to +16 dB
        hbR_ = hbL_;
        haL_.set(BQ::Kind::highShelf, 10000, 0.7, p(ha) * -1.6, sr); // 0 to −16 dB
        haR_ = haL_;
    }
    const float o = dbToGainIn<float>(p(out));
    for (int i = 0; i < frames; ++i) {
        const float yl = haL_.run(hbL_.run(laL_.run(lbL_.run(left[i]))));
        const float yr = haR_.run(hbR_.run(laR_.run(lbR_.run(right[i]))));
        // Dividing by 0.9 restores slope 1 for quiet sound. An input of 1 comes out near 0.80, and
        // the curve levels off at about ±1.11 before the output gain.
        left[i] = std::tanh(0.9f * yl) / 0.9f * o;
        right[i] = std::tanh(0.9f * yr) / 0.9f * o;
    }
}

} // namespace tx
