/*
 * Runs each channel through up to eight notches in series and an optional high-pass, then blends
 * the result with the input by Depth. In Auto, process() first measures the still unfiltered block
 * with two Goertzel resonators, at 50 and 60 Hz, and the resulting decision sets the notch
 * frequency for that same block. Left and right keep separate filter states but share their
 * coefficients. prepare() has to come before process(), since it sets the sample rate and designs
 * the high-pass.
 */
#include "audio/kernels/hum_remover_kernel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tx {

const QStringList& HumRemoverKernel::freqs()
{
    static const QStringList f {QStringLiteral("Auto"), QStringLiteral("50 Hz"), QStringLiteral("60 Hz")};
    return f;
}

FXSpec HumRemoverKernel::effectDef()
{
    FXSpec s;
    s.code = QStringLiteral("hum1");
    s.name = QStringLiteral("Hum Remover");
    s.category = QStringLiteral("Repair");
    s.summary = QStringLiteral("Removes 50/60 Hz mains hum, its buzz harmonics and rumble");
    s.params = {
        FXParams::choice("freq", "Mains", freqs(), 0),
        FXParams::num("harm", "Harmonics", 1, 8, 5),
        FXParams::num("q", "Narrowness", 5, 60, 25),
        FXParams::pct("depth", "Depth", 100),
        FXParams::toggle("rumble", "Rumble Filter", true),
    };
    s.presets = {
        fxPreset("Auto Detect", {{"freq", 0}, {"harm", 5}, {"q", 25}, {"depth", 100}, {"rumble", 1}}),
        fxPreset("USA 60 Hz", {{"freq", 2}, {"harm", 6}, {"q", 25}, {"depth", 100}, {"rumble", 1}}),
        fxPreset("Europe 50 Hz", {{"freq", 1}, {"harm", 6}, {"q", 25}, {"depth", 100}, {"rumble", 1}}),
        fxPreset("Heavy Buzz", {{"freq", 0}, {"harm", 8}, {"q", 15}, {"depth", 100}, {"rumble", 1}}),
    };
    s.make = [](int count) { return std::make_unique<HumRemoverKernel>(count); };
    return s;
}

void HumRemoverKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    // Two second-order sections in series per channel make the fourth-order slope; copying one
    // design keeps the channels matched.
    rumL_.set(BQ::Kind::highpass, 32, 0.7071, 0, sampleRate);
    rumL2_.copyCoefficients(rumL_);
    rumR_.copyCoefficients(rumL_);
    rumR2_.copyCoefficients(rumL_);
    // Real keys are positive, so the next block designs the notches for the new sample rate.
    lastKey_ = -1;
    reset();
}

// Clears the filter memories and the detection but leaves the coefficients alone, so no new design
// is needed afterwards.
void HumRemoverKernel::reset()
{
    for (auto* bank : {&notchL_, &notchR_})
        for (Notch& n : *bank)
            n.z1 = n.z2 = 0;
    for (BQ* f : {&rumL_, &rumL2_, &rumR_, &rumR2_})
        f->reset();
    g50_ = {};
    g60_ = {};
    gCount_ = 0;
    e50_ = e60_ = 0;
    detected_.store(60, std::memory_order_relaxed);
}

void HumRemoverKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const int choice = int(std::round(p(freq)));
    double F = choice >= 2 ? 60 : 50;
    if (choice < 1) {
        const double c50 = 2 * std::cos(2 * std::numbers::pi * 50 / sr);
        const double c60 = 2 * std::cos(2 * std::numbers::pi * 60 / sr);
        // Half a second holds 25 cycles of 50 Hz and 30 of 60 Hz. With whole cycles of both,
        // neither tone leaks much into the other's measurement.
        const int window = int(sr * 0.5);
        for (int i = 0; i < frames; ++i) {
            const double x = (double(left[i]) + right[i]) * 0.5;
            const double s50 = c50 * g50_.s1 - g50_.s2 + x;
            g50_.s2 = g50_.s1;
            g50_.s1 = s50;
            const double s60 = c60 * g60_.s1 - g60_.s2 + x;
            g60_.s2 = g60_.s1;
            g60_.s1 = s60;
            if (++gCount_ >= window) {
                // Squared magnitude at 50 Hz, taken from the last two resonator states; the phase
                // of the hum does not matter.
                const double p50 = g50_.s1 * g50_.s1 + g50_.s2 * g50_.s2 - c50 * g50_.s1 * g50_.s2;
                const double p60 = g60_.s1 * g60_.s1 + g60_.s2 * g60_.s2 - c60 * g60_.s1 * g60_.s2;
                e50_ = 0.3 * p50 + 0.7 * e50_;
                e60_ = 0.3 * p60 + 0.7 * e60_;
                // The margin of 1.5 keeps the previous decision when the two are close: smoothed
                // powers of 1.2 and 1.0 change nothing, 1.6 and 1.0 select 50 Hz.
                if (e50_ > 1.5 * e60_)
                    detected_.store(50, std::memory_order_relaxed);
                else if (e60_ > 1.5 * e50_)
                    detected_.store(60, std::memory_order_relaxed);
                g50_ = {};
                g60_ = {};
                gCount_ = 0;
            }
        }
        F = detected();
    }
    const int H = std::clamp(int(std::round(p(harm))), 1, 8);
    const float key = float(1000 * F) + 10 * p(harm) + p(q);
    if (key != lastKey_) {
        lastKey_ = key;
        base_ = F;
        for (int t = 0; t < 8; ++t) {
            const double f = F * (t + 1);
            // Q grows with the harmonic number: at q 25 the fundamental gets 25 and the fifth
            // harmonic 25 × 3.4 = 85. Slots beyond H, or too close to half the sample rate, get
            // pass-through coefficients.
            const std::array<double, 5> c = t < H && f < 0.45 * sr
                ? BQ::design(
                    BQ::Kind::notch, f, p(q) * (0.4 + 0.6 * (t + 1)), 0, sr) // higher harmonics narrower
                : std::array<double, 5> {1, 0, 0, 0, 0};
            notchL_[std::size_t(t)].setCoefficients(c);
            notchR_[std::size_t(t)].setCoefficients(c);
        }
    }
    const float d = p(depth) / 100;
    const bool rumbleOn = p(rumble) > 0.5f;
    for (int i = 0; i < frames; ++i) {
        float l = left[i], r = right[i];
        for (int t = 0; t < H; ++t) {
            l = notchL_[std::size_t(t)].run(l);
            r = notchR_[std::size_t(t)].run(r);
        }
        if (rumbleOn) {
            l = rumL2_.run(rumL_.run(l));
            r = rumR2_.run(rumR_.run(r));
        }
        // Depth scales the whole difference from the input, so it covers the rumble filter as well
        // as the notches.
        left[i] += (l - left[i]) * d;
        right[i] += (r - right[i]) * d;
    }
}

} // namespace tx
