#include "audio/kernels/opto_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/kalmora_fx.h"

#include <algorithm>
#include <cmath>

namespace tx {

FXSpec OptoKernel::effectDef()
{
    FXSpec s = fxRow("opto", "Opto Leveler", "Dynamics");
    s.summary = QStringLiteral("Smooth, program-dependent optical leveling");
    s.params = {
        FXParam::pct(QStringLiteral("pr"), QStringLiteral("Peak Reduction"), 0, 100, 40),
        FXParam::db(QStringLiteral("gain"), QStringLiteral("Gain"), 0, 40, 6),
        FXParam::toggle(QStringLiteral("lim"), QStringLiteral("Limit"), false),
        FXParam::pct(QStringLiteral("mix"), QStringLiteral("Mix"), 0, 100, 100),
    };
    s.presets = {
        {QStringLiteral("Silky Vocal"), {45, 8, 0, 100}},
        {QStringLiteral("Bass Leveler"), {55, 9, 0, 100}},
        {QStringLiteral("Bus Glue"), {25, 3, 0, 100}},
        {QStringLiteral("Limit Mode"), {60, 10, 1, 100}},
    };
    s.make = [](int count) { return std::make_unique<OptoKernel>(count); };
    return s;
}

void OptoKernel::allocate(double sampleRate, int)
{
    det_.set(8, 60, sampleRate);
    att_ = Env::coef(10, sampleRate);
}

void OptoKernel::reset()
{
    det_.v = 0;
    gr_ = 0;
}

void OptoKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const float t = p(pr) * -0.4f - 6; // dB of mean-square level: −6 at 0 %, −46 at 100 %
    const float m = hvDbToGain(p(gain));
    const float s = p(lim) > 0.5f ? 0.9f : 0.6666666f; // about 10:1 in limit mode, else 3:1
    const float w = p(mix) / 100;
    float r0 = 0;
    for (int i = 0; i < frames; ++i) {
        const float e = det_.run((left[i] * left[i] + right[i] * right[i]) * 0.5f);
        const float over = 10 * std::log10(std::max(e, 1e-12f)) - t;
        const float target = over > 0 ? s * over : 0;
        if (gr_ < target) {
            gr_ = target + (gr_ - target) * att_;
        } else {
            const double T = std::min(3000.0, double(gr_) * 140 + 80); // ms, slower when deeper
            gr_ = target + (gr_ - target) * float(std::exp(-1 / (T * 0.001 * sr)));
        }
        r0 = std::max(r0, gr_);
        const float g = hvDbToGain(-gr_) * m;
        left[i] += (left[i] * g - left[i]) * w;
        right[i] += (right[i] * g - right[i]) * w;
    }
    reportGR(r0);
}

} // namespace tx
