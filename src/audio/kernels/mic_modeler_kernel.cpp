/*
 * Colours each channel with five filters in series and an optional tanh stage, then blends the
 * result with the dry sound. The models table feeds curve, which builds a set of filters; process
 * calls it when Microphone or Proximity has changed and copies the coefficients to eqL_ and eqR_.
 * prepare invalidates the remembered settings, so a new sample rate leads to a new design too.
 */
#include "audio/kernels/mic_modeler_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <algorithm>
#include <cmath>

namespace tx {

namespace {

// One filter of a model. Its gain is gainDB + proxScale × P, so a proxScale of 0 makes it
// independent of Proximity.
struct Stage {
    BQ::Kind kind;
    double f; // Hz
    double q;
    double gainDB; // fixed part
    double proxScale; // times P, the Proximity boost in dB
};

using K = BQ::Kind;

// Five filters in series per model; P = Proximity / 100 × 6 dB feeds the low band.
const Stage models[6][MicModelerKernel::filterCount] = {
    // Classic Tube Condenser
    {{K::lowShelf, 120, 0.7, 1.5, 1}, {K::peak, 3000, 0.8, 2, 0}, {K::peak, 8000, 1.0, 3, 0},
        {K::highShelf, 14000, 0.7, -1, 0}, {K::highpass, 30, 0.7, 0, 0}},
    // Modern Bright Condenser
    {{K::lowShelf, 100, 0.7, -1, 1}, {K::peak, 5000, 0.7, 3, 0}, {K::peak, 10000, 0.8, 4, 0},
        {K::highShelf, 15000, 0.7, 2, 0}, {K::highpass, 40, 0.7, 0, 0}},
    // Broadcast Dynamic
    {{K::highpass, 80, 0.7, 0, 0}, {K::peak, 200, 0.8, 1, 1}, {K::peak, 3500, 0.9, 4, 0},
        {K::lowpass, 12000, 0.7, 0, 0}, {K::peak, 7000, 1.2, -2, 0}},
    // Vintage Ribbon
    {{K::lowShelf, 150, 0.7, 2, 1}, {K::peak, 1000, 0.8, 0.5, 0}, {K::highShelf, 6000, 0.6, -6, 0},
        {K::lowpass, 14000, 0.7, 0, 0}, {K::highpass, 25, 0.7, 0, 0}},
    // Stage Dynamic
    {{K::highpass, 100, 0.7, 0, 0}, {K::peak, 150, 0.9, 2, 1}, {K::peak, 5000, 1.0, 5, 0},
        {K::lowpass, 13000, 0.7, 0, 0}, {K::peak, 500, 1.0, -1, 0}},
    // Small-Diaphragm Condenser
    {{K::lowShelf, 100, 0.7, -2, 0.5}, {K::highShelf, 10000, 0.7, 2, 0}, {K::peak, 2500, 1.0, 0.5, 0},
        {K::highpass, 20, 0.7, 0, 0}, {K::peak, 12000, 1.5, 1, 0}},
};

} // namespace

// The names stand in the row order of models, because the chosen index also picks the row. The
// static list is built on the first call and kept, so the reference stays valid.
const QStringList& MicModelerKernel::mics()
{
    static const QStringList s
        = {QStringLiteral("Classic Tube Condenser"), QStringLiteral("Modern Bright Condenser"),
            QStringLiteral("Broadcast Dynamic"), QStringLiteral("Vintage Ribbon"),
            QStringLiteral("Stage Dynamic"), QStringLiteral("Small-Diaphragm Condenser")};
    return s;
}

FXSpec MicModelerKernel::effectDef()
{
    FXSpec s = fxRow("micm", "Mic Modeler", "Cantrelle", true);
    s.summary = QStringLiteral("Give any recording the sound of six classic studio microphone styles");
    s.params = {
        FXParams::choice("mic", "Microphone", mics(), 0),
        FXParams::pct("prox", "Proximity", 30),
        FXParams::pct("drive", "Preamp Drive", 20),
        FXParams::pct("mix", "Amount", 100),
        FXParams::db("out", "Output", -12, 12, 0),
    };
    s.presets = {
        fxPreset("Tube Condenser Vocal", {{"mic", 0}, {"prox", 30}, {"drive", 25}, {"mix", 100}, {"out", 0}}),
        fxPreset("Modern Bright", {{"mic", 1}, {"prox", 20}, {"drive", 10}, {"mix", 100}, {"out", 0}}),
        fxPreset("Broadcast Voice", {{"mic", 2}, {"prox", 50}, {"drive", 15}, {"mix", 100}, {"out", 0}}),
        fxPreset("Vintage Ribbon", {{"mic", 3}, {"prox", 40}, {"drive", 30}, {"mix", 100}, {"out", 0}}),
        fxPreset("Live Stage", {{"mic", 4}, {"prox", 60}, {"drive", 20}, {"mix", 100}, {"out", 0}}),
        fxPreset("Airy Small Condenser", {{"mic", 5}, {"prox", 10}, {"drive", 5}, {"mix", 100}, {"out", 0}}),
    };
    s.make = [](int count) { return std::make_unique<MicModelerKernel>(count); };
    return s;
}

// At 30 % Proximity P is 1.8 dB, so the low shelf of model 0 gets 1.5 + 1.8 = 3.3 dB and that of
// model 5 gets −2 + 0.5 × 1.8 = −1.1 dB.
std::array<BQ, MicModelerKernel::filterCount> MicModelerKernel::curve(int m, float proxPct, double sr)
{
    const double P = double(proxPct) / 100 * 6;
    const Stage* row = models[std::clamp(m, 0, 5)];
    std::array<BQ, filterCount> out {};
    for (int k = 0; k < filterCount; ++k) {
        const Stage& st = row[k];
        out[std::size_t(k)].set(st.kind, st.f, st.q, st.gainDB + st.proxScale * P, sr);
    }
    return out;
}

void MicModelerKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    lastMic_ = lastProx_ = -1; // the filters are designed for the rate at the next block
    reset();
}

