/*
 * Drives a low shelf on both channels from one mono measurement. For each frame process compares
 * the low band's current share with its slow baseline, smooths the resulting cut and adds the
 * fixed part from staticDB. The shelves are redesigned only at intervals and only when the total
 * has moved, while the audio runs through them on every frame. reset leaves them as pass-throughs
 * until the first check.
 */
#include "audio/kernels/proximity_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <cmath>

namespace tx {

namespace {
constexpr int checkFrames = 32; // keeps shelf design off the per-sample path
}

FXSpec ProximityKernel::effectDef()
{
    FXSpec s = fxRow("prox", "Proximity Fixer", "Vocal Clean-Up");
    s.summary = QStringLiteral("Fixes boomy close-mic bass — or adds warm intimacy to a distant mic");
    s.params = {
        FXParams::pct("amt", "Amount (Warmer ← → Cleaner)", -100, 100, 40),
        FXParams::hz("freq", "Frequency", 80, 400, 180),
        FXParams::pct("dyn", "Dynamic", 50),
        FXParams::db("out", "Output", -12, 12, 0),
    };
    s.presets = {
        fxPreset("Too Close", {{"amt", 60}, {"freq", 200}, {"dyn", 60}, {"out", 0}}),
        fxPreset("Gentle Clean-Up", {{"amt", 30}, {"freq", 160}, {"dyn", 50}, {"out", 0}}),
        fxPreset("Add Warmth", {{"amt", -50}, {"freq", 150}, {"dyn", 0}, {"out", 0}}),
        fxPreset("Broadcast Intimate", {{"amt", -30}, {"freq", 180}, {"dyn", 20}, {"out", 0}}),
    };
    s.make = [](int count) { return std::make_unique<ProximityKernel>(count); };
    return s;
}

float ProximityKernel::staticDB(float a, float d)
{
    // A boost of up to 6 dB for warmth; otherwise a fixed cut of up to 8 dB that is handed over
    // to the dynamic part as Dynamic grows.
    return a < 0 ? -6 * a : -8 * a * (1 - d);
}

void ProximityKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    share_.bandEnv.set(10, 120, sampleRate);
    share_.fullEnv.set(10, 120, sampleRate);
    lastF_ = -1;
    reset();
}

void ProximityKernel::reset()
{
    // The shelves follow the dynamic gain, so they start over as pass-throughs too.
    shL_ = BQ {};
    shR_ = BQ {};
    share_.reset(0.5f);
    dynDB_ = 0;
    // Lies far from any real gain, which forces a design at the next check.
    lastGain_ = 999;
    counter_ = 0;
}

void ProximityKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const float a = p(amt) / 100;
    const float F = p(freq);
    const float d = p(dyn) / 100;
    const float o = dbToGainIn<float>(p(out));
    if (F != lastF_) {
        lastF_ = F;
        share_.filter.set(BQ::Kind::lowpass, F, 0.7, 0, sr);
        lastGain_ = 999; // the shelves follow at the next check
    }
    const float cb = Env::coef(3000, sr);
    const float cd = Env::coef(40, sr);
    const float S = staticDB(a, d);
    const bool dynamic = a > 0 && d > 0;
    // Together with the static cut of 8 * a * (1 - d) this caps the total at 8 * a dB, whatever
    // Dynamic is.
    const float ceiling = 8 * a * d;
    const float offset = 4 * a * d;
    for (int i = 0; i < frames; ++i) {
        const float m = (left[i] + right[i]) * 0.5f;
        const float ratio = share_.run(m, cb).ratio;

        float x = 0;
        const float b = 0.9f * share_.baseline;
        // The cut starts at the offset rather than at 0. With a = 0.4 and d = 0.5 the offset is
        // 0.8 and the ceiling 1.6: an excess of 1 dB gives 0.6 + 0.8 = 1.4 dB, and 2 dB would give
        // 2.0 but stops at 1.6.
        if (dynamic && ratio > b)
            x = -std::min(3 * gainToDBIn<float>(ratio / b) * a * d + offset, ceiling);
        dynDB_ = x + (dynDB_ - x) * cd;

        // The counter carries over between blocks, so the spacing of checks does not depend on
        // block size.
        if (++counter_ >= checkFrames) {
            counter_ = 0;
            const float total = dynDB_ + S;
            // Changes of 0.05 dB or less are left to add up, since they are measured from the gain
            // last built.
            if (std::fabs(total - lastGain_) > 0.05f) {
                lastGain_ = total;
                shL_.set(BQ::Kind::lowShelf, F, 0.7, total, sr);
                shR_.copyCoefficients(shL_);
            }
        }
        left[i] = shL_.run(left[i]) * o;
        right[i] = shR_.run(right[i]) * o;
    }
    // Reports the unrounded gain at the end of the block; a warmth boost shows as 0.
    reportGR(std::max(0.0f, -(S + dynDB_)));
}

} // namespace tx
