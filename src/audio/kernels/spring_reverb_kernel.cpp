/*
 * Runs two delay tanks that feed each other and mixes their outputs with the input. In each frame
 * both tanks are read and filtered before either is written, so each receives the other's output
 * of the same frame. prepare has to come before process, because it replaces the constructor's
 * 8-sample lines with ones long enough for the tank delays.
 */
#include "audio/kernels/spring_reverb_kernel.h"

namespace tx {

FXSpec SpringReverbKernel::effectDef()
{
    FXSpec s;
    s.code = QStringLiteral("sprg");
    s.name = QStringLiteral("Spring Reverb");
    s.category = QStringLiteral("Space & Width");
    s.summary = QStringLiteral("Boingy vintage spring tank — guitar amps, dub and lo-fi vocals");
    s.params = {
        FXParams::pct("decay", "Decay", 55),
        FXParams::pct("tens", "Tension", 50),
        FXParams::hz("tone", "Tone", 1500, 8000, 4000),
        FXParams::pct("drip", "Drip", 50),
        FXParams::pct("mix", "Mix", 30),
    };
    s.presets = {
        fxPreset("Amp Spring", {{"decay", 55}, {"tens", 50}, {"tone", 4000}, {"drip", 50}, {"mix", 30}}),
        fxPreset("Dub Splash", {{"decay", 80}, {"tens", 30}, {"tone", 3000}, {"drip", 80}, {"mix", 45}}),
        fxPreset("Tight Short", {{"decay", 30}, {"tens", 70}, {"tone", 5000}, {"drip", 30}, {"mix", 25}}),
        fxPreset("Surf Drip", {{"decay", 70}, {"tens", 40}, {"tone", 4500}, {"drip", 90}, {"mix", 40}}),
    };
    s.make = [](int count) { return std::make_unique<SpringReverbKernel>(count); };
    return s;
}

SpringReverbKernel::SpringReverbKernel(int paramCount)
    : FXKernel(paramCount)
    , dL_(8)
    , dR_(8)
{
}

void SpringReverbKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    dL_ = DelayLine(int(0.08 * sampleRate)); // 80 ms
    dR_ = DelayLine(int(0.08 * sampleRate));
    // The high-pass depends on no parameter, so it is designed here; the low-pass waits for the
    // next block, where a lastTone_ of −1 matches no Tone setting.
    hpL_.set(BQ::Kind::highpass, 180, 0.7, 0, sampleRate);
    hpR_.copyCoefficients(hpL_);
    lastTone_ = -1;
    reset();
}

void SpringReverbKernel::reset()
{
    dL_.clear();
    dR_.clear();
    for (auto* chain : {&apL_, &apR_})
        for (AP1& a : *chain)
            a.s = 0;
    for (BQ* f : {&lpL_, &lpR_, &hpL_, &hpR_})
        f->reset();
    fbL_ = fbR_ = 0;
    lfo_.reset();
}

void SpringReverbKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const float fb = p(decay) / 100 * 0.5f + 0.45f; // loop gain 0.45 … 0.95
    if (p(tone) != lastTone_) {
        lastTone_ = p(tone);
        lpL_.set(BQ::Kind::lowpass, lastTone_, 0.8, 0, sr);
        lpR_.copyCoefficients(lpL_);
    }
    // Drip at 50 % gives −0.65. The magnitude stays between 0.45 and 0.85, below the 1 at which a
    // first-order all-pass stops being stable.
    const float c = -(0.45f + 0.4f * p(drip) / 100);
    for (std::size_t i = 0; i < 12; ++i)
        apL_[i].a = apR_[i].a = c;
    const float t = p(tens) / 100;
    // At Tension 0 % the tanks are 31 and 37 ms long, at 100 % 43 and 49 ms; even with the 0.4 ms
    // modulation they fit the 80 ms lines.
    const float bL = float((0.031 + 0.012 * t) * sr);
    const float bR = float((0.037 + 0.012 * t) * sr);
    const float wet = p(mix) / 100;
    for (int i = 0; i < frames; ++i) {
        const float mod = lfo_.next(1.3, sr, LFO::Shape::sine, 0) * float(sr * 0.0004); // ±0.4 ms
        float a = dL_.read(bL + mod);
        float b = dR_.read(bR - mod);
        for (std::size_t k = 0; k < 12; ++k) {
            a = apL_[k].run(a);
            b = apR_[k].run(b);
        }
        const float wl = lpL_.run(a);
        const float wr = lpR_.run(b);
        fbL_ = wl;
        fbR_ = wr;
        const float m = (left[i] + right[i]) * 0.5f;
        dL_.write(fbR_ * fb + hpL_.run(m) * 0.6f); // each tank is fed by the other's output
        dR_.write(fbL_ * fb + hpR_.run(m) * 0.6f);
        // This reduces to left × (1 − 0.5 × wet) + wet × wl: Mix at 30 % keeps 0.85 of the dry
        // signal and adds 0.3 of the tank output.
        left[i] += wet * (0.3f * wl + 0.5f * (1.4f * wl - left[i]));
        right[i] += wet * (0.3f * wr + 0.5f * (1.4f * wr - right[i]));
    }
}

} // namespace tx
