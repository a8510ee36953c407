#include "audio/kernels/vocal_strip_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/kalmora_fx.h"

#include <cmath>

namespace tx {

FXSpec VocalStripKernel::effectDef()
{
    FXSpec s = fxRow("vstr", "Vocal Strip", "Vocal");
    s.summary
        = QStringLiteral("Complete vocal channel: low cut, compressor, de-esser, presence, air and warmth");
    s.params = {
        FXParam::hz(QStringLiteral("hpf"), QStringLiteral("Low Cut"), 20, 400, 80),
        FXParam::db(QStringLiteral("thr"), QStringLiteral("Comp Threshold"), -40, 0, -18),
        FXParam::num(QStringLiteral("ratio"), QStringLiteral("Ratio"), 1, 10, 3, QStringLiteral(":1")),
        FXParam::pct(QStringLiteral("dess"), QStringLiteral("De-Ess"), 40),
        FXParam::db(QStringLiteral("pres"), QStringLiteral("Presence"), -6, 9, 2),
        FXParam::db(QStringLiteral("air"), QStringLiteral("Air"), -6, 9, 2),
        FXParam::pct(QStringLiteral("warm"), QStringLiteral("Warmth"), 20),
        FXParam::db(QStringLiteral("out"), QStringLiteral("Output"), -12, 12, 0),
    };
    s.presets = {
        {QStringLiteral("Radio Ready"), {90, -20, 4, 50, 3, 3, 25, 0}},
        {QStringLiteral("Rap Upfront"), {100, -22, 5, 45, 4, 2, 30, 0}},
        {QStringLiteral("Soft Singer"), {70, -16, 2.5f, 35, 1.5f, 2.5f, 15, 0}},
        {QStringLiteral("Podcast Voice"), {90, -22, 3.5f, 40, 2, 0, 10, 0}},
        {QStringLiteral("Warm & Thick"), {60, -18, 3, 30, 0, 1, 60, 0}},
    };
    s.make = [](int count) { return std::make_unique<VocalStripKernel>(count); };
    return s;
}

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
    const float slope = 1 - 1 / std::max(ratio, 1.0f);
    return slope * thresholdDB * -0.35f;
}

void VocalStripKernel::allocate(double sampleRate, int)
{
    env_.set(5, 120, sampleRate);
    sEnv_.set(1, 50, sampleRate);
    fEnv_.set(1, 50, sampleRate);
    dsG_.set(1, 60, sampleRate);
    sibL_.set(BQ::Kind::highpass, 5500, 0.7, 0, sampleRate);
    sibR_ = sibL_;
    sibDet_.set(BQ::Kind::highpass, 5500, 0.7, 0, sampleRate);
    last_.fill(-999);
}

void VocalStripKernel::reset()
{
    for (BQ* f : {&hpL_, &hpR_, &hp2L_, &hp2R_, &sibL_, &sibR_, &sibDet_, &presL_, &presR_, &airL_, &airR_})
        f->reset();
    env_.v = sEnv_.v = fEnv_.v = 0;
    dsG_.v = 1;
}

void VocalStripKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    if (p(hpf) != last_[0]) {
        last_[0] = p(hpf);
        hpL_.set(BQ::Kind::highpass, last_[0], 0.7071, 0, sr);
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
    const float M = hvDbToGain(makeupDB(t, p(ratio)));
    const float d = p(dess) / 100;
    const float D = -12 * d; // dB at full sibilance
    const float w = p(warm) / 100;
    const float k = 1 + 3 * w;
    const float n = 1 / std::tanh(k);
    const float o = hvDbToGain(p(out));
    float r0 = 0;
    for (int i = 0; i < frames; ++i) {
        float l = hp2L_.run(hpL_.run(left[i]));
        float r = hp2R_.run(hpR_.run(right[i]));

        const float e = env_.run(std::max(std::fabs(l), std::fabs(r)));
        const float gr = reductionDB(hvGainToDB(e) - t, s);
        r0 = std::max(r0, gr);
        const float g = hvDbToGain(-gr) * M;
        l *= g;
        r *= g;

        if (d > 0) {
            const float mid = (l + r) * 0.5f;
            const float s1 = sEnv_.run(std::fabs(sibDet_.run(mid)));
            const float f1 = fEnv_.run(std::fabs(mid));
            const float q = s1 / std::max(f1, 1e-6f);
            const float G = q > 0.45f ? hvDbToGain(std::min((q - 0.45f) * 3, 1.0f) * D) : 1.0f;
            dsG_.v = G + (dsG_.v - G) * (G < dsG_.v ? dsG_.att : dsG_.rel);
            l -= sibL_.run(l) * (1 - dsG_.v);
            r -= sibR_.run(r) * (1 - dsG_.v);
        }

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
