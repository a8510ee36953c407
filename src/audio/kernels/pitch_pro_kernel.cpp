#include "audio/kernels/pitch_pro_kernel.h"

#include "audio/kernels/fx_catalog_cantrelle.h"
#include "audio/kernels/fx_scales.h"
#include "audio/kernels/kalmora_fx.h"

#include <algorithm>
#include <cmath>

namespace tx {

FXSpec PitchProKernel::effectDef()
{
    FXSpec s = fxRow("cptp", "Pitch Pro", "Cantrelle", true);
    s.summary = QStringLiteral(
        "Cantrelle tuning: note hold, transpose and a vibrato designer on top of Cobbel Tune");
    s.params = {
        FXParam::choice(QStringLiteral("key"), QStringLiteral("Key"), FXCatalogCantrelle::keys(), 0),
        FXParam::choice(QStringLiteral("scale"), QStringLiteral("Scale"), FXScales::names(), 2),
        FXParam::ms(QStringLiteral("speed"), QStringLiteral("Retune Speed"), 0, 400, 20, false),
        FXParam::pct(QStringLiteral("human"), QStringLiteral("Humanize"), 30),
        FXParam::pct(QStringLiteral("amt"), QStringLiteral("Amount"), 100),
        FXParam::choice(QStringLiteral("hold"), QStringLiteral("Note Hold"), holdNames(), 0),
        FXParam::num(QStringLiteral("trans"), QStringLiteral("Transpose"), -12, 12, 0, QStringLiteral("st")),
        FXParam::num(
            QStringLiteral("vdep"), QStringLiteral("Vibrato Depth"), 0, 100, 0, QStringLiteral("cents")),
        FXParam::hz(QStringLiteral("vrate"), QStringLiteral("Vibrato Rate"), 3, 8, 5.5f),
        FXParam::pct(QStringLiteral("mix"), QStringLiteral("Mix"), 100),
    };
    s.presets = {
        {QStringLiteral("Hard Tune"), {0, 2, 0, 0, 100, 0, 0, 0, 5.5f, 100}},
        {QStringLiteral("Pop Lead + Vibrato"), {0, 1, 30, 50, 100, 0, 0, 25, 5.5f, 100}},
        {QStringLiteral("Monotone Robot"), {0, 0, 0, 0, 100, 1, 0, 0, 5.5f, 100}},
        {QStringLiteral("Octave Down"), {0, 0, 60, 60, 80, 0, -12, 0, 5.5f, 100}},
        {QStringLiteral("Fix + Fifth Up"), {0, 1, 40, 50, 100, 0, 7, 0, 5.5f, 100}},
    };
    s.make = [](int count) { return std::make_unique<PitchProKernel>(count); };
    return s;
}

const QStringList& PitchProKernel::holdNames()
{
    static const QStringList names = QStringList {QStringLiteral("Off")} + FXCatalogCantrelle::keys();
    return names;
}

double PitchProKernel::targetNote(double m, int hold, int keyIndex, float scaleIndex)
{
    if (hold <= 0)
        return FXScales::snap(m, std::clamp(keyIndex, 0, 11), FXScales::scale(scaleIndex));
    const int c = std::min(hold, 12) - 1;
    return c + 12 * std::round((m - c) / 12);
}

void PitchProKernel::allocate(double sampleRate, int)
{
    tracker_.prepare(sampleRate);
    shL_.holdDelay(float(sampleRate));
    shR_.holdDelay(float(sampleRate));
    dryL_ = DelayLine(int(shL_.latency()) + 8);
    dryR_ = DelayLine(int(shL_.latency()) + 8);
}

void PitchProKernel::reset()
{
    tracker_.reset();
    shL_.reset();
    shR_.reset();
    dryL_.clear();
    dryR_.clear();
    ratio_ = targetRatio_ = 1;
    alpha_ = 0;
    glide_.reset();
    vib_.reset();
    shownMidi_ = shownTarget_ = 0;
}

// One new estimate from the tracker: the target ratio and the glide toward it.
void PitchProKernel::retune(double sr)
{
    const double f = tracker_.frequency();
    const double tr = std::round(p(trans));
    if (!tracker_.isVoiced()) {
        // Unvoiced, out of range or uncertain: a 30 ms glide to the plain transpose.
        targetRatio_ = std::exp2(tr / 12);
        alpha_ = std::exp(-1 / (sr * 0.03));
        shownMidi_ = 0;
        return;
    }
    const double m = tracker_.midi();
    const double t = targetNote(m, int(std::round(p(hold))), int(std::round(p(key))), p(scale));
    const double T = glide_.timeMs(t, p(speed), p(human) / 100.0);
    alpha_ = std::exp(-1 / (sr * T * 0.001));
    targetRatio_ = std::exp2(((t - m) * p(amt) / 100 + tr) / 12);
    shL_.setPeriod(float(sr / f), float(sr));
    shR_.setPeriod(float(sr / f), float(sr));
    shownMidi_ = float(m);
    shownTarget_ = float(t + tr);
}

void PitchProKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const double d = p(vdep) / 1200.0; // octaves
    const double vr = p(vrate);
    const float w = p(mix) / 100;
    // Whole samples, so that interpolation does not smooth the dry path; a read of d is d − 1
    // samples late.
    const int D = latencySamples() + 1;
    for (int i = 0; i < frames; ++i) {
        if (tracker_.feed((left[i] + right[i]) * 0.5f))
            retune(sr);
        ratio_ = (ratio_ - targetRatio_) * alpha_ + targetRatio_;
        double v = 1;
        if (d > 0)
            v = std::exp2(vib_.next(vr, sr, LFO::Shape::sine) * d);
        const float r = float(ratio_ * v);
        const float l = shL_.run(left[i], r);
        const float rr = shR_.run(right[i], r);
        dryL_.write(left[i]);
        dryR_.write(right[i]);
        const float xl = dryL_.at(D), xr = dryR_.at(D);
        left[i] = xl + (l - xl) * w;
        right[i] = xr + (rr - xr) * w;
    }
}

} // namespace tx
