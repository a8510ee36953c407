/*
 * Applies one gain to both channels, driven by the louder one, so the stereo balance holds while
 * the gate moves. Each sample passes through the detector, the threshold test, the hold counter
 * and the gain smoothing in turn; detector, gain and counter carry over between blocks.
 */
#include "audio/kernels/gate_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/smooth_toward.h"

#include <algorithm>
#include <cmath>

namespace tx {

FXSpec GateKernel::effectDef()
{
    FXSpec s;
    s.code = QStringLiteral("gate");
    s.name = QStringLiteral("Noise Gate");
    s.category = QStringLiteral("Dynamics");
    s.summary = QStringLiteral("Cuts noise and bleed between notes and phrases");
    s.params = {
        FXParams::db("thr", "Threshold", -80, 0, -45),
        FXParams::db("range", "Range", 0, 80, 60),
        FXParams::ms("atk", "Attack", 0.1f, 50, 1, true),
        FXParams::ms("hold", "Hold", 1, 500, 40, true),
        FXParams::ms("rel", "Release", 5, 2000, 150, true),
    };
    s.presets = {
        fxPreset("Vocal Cleanup", {{"thr", -50}, {"range", 30}, {"atk", 2}, {"hold", 60}, {"rel", 200}}),
        fxPreset("Tight Drums", {{"thr", -35}, {"range", 70}, {"atk", 0.3f}, {"hold", 20}, {"rel", 80}}),
        fxPreset("Guitar Hiss", {{"thr", -55}, {"range", 40}, {"atk", 1}, {"hold", 80}, {"rel", 300}}),
    };
    s.make = [](int count) { return std::make_unique<GateKernel>(count); };
    return s;
}

void GateKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    det_.set(0.2, 20, sampleRate);
    reset();
}

// The gate starts fully shut, at gain 0, which is below the floor set by the range.
void GateKernel::reset()
{
    det_.v = 0;
    g_ = 0;
    hold_ = 0;
}

void GateKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const float t = dbToGainIn<float>(p(thr));
    // The range is a positive number of dB, so it is negated: 60 dB gives a gain of 0.001.
    const float floorGain = dbToGainIn<float>(-p(range));
    const float ca = Env::coef(p(atk), sr);
    const int H = int(double(p(hold)) * 0.001 * sr);
    const float cr = Env::coef(p(rel), sr);
    for (int i = 0; i < frames; ++i) {
        const float e = det_.run(std::max(std::fabs(left[i]), std::fabs(right[i])));
        reportDetector(e);
        float target = floorGain;
        // Each sample above the threshold reloads the hold. At 48 kHz a 40 ms hold is 1920
        // samples, the first of which is spent on this same sample.
        if (e > t) {
            hold_ = H;
            target = 1;
        }
        if (hold_ > 0) {
            --hold_;
            target = 1;
        }
        smoothToward(g_, target, cr, ca); // opens with the attack, closes with the release
        left[i] *= g_;
        right[i] *= g_;
    }
    // Reports the gain reached at the end of the block, as positive dB.
    reportGR(-gainToDBIn<float>(g_));
}

} // namespace tx
