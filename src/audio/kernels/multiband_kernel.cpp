/*
 * Splits each channel into three bands, derives one reduction per band from the louder channel,
 * and sums the scaled bands. The reductions in gr_ are smoothed in dB and carry over from block to
 * block; left and right use the same ones, so the stereo image holds. process redesigns the
 * splitters when a crossover setting differs from lastLo_ or lastHi_, and prepare brings this
 * about by setting both to −1.
 */
#include "audio/kernels/multiband_kernel.h"

#include "audio/kernels/env.h"
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <algorithm>
#include <cmath>

namespace tx {

FXSpec MultibandKernel::effectDef()
{
    FXSpec s = fxRow("mbcp", "Multiband Compressor", "Dynamics");
    s.summary = QStringLiteral("Three-band compressor — control lows, mids and highs separately");
    // The two crossover ranges do not meet (60 to 500 Hz and 1000 to 10000 Hz), so values within
    // them keep the lower crossover below the upper one.
    s.params = {
        FXParams::hz("lox", "Low / Mid", 60, 500, 150),
        FXParams::hz("hix", "Mid / High", 1000, 10000, 3000),
        FXParams::db("thrL", "Low Threshold", -50, 0, -18),
        FXParams::db("thrM", "Mid Threshold", -50, 0, -18),
        FXParams::db("thrH", "High Threshold", -50, 0, -18),
        FXParams::num("ratio", "Ratio", 1, 10, 3, ":1"),
        FXParams::ms("atk", "Attack", 0.5f, 100, 10, true),
        FXParams::ms("rel", "Release", 20, 1000, 150, true),
        FXParams::db("gL", "Low Gain", -12, 12, 0),
        FXParams::db("gM", "Mid Gain", -12, 12, 0),
        FXParams::db("gH", "High Gain", -12, 12, 0),
        FXParams::db("out", "Output", -12, 12, 0),
    };
    s.presets = {
        fxPreset("Master Polish",
            {{"lox", 120}, {"hix", 4000}, {"thrL", -16}, {"thrM", -14}, {"thrH", -16}, {"ratio", 2},
                {"atk", 20}, {"rel", 200}, {"gL", 1}, {"gM", 0}, {"gH", 1}, {"out", 0}}),
        fxPreset("Tame the Low End",
            {{"lox", 150}, {"hix", 3000}, {"thrL", -24}, {"thrM", 0}, {"thrH", 0}, {"ratio", 4}, {"atk", 15},
                {"rel", 150}, {"gL", 0}, {"gM", 0}, {"gH", 0}, {"out", 0}}),
        fxPreset("De-Harsh Highs",
            {{"lox", 150}, {"hix", 4000}, {"thrL", 0}, {"thrM", 0}, {"thrH", -26}, {"ratio", 3}, {"atk", 5},
                {"rel", 100}, {"gL", 0}, {"gM", 0}, {"gH", 0}, {"out", 0}}),
        fxPreset("Vocal Even-Out",
            {{"lox", 200}, {"hix", 3500}, {"thrL", -20}, {"thrM", -18}, {"thrH", -22}, {"ratio", 3},
                {"atk", 8}, {"rel", 120}, {"gL", 0}, {"gM", 1}, {"gH", 1}, {"out", 0}}),
    };
    s.make = [](int count) { return std::make_unique<MultibandKernel>(count); };
    return s;
}

void MultibandKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    lastLo_ = lastHi_ = -1; // the splitters are designed for the rate at the next block
    reset();
}

// Leaves lastLo_ and lastHi_ as they are, so no redesign follows and the splitters have to keep
// their coefficients.
void MultibandKernel::reset()
{
    sL_.reset();
    sR_.reset();
    gr_.fill(0);
}

void MultibandKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    if (p(lox) != lastLo_ || p(hix) != lastHi_) {
        lastLo_ = p(lox);
        lastHi_ = p(hix);
        sL_.set(lastLo_, lastHi_, sr);
        sR_ = sL_;
    }
    const std::array<float, 3> t {p(thrL), p(thrM), p(thrH)};
    // The share of the overshoot to remove, 2/3 at 3:1. The lower bound of 1 keeps it from going
    // negative.
    const float s = 1 - 1 / std::max(p(ratio), 1.0f);
    const float ca = Env::coef(p(atk), sr);
    const float cr = Env::coef(p(rel), sr);
    const std::array<float, 3> G {
        dbToGainIn<float>(p(gL)), dbToGainIn<float>(p(gM)), dbToGainIn<float>(p(gH))};
    const float o = dbToGainIn<float>(p(out));
    std::array<float, 3> peak {};
    for (int i = 0; i < frames; ++i) {
        const Split3::Bands bl = sL_.split(left[i]);
        const Split3::Bands br = sR_.split(right[i]);
        const std::array<float, 3> l {bl.low, bl.mid, bl.high};
        const std::array<float, 3> r {br.low, br.mid, br.high};
        std::array<float, 3> k {};
        for (std::size_t b = 0; b < 3; ++b) {
            // The level of this single frame, without averaging; smoothing comes later, on the
            // reduction.
            const float level = gainToDBIn<float>(std::max(std::fabs(l[b]), std::fabs(r[b])));
            // A level of −6 dB against a threshold of −18 dB at 3:1 gives 12 × 2/3 = 8 dB of
            // reduction, which leaves −14 dB.
            const float want = std::max(level - t[b], 0.0f) * s; // hard knee
            // gr_ rises when the compressor acts, where a gain would fall; hence cr before ca here
            // and the opposite order in MouthClickKernel.
            smoothToward(gr_[b], want, cr, ca);
            peak[b] = std::max(peak[b], gr_[b]);
            // The band gain comes after detection, so raising it causes no extra reduction.
            k[b] = dbToGainIn<float>(-gr_[b]) * G[b];
        }
        left[i] = (l[0] * k[0] + l[1] * k[1] + l[2] * k[2]) * o;
        right[i] = (r[0] * k[0] + r[1] * k[1] + r[2] * k[2]) * o;
    }
    // Reports the deepest reduction of the three bands in this block, not their sum.
    reportGR(*std::max_element(peak.begin(), peak.end()));
}

} // namespace tx
