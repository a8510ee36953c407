/*
 * Runs both channels through a chain of eight filter sections and then a gain, redesigning the
 * filters only when a setting has changed. At the start of each block process calls
 * refreshIfNeeded, which compares the parameters with the values last designed from and, on a
 * difference, builds a fresh set of sections and copies it into the left and right banks. Both
 * banks share one design but keep separate histories. prepare discards the remembered values,
 * since the coefficients depend on the sample rate, so the first block after it designs everything
 * again.
 */
#include "audio/kernels/parametric_eq_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <algorithm>

namespace tx {

namespace {

// Lies outside the range of every parameter, so a comparison with it always reports a change.
constexpr float notDesigned = -99999;

} // namespace

FXSpec ParametricEQKernel::effectDef()
{
    FXSpec s = fxRow("peq8", "Parametric EQ 8", "EQ");
    s.summary = QStringLiteral("Eight-band surgical EQ — drag the points on the curve");
    const auto freq = [](const char* id, const char* name, float min, float max, float def) {
        return FXParams::hz(id, name, min, max, def);
    };
    const auto gain = [](const char* id, const char* name) { return FXParams::db(id, name, -18, 18, 0); };
    const auto q = [](const char* id, const char* name) { return FXParams::q(id, name, 1); };
    // The order here is the numbering in Idx: moving or inserting an entry means changing Idx and
    // the count of 18 designed values with it. Output stays last because it is the one value that
    // no filter uses.
    s.params = {
        freq("hpf", "Low Cut", 10, 1000, 10),
        freq("lsf", "Low Freq", 30, 500, 100),
        gain("lsg", "Low Gain"),
        freq("p1f", "Freq 1", 40, 2000, 250),
        gain("p1g", "Gain 1"),
        q("p1q", "Q 1"),
        freq("p2f", "Freq 2", 100, 5000, 800),
        gain("p2g", "Gain 2"),
        q("p2q", "Q 2"),
        freq("p3f", "Freq 3", 300, 10000, 2500),
        gain("p3g", "Gain 3"),
        q("p3q", "Q 3"),
        freq("p4f", "Freq 4", 1000, 18000, 6000),
        gain("p4g", "Gain 4"),
        q("p4q", "Q 4"),
        freq("hsf", "High Freq", 2000, 18000, 10000),
        gain("hsg", "High Gain"),
        freq("lpf", "High Cut", 2000, 22000, 22000),
        gain("out", "Output"),
    };
    s.presets = {
        fxPreset("Vocal Clarity",
            {{"hpf", 80}, {"lsf", 120}, {"lsg", -1}, {"p1f", 300}, {"p1g", -2.5f}, {"p1q", 1.2f},
                {"p2f", 900}, {"p2g", 0}, {"p2q", 1}, {"p3f", 3000}, {"p3g", 2.5f}, {"p3q", 0.9f},
                {"p4f", 8000}, {"p4g", 1.5f}, {"p4q", 0.8f}, {"hsf", 12000}, {"hsg", 3}, {"lpf", 22000},
                {"out", 0}}),
        fxPreset("Kick Punch",
            {{"hpf", 30}, {"lsf", 60}, {"lsg", 3}, {"p1f", 350}, {"p1g", -4}, {"p1q", 1.4f}, {"p2f", 800},
                {"p2g", 0}, {"p2q", 1}, {"p3f", 3500}, {"p3g", 3}, {"p3q", 1.2f}, {"p4f", 6000}, {"p4g", 0},
                {"p4q", 1}, {"hsf", 10000}, {"hsg", 0}, {"lpf", 22000}, {"out", 0}}),
        fxPreset("Mud Remover",
            {{"hpf", 40}, {"lsf", 100}, {"lsg", 0}, {"p1f", 250}, {"p1g", -4}, {"p1q", 1}, {"p2f", 500},
                {"p2g", -2}, {"p2q", 1.2f}, {"p3f", 2500}, {"p3g", 0}, {"p3q", 1}, {"p4f", 6000}, {"p4g", 0},
                {"p4q", 1}, {"hsf", 10000}, {"hsg", 0}, {"lpf", 22000}, {"out", 0}}),
        fxPreset("Air & Sparkle",
            {{"hpf", 10}, {"lsf", 100}, {"lsg", 0}, {"p1f", 250}, {"p1g", 0}, {"p1q", 1}, {"p2f", 800},
                {"p2g", 0}, {"p2q", 1}, {"p3f", 2500}, {"p3g", 0}, {"p3q", 1}, {"p4f", 7000}, {"p4g", 1.5f},
                {"p4q", 0.7f}, {"hsf", 12000}, {"hsg", 4}, {"lpf", 22000}, {"out", 0}}),
        fxPreset("Telephone",
            {{"hpf", 400}, {"lsf", 100}, {"lsg", 0}, {"p1f", 250}, {"p1g", 0}, {"p1q", 1}, {"p2f", 1500},
                {"p2g", 6}, {"p2q", 0.8f}, {"p3f", 2500}, {"p3g", 0}, {"p3q", 1}, {"p4f", 6000}, {"p4g", 0},
                {"p4q", 1}, {"hsf", 10000}, {"hsg", 0}, {"lpf", 3500}, {"out", 0}}),
    };
    s.make = [](int count) { return std::make_unique<ParametricEQKernel>(count); };
    return s;
}

ParametricEQKernel::Sections ParametricEQKernel::designFrom(const std::array<float, 18>& v, double sr)
{
    using K = BQ::Kind;
    const auto at = [&v](int i) { return v[std::size_t(i)]; };
    // Thresholds in float, like the values: a gain of exactly 0.05f (just above 0.05) stays off.
    const auto on = [](float gainDB) { return std::fabs(gainDB) > 0.05f; };
    Sections s;
    // Fills the filter even for an inactive section, so the set is complete and active alone
    // decides whether the section is run.
    auto make = [&](int j, K kind, double f, double q, double gainDB, bool active) {
        s[std::size_t(j)].filter.set(kind, f, q, gainDB, sr);
        s[std::size_t(j)].active = active;
    };
    make(0, K::highpass, at(Idx::hpf), 0.7071, 0, at(Idx::hpf) > 10.5f);
    // The cut filters have no gain to test, so they count as off near the end of their range: Low
    // Cut at its default of 10 Hz is off and starts above 10.5 Hz, while High Cut at 22000 Hz is
    // off until it drops below 21500 Hz.
    make(1, K::lowShelf, at(Idx::lsF), 0.7071, at(Idx::lsG), on(at(Idx::lsG)));
    for (int b = 0; b < 4; ++b) {
        // The indices come in parameter order (frequency, gain, Q), while make takes Q before
        // gain. For b = 1 they are 6, 7 and 8, the settings of Freq 2, and the result goes to
        // section 3.
        const auto& [f, g, q] = Idx::peak[std::size_t(b)];
        make(2 + b, K::peak, at(f), at(q), at(g), on(at(g)));
    }
    make(6, K::highShelf, at(Idx::hsF), 0.7071, at(Idx::hsG), on(at(Idx::hsG)));
    make(7, K::lowpass, at(Idx::lpf), 0.7071, 0, at(Idx::lpf) < 21500.0f);
    return s;
}

ParametricEQKernel::ParametricEQKernel(int paramCount)
    : FXKernel(paramCount)
{
    // The zeros from the member's initializer would match a gain of 0 dB and hide it as already
    // designed.
    last_.fill(notDesigned);
}

void ParametricEQKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    last_.fill(notDesigned); // the sections are designed for the rate at the next block
    reset();
}

