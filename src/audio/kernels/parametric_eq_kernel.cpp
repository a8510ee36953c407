#include "audio/kernels/parametric_eq_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/kalmora_fx.h"

#include <algorithm>

namespace tx {

namespace {

constexpr float notDesigned = -99999;

} // namespace

FXSpec ParametricEQKernel::effectDef()
{
    FXSpec s = fxRow("peq8", "Parametric EQ 8", "EQ");
    s.summary = QStringLiteral("Eight-band surgical EQ — drag the points on the curve");
    const auto freq = [](const char* id, const char* name, float min, float max, float def) {
        return FXParam::hz(QString::fromLatin1(id), QString::fromLatin1(name), min, max, def);
    };
    const auto gain = [](const char* id, const char* name) {
        return FXParam::db(QString::fromLatin1(id), QString::fromLatin1(name), -18, 18, 0);
    };
    const auto q = [](const char* id, const char* name) {
        return FXParam::q(QString::fromLatin1(id), QString::fromLatin1(name), 1);
    };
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
        {QStringLiteral("Vocal Clarity"),
            {80, 120, -1, 300, -2.5f, 1.2f, 900, 0, 1, 3000, 2.5f, 0.9f, 8000, 1.5f, 0.8f, 12000, 3, 22000,
                0}},
        {QStringLiteral("Kick Punch"),
            {30, 60, 3, 350, -4, 1.4f, 800, 0, 1, 3500, 3, 1.2f, 6000, 0, 1, 10000, 0, 22000, 0}},
        {QStringLiteral("Mud Remover"),
            {40, 100, 0, 250, -4, 1, 500, -2, 1.2f, 2500, 0, 1, 6000, 0, 1, 10000, 0, 22000, 0}},
        {QStringLiteral("Air & Sparkle"),
            {10, 100, 0, 250, 0, 1, 800, 0, 1, 2500, 0, 1, 7000, 1.5f, 0.7f, 12000, 4, 22000, 0}},
        {QStringLiteral("Telephone"),
            {400, 100, 0, 250, 0, 1, 1500, 6, 0.8f, 2500, 0, 1, 6000, 0, 1, 10000, 0, 3500, 0}},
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
    auto make = [&](int j, K kind, double f, double q, double gainDB, bool active) {
        s[std::size_t(j)].filter.set(kind, f, q, gainDB, sr);
        s[std::size_t(j)].active = active;
    };
    make(0, K::highpass, at(Idx::hpf), 0.7071, 0, at(Idx::hpf) > 10.5f);
    make(1, K::lowShelf, at(Idx::lsF), 0.7071, at(Idx::lsG), on(at(Idx::lsG)));
    for (int b = 0; b < 4; ++b) {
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
    last_.fill(notDesigned);
}

void ParametricEQKernel::allocate(double, int)
{
    last_.fill(notDesigned); // the sections are designed for the rate at the next block
}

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
            last_[std::size_t(i)] = v;
            changed = true;
        }
    }
    if (!changed)
        return;
    const Sections s = design([this](int i) { return i < paramCount() ? p(i) : 0.0f; }, sampleRate());
    for (std::size_t j = 0; j < std::size_t(bands); ++j) {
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
        for (int i = 0; i < frames; ++i)
            left[i] = fl_[j].run(left[i]);
        for (int i = 0; i < frames; ++i)
            right[i] = fr_[j].run(right[i]);
    }
    const float g = paramCount() > Idx::out ? hvDbToGain(p(Idx::out)) : 1.0f;
    if (g != 1) {
        for (int i = 0; i < frames; ++i) {
            left[i] *= g;
            right[i] *= g;
        }
    }
}

} // namespace tx
