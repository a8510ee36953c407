/*
 * Measures the SP12, vintage EQ and parametric EQ kernels against figures worked out apart from
 * them: quantiser steps, a tanh curve and separately designed BQ filters. Kernels process in
 * place, so tests that need the input afterwards copy it first. Responses go through kernelGainDB,
 * which compares the amplitude of a quiet tone before and after. Other checks cast the kernel to
 * its own class and read held values, band activity or filter state. After a parameter or rate
 * change a process call comes first, if only of zero frames.
 */
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/noise.h"
#include "audio/kernels/parametric_eq_kernel.h"
#include "audio/kernels/sp12_kernel.h"
#include "audio/kernels/vintage_eq_kernel.h"
#include "kernel_harness.h"
#include "signal_harness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tx {
namespace {

// Small-signal gain in dB of a stereo kernel at f, left channel, after one second of settling.
double kernelGainDB(FXKernel& k, double f, double sr, double amplitude = 0.01)
{
    // Two seconds are run and the second one is measured. The default amplitude of 0.01 keeps a
    // tanh stage practically linear: tanh(0.009) / 0.9 falls short of 0.01 by under 0.003 percent.
    const int n = int(sr);
    std::vector<float> l = test::sine(f, sr, 2 * n, amplitude), r = l;
    test::processStereo(k, l, r, 4096);
    return test::toDB(test::toneAmplitude(l, f, sr, n, n) / amplitude);
}

TEST(SP12, HeldValuesLieOnTheBitDepthsSteps)
{
    // The range from -1 to 1 split into 2^bits steps gives a step of 2 / steps, so held * steps /
    // 2 must be whole. At 4 bits the step is 0.125 and a held 0.375 gives 3.
    for (auto [bits, steps] : {std::pair {12.0f, 4096.0}, {16.0f, 65536.0}, {4.0f, 16.0}}) {
        auto k = test::makeKernel(SP12Kernel::effectDef(), 48000, {{"bits", bits}});
        auto* sp = static_cast<SP12Kernel*>(k.get());
        Noise noise;
        for (int i = 0; i < 4800; ++i) {
            float a = noise.next(), b = a;
            k->process(&a, &b, 1);
            const double units = double(sp->heldLeft()) * steps / 2;
            ASSERT_NEAR(units, std::round(units), 1e-3) << bits << " bits, frame " << i;
        }
    }
}

TEST(SP12, HoldsAtTheReducedRateByPhaseAccumulation)
{
    // A rising ramp makes every new held value differ from the last one at 16 bits.
    auto k = test::makeKernel(SP12Kernel::effectDef(), 48000, {{"bits", 16}, {"drive", 0}});
    auto* sp = static_cast<SP12Kernel*>(k.get());
    int holds = 0;
    float held = sp->heldLeft();
    for (int i = 0; i < 48000; ++i) {
        // Each frame climbs 1/16000, about two 16-bit steps of 2/65536, so even holds one frame
        // apart differ. A slower ramp could repeat a value and lose a hold from the count.
        float a = -0.5f + float(i % 16000) / 16000, b = a;
        k->process(&a, &b, 1);
        holds += sp->heldLeft() != held;
        held = sp->heldLeft();
    }
    // One hold every 1.84 frames on average, which a whole-frame divider cannot give: holding
    // every second frame would count 24000.
    EXPECT_NEAR(holds, 26040, 1);
}

TEST(VintageEQ, FlatSettingsAreTheSoftOutputStage)
{
    auto k = test::makeKernel(VintageEQKernel::effectDef(), 48000, {{"out", -3}});
    std::vector<float> l {1.0f, -1.0f, 0.001f, 0.5f}, r = l;
    const std::vector<float> l0 = l;
    k->process(l.data(), r.data(), 4);
    const float o = dbToGainIn<float>(-3);
    for (std::size_t i = 0; i < l.size(); ++i)
        EXPECT_NEAR(l[i], std::tanh(0.9f * l0[i]) / 0.9f * o, 1e-6f) << i;
    EXPECT_NEAR(std::tanh(0.9f) / 0.9f, 0.7959f, 1e-4);
}

// Expected small-signal response in dB: the named shelves and peaks designed independently.
struct VeqCase {
    const char* name;
    QMap<QString, float> values;
    // cutDB belongs to a shelf with its corner at 1.8 times lowHz, so 60 Hz puts the cut at 108
    // Hz, one of the probed tones.
    double lowHz, boostDB, cutDB, outDB;
};

TEST(VintageEQ, LowBoostAndCutResponse)
{
    const VeqCase cases[] = {
        {"Kick Trick", test::presetValues(VintageEQKernel::effectDef(), QStringLiteral("Kick Trick")), 60,
            6.5, -5.1, -1},
        // 2.5 lies between two choices and rounds up to 100 Hz.
        {"Low Freq 2.5", {{"lf", 2.5f}, {"lb", 10}}, 100, 13, 0, 0},
    };
    for (const VeqCase& c : cases) {
        BQ boost, cut;
        boost.set(BQ::Kind::lowShelf, c.lowHz, 0.6, c.boostDB, 48000);
        cut.set(BQ::Kind::lowShelf, 1.8 * c.lowHz, 0.6, c.cutDB, 48000);
        for (double f : {25.0, 60.0, 108.0, 200.0, 1000.0, 5000.0}) {
            // A new kernel for each tone keeps the tail of the previous one out of the
            // measurement.
            auto k = test::makeKernel(VintageEQKernel::effectDef(), 48000, c.values);
            const double want = boost.magnitudeDB(f, 48000) + cut.magnitudeDB(f, 48000) + c.outDB;
            EXPECT_NEAR(kernelGainDB(*k, f, 48000), want, 0.1) << c.name << " at " << f << " Hz";
        }
    }
}

TEST(ParametricEQ, DefaultsPassTheInputBitForBit)
{
    auto k = test::makeKernel(ParametricEQKernel::effectDef(), 48000);
    std::vector<float> l(10000), r(10000);
    Noise nl, nr;
    nr.s = 99;
    for (std::size_t i = 0; i < l.size(); ++i)
        l[i] = nl.next(), r[i] = nr.next();
    const std::vector<float> l0 = l, r0 = r;
    test::processStereo(*k, l, r, 333);
    // No tolerance here: a change in the last bit of one sample fails the test.
    EXPECT_EQ(l, l0);
    EXPECT_EQ(r, r0);
    for (int j = 0; j < ParametricEQKernel::bands; ++j)
        EXPECT_FALSE(static_cast<ParametricEQKernel*>(k.get())->isActive(j)) << j;
}

struct ActivationCase {
    const char* name;
    int param;
    float value;
    int section;
    bool active;
};

class ParametricEQActivation : public ::testing::TestWithParam<ActivationCase> { };

TEST_P(ParametricEQActivation, NeutralSettingsLeaveASectionOff)
{
    const ActivationCase c = GetParam();
    const FXSpec def = ParametricEQKernel::effectDef();
    // design() reads its parameters through a callback by index, so a single value can be moved
    // off its default without building a kernel.
    const auto s = ParametricEQKernel::design(
        [&](int i) { return i == c.param ? c.value : float(def.params[std::size_t(i)].def); }, 48000);
    for (int j = 0; j < ParametricEQKernel::bands; ++j)
        EXPECT_EQ(s[std::size_t(j)].active, j == c.section && c.active) << j;
}

// The pairs sit on either side of each threshold: a gain of 0.05 dB in either direction leaves its
// band off and 0.06 turns it on. Parameter order and section order differ, so parameter 4 drives
// section 2.
INSTANTIATE_TEST_SUITE_P(Thresholds, ParametricEQActivation,
    ::testing::Values(ActivationCase {"LowCut10", 0, 10, 0, false},
        ActivationCase {"LowCut11", 0, 11, 0, true}, ActivationCase {"HighCut21500", 17, 21500, 7, false},
        ActivationCase {"HighCut21499", 17, 21499, 7, true},
        ActivationCase {"Gain1Plus005", 4, 0.05f, 2, false},
        ActivationCase {"Gain1Plus006", 4, 0.06f, 2, true},
        ActivationCase {"Gain3Minus005", 10, -0.05f, 4, false},
        ActivationCase {"Gain3Minus006", 10, -0.06f, 4, true},
        ActivationCase {"LowShelf006", 2, 0.06f, 1, true},
        ActivationCase {"HighShelf006", 16, 0.06f, 6, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParametricEQ, TelephoneResponseMatchesItsSections)
{
    const FXSpec def = ParametricEQKernel::effectDef();
    const QMap<QString, float> values = test::presetValues(def, QStringLiteral("Telephone"));
    const auto sections = ParametricEQKernel::design(
        [&](int i) { return values[QString::fromStdString(def.params[std::size_t(i)].key)]; }, 48000);
    for (int j = 0; j < ParametricEQKernel::bands; ++j)
        EXPECT_EQ(sections[std::size_t(j)].active, j == 0 || j == 3 || j == 7) << j;
    for (double f : {100.0, 400.0, 1000.0, 1500.0, 3500.0, 8000.0}) {
        double want = 0;
        for (const auto& s : sections)
            if (s.active)
                want += s.filter.magnitudeDB(f, 48000);
        auto k = test::makeKernel(def, 48000, values);
        EXPECT_NEAR(kernelGainDB(*k, f, 48000), want, 0.1) << f << " Hz";
        if (f == 1500) {
            EXPECT_NEAR(want, 6, 0.5); // the bell dominates between the cuts
        }
    }
}

TEST(ParametricEQ, OutputGainAndRedesignAfterPrepare)
{
    auto k = test::makeKernel(ParametricEQKernel::effectDef(), 48000, {{"p2g", 6}, {"out", -6}});
    auto* eq = static_cast<ParametricEQKernel*>(k.get());
    EXPECT_NEAR(kernelGainDB(*k, 10000, 48000), -6, 0.05);
    k->prepare(96000, 4096);
    float a = 0, b = 0;
    // A zero-frame block lets the kernel pick up the new rate without a sample passing through its
    // filters.
    k->process(&a, &b, 0);
    BQ want;
    want.set(BQ::Kind::peak, 800, 1, 6, 96000);
    EXPECT_EQ(eq->leftSection(3).b0, want.b0);
    EXPECT_EQ(eq->leftSection(3).a1, want.a1);
}

TEST(ParametricEQ, SectionSwitchedOffStartsFromSilence)
{
    auto k = test::makeKernel(ParametricEQKernel::effectDef(), 48000, {{"p1g", 12}});
    auto* eq = static_cast<ParametricEQKernel*>(k.get());
    std::vector<float> l = test::sine(250, 48000, 4800, 0.5), r = l;
    test::processStereo(*k, l, r);
    // Without a filled state to begin with, the zero checks below would prove nothing.
    ASSERT_NE(eq->leftSection(2).z1, 0);
    k->setParam(4, 0);
    float a = 0, b = 0;
    // With zero frames, the cleared state can only come from switching the band off, not from the
    // tone dying away. A state left behind would sound when the band is switched on again.
    k->process(&a, &b, 0);
    EXPECT_FALSE(eq->isActive(2));
    EXPECT_EQ(eq->leftSection(2).z1, 0);
    EXPECT_EQ(eq->leftSection(2).z2, 0);
}

} // namespace
} // namespace tx