// Leaves last_ and active_ as they are, so a reset without prepare does not cause a new design on
// the next block.
void ParametricEQKernel::reset()
{
    for (auto* bank : {&fl_, &fr_})
        for (BQ& f : *bank)
            f.reset();
}

void ParametricEQKernel::refreshIfNeeded()
{
    bool changed = false;
    const int n = std::min(paramCount(), 18); // Output (18) needs no redesign
    for (int i = 0; i < n; ++i) {
        const float v = p(i);
        if (v != last_[std::size_t(i)]) { // also true for NaN
            // The loop goes on after the first difference, so that last_ holds all current values;
            // stopping early would trigger another design on the next block.
            last_[std::size_t(i)] = v;
            changed = true;
        }
    }
    if (!changed)
        return;
    const Sections s = design([this](int i) { return i < paramCount() ? p(i) : 0.0f; }, sampleRate());
    for (std::size_t j = 0; j < std::size_t(bands); ++j) {
        // Only coefficients are taken over. Assigning the whole filter would also replace the
        // history of a sounding section and could click when a knob is turned.
        fl_[j].copyCoefficients(s[j].filter);
        fr_[j].copyCoefficients(s[j].filter);
        if (!s[j].active) {
            fl_[j].reset(); // switched on again later, it starts from silence
            fr_[j].reset();
        }
        active_[j] = s[j].active;
    }
}

void ParametricEQKernel::process(float* left, float* right, int frames)
{
    refreshIfNeeded();
    for (std::size_t j = 0; j < std::size_t(bands); ++j) {
        if (!active_[j])
            continue;
        // Each section handles the whole block in place before the next one starts. As a section
        // depends only on its own input and history, the result equals running the chain sample by
        // sample.
        for (int i = 0; i < frames; ++i)
            left[i] = fl_[j].run(left[i]);
        for (int i = 0; i < frames; ++i)
            right[i] = fr_[j].run(right[i]);
    }
    // A kernel made with fewer than 19 parameters has no Output and runs at unity gain.
    const float g = paramCount() > Idx::out ? dbToGainIn<float>(p(Idx::out)) : 1.0f;
    if (g != 1) {
        for (int i = 0; i < frames; ++i) {
            left[i] *= g;
            right[i] *= g;
        }
    }
}

} // namespace tx
