/*
 * Runs both channels through one chain, in which each stage works on the result of the one before.
 * process() reads the settings once per block and redesigns a filter only when its value differs
 * from the one kept in last_. Compressor and make-up gain are computed per sample from the louder
 * channel and applied equally to both. The largest reduction of the block goes to reportGR().
 * prepare() must come first, because the filters and the follower depend on the sample rate.
 */
#include "audio/kernels/vocal_strip_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <cmath>

namespace tx {

FXSpec VocalStripKernel::effectDef()
{
    FXSpec s = fxRow("vstr", "Vocal Strip", "Vocal");
    s.summary
        = QStringLiteral("Complete vocal channel: low cut, compressor, de-esser, presence, air and warmth");
    s.params = {
        FXParams::hz("hpf", "Low Cut", 20, 400, 80),
        FXParams::db("thr", "Comp Threshold", -40, 0, -18),
        FXParams::num("ratio", "Ratio", 1, 10, 3, ":1"),
        FXParams::pct("dess", "De-Ess", 40),
        FXParams::db("pres", "Presence", -6, 9, 2),
        FXParams::db("air", "Air", -6, 9, 2),
        FXParams::pct("warm", "Warmth", 20),
        FXParams::db("out", "Output", -12, 12, 0),
    };
    s.presets = {
        fxPreset("Radio Ready",
            {{"hpf", 90}, {"thr", -20}, {"ratio", 4}, {"dess", 50}, {"pres", 3}, {"air", 3}, {"warm", 25},
                {"out", 0}}),
        fxPreset("Rap Upfront",
            {{"hpf", 100}, {"thr", -22}, {"ratio", 5}, {"dess", 45}, {"pres", 4}, {"air", 2}, {"warm", 30},
                {"out", 0}}),
        fxPreset("Soft Singer",
            {{"hpf", 70}, {"thr", -16}, {"ratio", 2.5f}, {"dess", 35}, {"pres", 1.5f}, {"air", 2.5f},
                {"warm", 15}, {"out", 0}}),
        fxPreset("Podcast Voice",
            {{"hpf", 90}, {"thr", -22}, {"ratio", 3.5f}, {"dess", 40}, {"pres", 2}, {"air", 0}, {"warm", 10},
                {"out", 0}}),
        fxPreset("Warm & Thick",
            {{"hpf", 60}, {"thr", -18}, {"ratio", 3}, {"dess", 30}, {"pres", 0}, {"air", 1}, {"warm", 60},
                {"out", 0}}),
    };
    s.make = [](int count) { return std::make_unique<VocalStripKernel>(count); };
    return s;
}

// The quadratic meets the straight line at both knee edges: 0 at −3 dB, and slope × 36 / 12 = 3 ×
// slope at +3 dB. At the threshold itself, ratio 3 (slope 0.667) gives 0.667 × 9 / 12 = 0.5 dB.
float VocalStripKernel::reductionDB(float over, float slope)
{
    if (over > 3)
        return slope * over;
    if (over > -3)
        return slope * (over + 3) * (over + 3) / 12;
    return 0;
}

float VocalStripKernel::makeupDB(float thresholdDB, float ratio)
{
    // A ratio below 1 counts as 1, which gives slope 0 and no make-up. Threshold −18 dB at ratio 3
    // gives 0.667 × 18 × 0.35 = 4.2 dB.
    const float slope = 1 - 1 / std::max(ratio, 1.0f);
    return slope * thresholdDB * -0.35f;
}

void VocalStripKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    env_.set(5, 120, sampleRate);
    deEss_.prepare(5500, 0.45f, Env::coef(1, sampleRate), Env::coef(60, sampleRate), sampleRate);
    // Lies outside the range of all three parameters, so the next process() designs every filter
    // for the new sample rate.
    last_.fill(-999);
    reset();
}

void VocalStripKernel::reset()
{
    for (BQ* f : {&hpL_, &hpR_, &hp2L_, &hp2R_, &presL_, &presR_, &airL_, &airR_})
        f->reset();
    env_.v = 0;
    deEss_.reset();
}

void VocalStripKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    if (p(hpf) != last_[0]) {
        last_[0] = p(hpf);
        hpL_.set(BQ::Kind::highpass, last_[0], 0.7071, 0, sr);
        // One design serves both cascaded sections of both channels.
        hpR_ = hp2L_ = hp2R_ = hpL_;
    }
    if (p(pres) != last_[1]) {
        last_[1] = p(pres);
        presL_.set(BQ::Kind::peak, 4500, 0.9, last_[1], sr);
        presR_ = presL_;
    }
    if (p(air) != last_[2]) {
        last_[2] = p(air);
        airL_.set(BQ::Kind::highShelf, 12000, 0.7, last_[2], sr);
        airR_ = airL_;
    }

    const float t = p(thr);
    const float s = 1 - 1 / std::max(p(ratio), 1.0f);
    const float M = dbToGainIn<float>(makeupDB(t, p(ratio)));
    const float d = p(dess) / 100;
    const float D = -12 * d; // dB at full sibilance
    const float w = p(warm) / 100;
    const float k = 1 + 3 * w;
    // Scales the curve so that an input of 1 comes out as 1. Warmth 20 % gives k = 1.6 and n = 1 /
    // 0.922 = 1.085; quieter samples are lifted, by up to about 1.15 after the blend with w.
    const float n = 1 / std::tanh(k);
    const float o = dbToGainIn<float>(p(out));
    float r0 = 0;
    for (int i = 0; i < frames; ++i) {
        float l = hp2L_.run(hpL_.run(left[i]));
        float r = hp2R_.run(hpR_.run(right[i]));

        // Measured after the low cut, so rumble removed there does not trigger compression.
        // Sharing one level between the channels keeps the stereo balance steady.
        const float e = env_.run(std::max(std::fabs(l), std::fabs(r)));
        const float gr = reductionDB(gainToDBIn<float>(e) - t, s);
        // Holds the reduction without the make-up gain.
        r0 = std::max(r0, gr);
        const float g = dbToGainIn<float>(-gr) * M;
        l *= g;
        r *= g;

        // Follows the compressor, so the de-esser works on the levelled signal, make-up included.
        if (d > 0)
            deEss_.run(l, r, D);

        l = airL_.run(presL_.run(l));
        r = airR_.run(presR_.run(r));

        if (w > 0) {
            l += (std::tanh(k * l) * n - l) * w;
            r += (std::tanh(k * r) * n - r) * w;
        }
        left[i] = l * o;
        right[i] = r * o;
    }
    reportGR(r0);
}

} // namespace tx
