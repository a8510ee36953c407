#include "audio/kernels/sub_harmonix_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/kalmora_fx.h"

#include <algorithm>
#include <cmath>

namespace tx {

FXSpec SubHarmonixKernel::effectDef()
{
    FXSpec s = fxRow("sbhx", "Sub Harmonics", "Low End & Loudness");
    s.summary = QStringLiteral("Psychoacoustic bass — harmonics make the low end audible on any speaker");
    s.params = {
        FXParam::hz(QStringLiteral("freq"), QStringLiteral("Frequency"), 40, 200, 90),
        FXParam::pct(QStringLiteral("amt"), QStringLiteral("Harmonics"), 0, 100, 50),
        FXParam::pct(QStringLiteral("orig"), QStringLiteral("Original Bass"), 0, 100, 100),
        FXParam::db(QStringLiteral("out"), QStringLiteral("Output"), -12, 12, 0),
    };
    s.presets = {
        {QStringLiteral("Phone Speaker Fix"), {100, 75, 100, 0}},
        {QStringLiteral("808 Growl"), {60, 85, 90, -1}},
        {QStringLiteral("Subtle Weight"), {90, 30, 100, 0}},
        {QStringLiteral("Replace Sub"), {80, 90, 30, 1}},
    };
    s.make = [](int count) { return std::make_unique<SubHarmonixKernel>(count); };
    return s;
}

void SubHarmonixKernel::allocate(double sampleRate, int)
{
    env_.set(4, 90, sampleRate);
    lastF_ = -1;
}

void SubHarmonixKernel::reset()
{
    for (BQ* f : {&lp1_, &lp2_, &hHP_, &hLP_})
        f->reset();
    env_.v = 0;
}

void SubHarmonixKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    if (p(freq) != lastF_) {
        lastF_ = p(freq);
        const double f = lastF_;
        lp1_.set(BQ::Kind::lowpass, f, 0.6, 0, sr);
        lp2_.set(BQ::Kind::lowpass, f, 0.6, 0, sr);
        hHP_.set(BQ::Kind::highpass, 1.4 * f, 0.7, 0, sr);
        hLP_.set(BQ::Kind::lowpass, std::min(1200.0, 5 * f), 0.7, 0, sr);
    }
    const float a = p(amt) / 100 * 2.2f;
    const float k = 1 - p(orig) / 100;
    const float o = hvDbToGain(p(out));
    for (int i = 0; i < frames; ++i) {
        const float b = lp2_.run(lp1_.run((left[i] + right[i]) * 0.5f));
        const float e = env_.run(std::fabs(b));
        float h = 0;
        if (e > 0.00001f) { // below that level the normalisation would divide by almost nothing
            const float x = clampf(b / e, -1, 1);
            h = (0.45f * (4 * x * x * x - 3 * x) + 0.55f * (2 * x * x - 1)) * e; // T3 and T2
        }
        const float m = hLP_.run(hHP_.run(h)) * a - b * k;
        left[i] = (left[i] + m) * o;
        right[i] = (right[i] + m) * o;
    }
}

} // namespace tx
