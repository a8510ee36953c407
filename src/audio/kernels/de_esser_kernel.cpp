/*
 * Turns down only the upper part of each channel when a band-pass of the mono sum gets loud. The
 * band's envelope in decibels, less the threshold, becomes a reduction that sm_ smooths, and both
 * channels take the same gain. The filters are designed in process, on the first block after
 * prepare and whenever the frequency changes.
 */
#include "audio/kernels/de_esser_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <cmath>

namespace tx {

FXSpec DeEsserKernel::effectDef()
{
    FXSpec s = fxRow("dess", "De-Esser", "Vocal");
    s.summary = QStringLiteral("Tames harsh S and T sounds in vocals");
    s.params = {
        FXParams::hz("freq", "Frequency", 3000, 12000, 6500),
        FXParams::db("thr", "Threshold", -60, 0, -30),
        FXParams::db("range", "Range", 0, 24, 10),
        FXParams::toggle("listen", "Listen", false),
    };
    s.presets = {
        fxPreset("Male Vocal", {{"freq", 5500}, {"thr", -30}, {"range", 8}, {"listen", 0}}),
        fxPreset("Female Vocal", {{"freq", 7500}, {"thr", -32}, {"range", 10}, {"listen", 0}}),
        fxPreset("Heavy", {{"freq", 6500}, {"thr", -40}, {"range", 18}, {"listen", 0}}),
    };
    s.make = [](int count) { return std::make_unique<DeEsserKernel>(count); };
    return s;
}

void DeEsserKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    env_.set(1, 60, sampleRate);
    sm_.set(1, 30, sampleRate);
    lastF_ = -1;
    reset();
}

void DeEsserKernel::reset()
{
    bp_.reset();
    hpL_.reset();
    hpR_.reset();
    env_.v = 0;
    sm_.v = 0;
}

void DeEsserKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    if (p(freq) != lastF_) {
        lastF_ = p(freq);
        bp_.set(BQ::Kind::bandpass, lastF_, 1.4, 0, sr);
        hpL_.set(BQ::Kind::highpass, 0.75 * lastF_, 0.7, 0, sr);
        hpR_ = hpL_;
    }
    const float t = p(thr);
    const float R = p(range);
    const bool listening = p(listen) > 0.5f;
    for (int i = 0; i < frames; ++i) {
        const float s = bp_.run((left[i] + right[i]) * 0.5f);
        const float d = gainToDBIn<float>(env_.run(std::fabs(s)));
        // Each decibel over the threshold asks for 0.7 dB of reduction. With threshold -30 and
        // range 10, a level of -20 gives 7 dB, and the range caps it from about -15.7.
        const float gr = sm_.run(clampf((d - t) * 0.7f, 0, R));
        // Ahead of the Listen branch, so the reduction is still reported while the sidechain is
        // heard.
        reportGR(gr);
        if (listening) {
            left[i] = right[i] = s;
            continue;
        }
        const float g = dbToGainIn<float>(-gr);
        const float hl = hpL_.run(left[i]);
        // The input less its high-pass is the untouched remainder, so at g = 1 the two parts add
        // back to the input.
        left[i] = hl * g + (left[i] - hl);
        const float hr = hpR_.run(right[i]);
        right[i] = hr * g + (right[i] - hr);
    }
}

} // namespace tx
