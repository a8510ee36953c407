/*
 * Applies two dynamic cuts in series. The first compares the harsh band's share of the mono signal
 * with a slow baseline and takes part of that band away when it stands out. The second looks for
 * sudden bursts above 6 kHz, where a fast envelope outruns a slow one, and reduces the highs. Both
 * detectors listen to the unprocessed mono input, so the cuts do not feed back into them, and both
 * channels share the gains g1_ and g2_.
 */
#include "audio/kernels/vocal_smoother_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"
#include "audio/kernels/smooth_toward.h"

#include <cmath>

namespace tx {

FXSpec VocalSmootherKernel::effectDef()
{
    FXSpec s = fxRow("vsmo", "Vocal Smoother", "Vocal Clean-Up");
    s.summary = QStringLiteral("Tames harsh, piercing tones and smooths rough cracks in the voice");
    s.params = {
        FXParams::hz("freq", "Harsh Zone", 1500, 8000, 3200),
        FXParams::pct("amt", "Amount", 50),
        FXParams::q("q", "Width", 1.2f),
        FXParams::pct("smooth", "Crack Smoothing", 30),
        FXParams::db("out", "Output", -12, 12, 0),
    };
    s.presets = {
        fxPreset("Soft Edges", {{"freq", 3200}, {"amt", 40}, {"q", 1.2f}, {"smooth", 20}, {"out", 0}}),
        fxPreset(
            "Harsh Female Vocal", {{"freq", 3800}, {"amt", 65}, {"q", 1.0f}, {"smooth", 30}, {"out", 0}}),
        fxPreset("Nasal Fix", {{"freq", 1800}, {"amt", 50}, {"q", 1.5f}, {"smooth", 0}, {"out", 0}}),
        fxPreset("Gritty Rap Tamer", {{"freq", 3000}, {"amt", 55}, {"q", 0.9f}, {"smooth", 60}, {"out", 0}}),
        fxPreset("Silky Smooth", {{"freq", 3400}, {"amt", 70}, {"q", 0.8f}, {"smooth", 50}, {"out", 0}}),
    };
    s.make = [](int count) { return std::make_unique<VocalSmootherKernel>(count); };
    return s;
}

float VocalSmootherKernel::harshCutDB(float ratio, float baseline, float a)
{
    // At a = 0.5, a ratio of 0.45 over a baseline of 0.3 is 1.24 dB past the 1.3 × margin, times
    // 2.5 gives a 3.1 dB cut. The cap there is 6 dB. The caller checks the margin first, so the
    // result is positive.
    return std::min(gainToDBIn<float>(ratio / (1.3f * baseline)) * (3 * a + 1), 12 * a);
}

void VocalSmootherKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    share_.bandEnv.set(2, 60, sampleRate);
    share_.fullEnv.set(2, 60, sampleRate);
    fastHF_.set(0.2, 5, sampleRate);
    slowHF_.set(30, 150, sampleRate);
    hfL_.set(BQ::Kind::highpass, 6000, 0.7, 0, sampleRate);
    // hfD_ serves the mono detector and needs its own running state, apart from the two filters in
    // the audio path.
    hfR_ = hfD_ = hfL_;
    // No frequency setting matches −1, so the next block designs the band filters for the new
    // rate.
    lastF_ = -1;
    reset();
}

void VocalSmootherKernel::reset()
{
    for (BQ* f : {&bpL_, &bpR_, &hfL_, &hfR_, &hfD_})
        f->reset();
    share_.reset(0.3f);
    fastHF_.v = slowHF_.v = 0;
    g1_ = g2_ = 1;
}

void VocalSmootherKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    if (p(freq) != lastF_ || p(q) != lastQ_) {
        lastF_ = p(freq);
        lastQ_ = p(q);
        bpL_.set(BQ::Kind::bandpass, lastF_, lastQ_, 0, sr);
        // The detector shares the audio filters' design, so it measures the very band that gets
        // cut.
        bpR_ = share_.filter = bpL_;
    }
    const float a = p(amt) / 100;
    const float c = p(smooth) / 100;
    const float o = dbToGainIn<float>(p(out));
    const float cb = Env::coef(1500, sr);
    const float h1a = Env::coef(1.5, sr), h1b = Env::coef(80, sr);
    const float h2a = Env::coef(0.3, sr), h2b = Env::coef(20, sr);
    const float C = -15 * c; // dB at the strongest crack
    float minG = 1; // the block's smallest g1 × g2
    for (int i = 0; i < frames; ++i) {
        const float m = (left[i] + right[i]) * 0.5f;
        const auto [ratio, full] = share_.run(m, cb);

        float t1 = 1;
        // The level test keeps near-silence from triggering a cut, since a band's share means
        // little there.
        if (a > 0 && ratio > 1.3f * share_.baseline && full > 0.001f)
            t1 = dbToGainIn<float>(-harshCutDB(ratio, share_.baseline, a));
        // Runs even when the target is 1, which is how the gain recovers after a harsh moment.
        smoothToward(g1_, t1, h1a, h1b);

        float t2 = 1;
        if (c > 0) {
            const float h = std::fabs(hfD_.run(m));
            const float fast = fastHF_.run(h);
            const float slow = slowHF_.run(h);
            // The cut grows from nothing at a fast-to-slow ratio of 2 to full depth at 4. Crack
            // Smoothing 30 allows −4.5 dB, so a ratio of 3 gives −2.25 dB.
            if (fast > 0.002f && fast > 2 * slow)
                t2 = dbToGainIn<float>(std::min((fast / slow - 2) * 0.5f, 1.0f) * C);
        }
        smoothToward(g2_, t2, h2a, h2b);

        // At a gain of 1 nothing is subtracted, yet the filters still run, so their state is
        // current when a cut begins. The high cut then works on the result of the harsh cut.
        float l = left[i] - (1 - g1_) * bpL_.run(left[i]);
        float r = right[i] - (1 - g1_) * bpR_.run(right[i]);
        l -= (1 - g2_) * hfL_.run(l);
        r -= (1 - g2_) * hfR_.run(r);
        left[i] = l * o;
        right[i] = r * o;
        minG = std::min(minG, g1_ * g2_);
    }
    reportGR(-gainToDBIn<float>(minG));
}

} // namespace tx