// Leaves lastMic_ and lastProx_ alone, so no redesign follows and the filters have to keep their
// coefficients through BQ::reset.
void MicModelerKernel::reset()
{
    for (auto* bank : {&eqL_, &eqR_})
        for (BQ& f : *bank)
            f.reset();
}

void MicModelerKernel::process(float* left, float* right, int frames)
{
    if (p(mic) != lastMic_ || p(prox) != lastProx_) {
        lastMic_ = p(mic);
        lastProx_ = p(prox);
        const std::array<BQ, filterCount> scratch = curve(int(std::round(lastMic_)), lastProx_, sampleRate());
        // Takes over the coefficients only, so eqL_ and eqR_ go on with their own running state
        // when a setting changes.
        for (int k = 0; k < filterCount; ++k) {
            eqL_[std::size_t(k)].copyCoefficients(scratch[std::size_t(k)]);
            eqR_[std::size_t(k)].copyCoefficients(scratch[std::size_t(k)]);
        }
    }
    // Drive from 0 to 100 % gives a tanh input gain of 1 to 5, for example 1.8 at 20 %.
    const float h = p(drive) / 100 * 4 + 1;
    // Scales the symmetric curve so that an input of 1 comes out as 1 at any drive.
    const float n = 1 / std::tanh(h);
    const float w = p(mix) / 100;
    const float og = dbToGainIn<float>(p(out));
    const int shape = int(std::round(p(mic))); // not clamped: only 0 and 3 are asymmetric
    // Skipped up to 0.25 % drive, because tanh would bend the signal even at h = 1.
    const bool saturate = h > 1.01f;
    const bool asymmetric = shape == 0 || shape == 3;
    // For small negative samples of models 0 and 3 the slope is 0.8 / 0.92, about 0.87 of the
    // positive side. Both halves meet at 0, so the curve has no step there.
    const auto sat = [&](float x) {
        if (asymmetric && x < 0)
            return std::tanh(x * h * 0.8f) / 0.92f * n;
        return std::tanh(x * h) * n;
    };
    for (int i = 0; i < frames; ++i) {
        float a = left[i], b = right[i];
        for (int k = 0; k < filterCount; ++k) {
            a = eqL_[std::size_t(k)].run(a);
            b = eqR_[std::size_t(k)].run(b);
        }
        if (saturate) {
            a = sat(a);
            b = sat(b);
        }
        // left[i] still holds the dry sample here. Amount 0 gives it back unfiltered, and the
        // Output gain applies to the whole blend.
        left[i] = (left[i] + (a - left[i]) * w) * og;
        right[i] = (right[i] + (b - right[i]) * w) * og;
    }
}

} // namespace tx
