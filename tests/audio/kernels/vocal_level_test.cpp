// Vocal rider, vocal strip, vocal smoother and proximity fixer, measured on generated signals.
#include "audio/kernels/bq.h"
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/proximity_kernel.h"
#include "audio/kernels/vocal_rider_kernel.h"
#include "audio/kernels/vocal_smoother_kernel.h"
#include "audio/kernels/vocal_strip_kernel.h"
#include "audio/test_rate.h"
#include "kernel_harness.h"
#include "signal_harness.h"
#include "vocal_signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace tx {
namespace {

using test::sr;

// A sine whose level reads `levelDB` on the rider's meter (a full-scale sine reads about 0 dB).
std::vector<float> sineAt(double levelDB, double seconds, double freq = 1000)
{
    return test::sine(freq, sr, int(sr * seconds), std::pow(10.0, levelDB / 20));
}

// ---- Vocal Rider ----

struct RideCase {
    const char* name;
    double levelDB; // input level; the target is −18 dB
    float range;
    float gainDB; // where the rider settles
};

class RiderSettles : public ::testing::TestWithParam<RideCase> { };

TEST_P(RiderSettles, WithinRangeOfTheTarget)
{
    const RideCase c = GetParam();
    auto k = test::makeKernel(VocalRiderKernel::effectDef(), sr, {{"range", c.range}, {"resp", 100}});
    std::vector<float> l = sineAt(c.levelDB, 3), r = l;
    test::processStereo(*k, l, r);
    EXPECT_NEAR(test::as<VocalRiderKernel>(k).gainDB(), c.gainDB, 0.02);
    const int n = int(sr);
    const double in = test::toneAmplitude(sineAt(c.levelDB, 3), 1000, sr, 2 * n, n);
    EXPECT_NEAR(test::toDB(test::toneAmplitude(l, 1000, sr, 2 * n, n) / in), c.gainDB, 0.05);

    // The meters of the last block: the cut amount (0 while boosting) and the gain on a quarter scale.
    k->takeMeter(FXKernel::gainReduction);
    k->takeMeter(FXKernel::detector);
    std::vector<float> more = sineAt(c.levelDB, 0.01), moreR = more;
    k->process(more.data(), moreR.data(), int(more.size()));
    EXPECT_NEAR(k->meter(FXKernel::gainReduction), std::max(0.0f, -c.gainDB), 0.02);
    EXPECT_NEAR(k->meter(FXKernel::detector), 0.25 * std::pow(10.0, c.gainDB / 20), 0.002);
}

INSTANTIATE_TEST_SUITE_P(VocalRider, RiderSettles,
    ::testing::Values(RideCase {"TenUnderRangeSix", -28, 6, 6}, RideCase {"TenOverRangeSix", -8, 6, -6},
        RideCase {"TenUnderRangeTwelve", -28, 12, 10}, RideCase {"RangeZero", -28, 0, 0},
        RideCase {"OnTarget", -18, 6, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VocalRider, HoldsItsGainBelowTheFloor)
{
    // Quiet noise from the start never pumps the gain up.
    auto k = test::makeKernel(VocalRiderKernel::effectDef(), sr, {{"floor", -50}});
    std::vector<float> hiss = test::noise(2, 0.001f), hissR = hiss;
    test::processStereo(*k, hiss, hissR);
    EXPECT_EQ(test::as<VocalRiderKernel>(k).gainDB(), 0);

    // After a loud phrase the gain stays where the phrase left it through the pause...
    std::vector<float> phrase = sineAt(-8, 2), phraseR = phrase;
    test::processStereo(*k, phrase, phraseR);
    std::vector<float> pause = test::noise(2, 0.0005f), pauseR = pause;
    test::processStereo(*k, pause, pauseR);
    const float held = test::as<VocalRiderKernel>(k).gainDB();
    test::processStereo(*k, pause, pauseR);
    EXPECT_EQ(test::as<VocalRiderKernel>(k).gainDB(), held);

    // ...while a rider whose floor lies under the noise rides it up to the range.
    auto low = test::makeKernel(VocalRiderKernel::effectDef(), sr, {{"floor", -80}});
    std::vector<float> quiet = test::noise(4, 0.001f), quietR = quiet;
    test::processStereo(*low, quiet, quietR);
    EXPECT_NEAR(test::as<VocalRiderKernel>(low).gainDB(), 6, 0.01);
}

// ---- Vocal Strip ----

// Everything but the compressor and the makeup is neutral: 20 Hz low cut, flat tone, no de-ess, no warmth.
QMap<QString, float> plainStrip(float thr, float ratio)
{
    return {{"hpf", 20}, {"thr", thr}, {"ratio", ratio}, {"dess", 0}, {"pres", 0}, {"air", 0}, {"warm", 0}};
}

double stripGainDB(const QMap<QString, float>& values, double levelDB, double freq = 1000)
{
    auto k = test::makeKernel(VocalStripKernel::effectDef(), sr, values);
    const std::vector<float> in = sineAt(levelDB, 1, freq);
    std::vector<float> l = in, r = in;
    test::processStereo(*k, l, r);
    const int n = int(sr / 2);
    return test::toDB(test::toneAmplitude(l, freq, sr, n, n) / test::toneAmplitude(in, freq, sr, n, n));
}

TEST(VocalStrip, MakeupIsAThirdOfTheFullScaleReduction)
{
    EXPECT_NEAR(VocalStripKernel::makeupDB(-18, 3), 4.2, 1e-4);
    // A quiet voice never reaches the knee: it only gets the makeup.
    EXPECT_NEAR(stripGainDB(plainStrip(-18, 3), -50), 4.2, 0.02);
    // Ratio 1 has slope 0: no reduction and no makeup, whatever the threshold.
    EXPECT_EQ(VocalStripKernel::makeupDB(-40, 1), 0);
    EXPECT_NEAR(stripGainDB(plainStrip(-40, 1), -3), 0, 0.01);
}

TEST(VocalStrip, SoftKneeIsContinuous)
{
    const float s = 1 - 1 / 3.0f;
    EXPECT_NEAR(VocalStripKernel::reductionDB(3, s), 2, 1e-5); // 0.667 × 36 / 12
    for (float edge : {-3.0f, 3.0f}) {
        EXPECT_NEAR(VocalStripKernel::reductionDB(edge - 1e-3f, s),
            VocalStripKernel::reductionDB(edge + 1e-3f, s), 2e-3)
            << edge;
    }
    EXPECT_EQ(VocalStripKernel::reductionDB(-3.5f, s), 0);
    EXPECT_NEAR(VocalStripKernel::reductionDB(12, s), 8, 1e-5);
}

TEST(VocalStrip, CompressorReportsTheBlocksLargestReduction)
{
    auto k = test::makeKernel(VocalStripKernel::effectDef(), sr, plainStrip(-30, 4));
    std::vector<float> l = sineAt(0, 1), r = l;
    test::processStereo(*k, l, r);
    // The follower sits a little under the sine's peak (0 dBFS): about 30 dB over, 0.75 × 30 of
    // reduction.
    EXPECT_NEAR(k->meter(FXKernel::gainReduction), 22.5, 1);
}

TEST(VocalStrip, DeEsserTurnsDownOnlySibilance)
{
    auto run = [](float dess, double freq) {
        QMap<QString, float> v = plainStrip(0, 1);
        v["dess"] = dess;
        return stripGainDB(v, -20, freq);
    };
    // A pure sibilant (all its energy above 5.5 kHz) at 100 %: the de-ess gain reaches −12 dB.
    auto k = test::makeKernel(VocalStripKernel::effectDef(), sr, [] {
        QMap<QString, float> v = plainStrip(0, 1);
        v["dess"] = 100;
        return v;
    }());
    std::vector<float> ss = sineAt(-20, 0.3, 10000), ssR = ss;
    test::processStereo(*k, ss, ssR);
    EXPECT_NEAR(test::as<VocalStripKernel>(k).deEssGain(), std::pow(10.0, -12.0 / 20), 1e-3);
    // Each channel loses (1 − gain) of its high-passed copy: |1 − (1 − g)·H(f)| at the tone.
    BQ hp;
    hp.set(BQ::Kind::highpass, 5500, 0.7, 0, sr);
    const std::complex<double> z = std::polar(1.0, -2 * std::numbers::pi * 10000 / sr);
    const std::complex<double> H = (double(hp.b0) + double(hp.b1) * z + double(hp.b2) * z * z)
        / (1.0 + double(hp.a1) * z + double(hp.a2) * z * z);
    const double want = test::toDB(std::abs(1.0 - (1 - std::pow(10.0, -12.0 / 20)) * H));
    EXPECT_LT(want, -2);
    EXPECT_NEAR(run(100, 10000) - run(0, 10000), want, 0.1);
    // A voiced tone is left alone.
    EXPECT_NEAR(run(100, 500), run(0, 500), 0.01);
}

TEST(VocalStrip, WarmthZeroIsLinear)
{
    auto outFor = [](float warm, float amplitude) {
        QMap<QString, float> v = plainStrip(0, 1);
        v["warm"] = warm;
        auto k = test::makeKernel(VocalStripKernel::effectDef(), sr, v);
        std::vector<float> l = test::sine(300, sr, 4800, amplitude), r = l;
        test::processStereo(*k, l, r);
        return l;
    };
    const std::vector<float> a = outFor(0, 0.8f), b = outFor(0, 0.4f);
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(a[i], 2 * b[i], 1e-6) << i;
    const std::vector<float> c = outFor(100, 0.8f), d = outFor(100, 0.4f);
    double worst = 0;
    for (std::size_t i = 0; i < c.size(); ++i)
        worst = std::max(worst, double(std::fabs(c[i] - 2 * d[i])));
    EXPECT_GT(worst, 0.05);
}

TEST(VocalStrip, OutputChangeKeepsTheFilters)
{
    // Two strips on different left and right signals; one changes only Output between blocks. A
    // re-designed low cut would copy the left state into the right sections and show up as a
    // difference beyond the gain.
    const QMap<QString, float> v {{"hpf", 200}, {"thr", 0}, {"ratio", 1}, {"dess", 0}, {"warm", 0}};
    auto a = test::makeKernel(VocalStripKernel::effectDef(), sr, v);
    auto b = test::makeKernel(VocalStripKernel::effectDef(), sr, v);
    std::vector<float> la = test::noise(0.05, 0.3f, 1), ra = test::noise(0.05, 0.3f, 2);
    std::vector<float> lb = la, rb = ra;
    test::processStereo(*a, la, ra);
    test::processStereo(*b, lb, rb);
    b->setParam(VocalStripKernel::out, 6);
    b->setParameters(VocalStripKernel::out);
    std::vector<float> la2 = test::noise(0.05, 0.3f, 3), ra2 = test::noise(0.05, 0.3f, 4);
    std::vector<float> lb2 = la2, rb2 = ra2;
    test::processStereo(*a, la2, ra2);
    test::processStereo(*b, lb2, rb2);
    const float g = dbToGainIn<float>(6);
    for (std::size_t i = 0; i < la2.size(); ++i) {
        ASSERT_NEAR(lb2[i], la2[i] * g, 1e-5) << i;
        ASSERT_NEAR(rb2[i], ra2[i] * g, 1e-5) << i;
    }
}

// ---- Vocal Smoother ----

TEST(VocalSmoother, HarshCutFollowsTheSlopeUpToItsCap)
{
    // Amount 50: slope 2.5, cap 6 dB.
    EXPECT_NEAR(
        VocalSmootherKernel::harshCutDB(1.5f * 0.2f, 0.2f, 0.5f), 20 * std::log10(1.5 / 1.3) * 2.5, 1e-4);
    EXPECT_NEAR(VocalSmootherKernel::harshCutDB(1.5f * 0.2f, 0.2f, 0.5f), 3.1, 0.02);
    EXPECT_EQ(VocalSmootherKernel::harshCutDB(2 * 0.2f, 0.2f, 0.5f), 6); // 9.4 dB by the slope
    EXPECT_EQ(VocalSmootherKernel::harshCutDB(10, 0.1f, 1), 12);
}

TEST(VocalSmoother, CutsAHarshToneThatSticksOutThenLetsItGo)
{
    auto k = test::makeKernel(VocalSmootherKernel::effectDef(), sr, {{"amt", 50}, {"smooth", 0}});
    // A voice whose band share is low, then a tone right in the harsh zone.
    std::vector<float> voice = sineAt(-12, 3, 1000), voiceR = voice;
    test::processStereo(*k, voice, voiceR);
    EXPECT_NEAR(test::as<VocalSmootherKernel>(k).harshGain(), 1, 1e-6);
    k->takeMeter(FXKernel::gainReduction);
    std::vector<float> harsh = sineAt(-12, 0.1, 3200), harshR = harsh;
    test::processStereo(*k, harsh, harshR);
    EXPECT_NEAR(k->meter(FXKernel::gainReduction), 6, 0.05); // capped at 12 × 0.5 dB
    // A steady tone becomes its own baseline and is no longer cut.
    std::vector<float> steady = sineAt(-12, 15, 3200), steadyR = steady;
    test::processStereo(*k, steady, steadyR);
    EXPECT_NEAR(test::as<VocalSmootherKernel>(k).harshGain(), 1, 1e-3);
}

TEST(VocalSmoother, AmountAndCrackZeroOnlyApplyTheOutput)
{
    auto k = test::makeKernel(VocalSmootherKernel::effectDef(), sr, {{"amt", 0}, {"smooth", 0}, {"out", 6}});
    const std::vector<float> in = test::noise(0.5, 0.5f);
    std::vector<float> l = in, r = in;
    test::processStereo(*k, l, r);
    const float g = dbToGainIn<float>(6);
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(l[i], in[i] * g) << i;
    EXPECT_EQ(k->meter(FXKernel::gainReduction), 0);
}

TEST(VocalSmoother, CrackIsCutBriefly)
{
    auto k = test::makeKernel(VocalSmootherKernel::effectDef(), sr, {{"amt", 0}, {"smooth", 100}});
    std::vector<float> voice = sineAt(-20, 1, 300), voiceR = voice;
    test::processStereo(*k, voice, voiceR);
    EXPECT_EQ(test::as<VocalSmootherKernel>(k).crackGain(), 1);
    // 3 ms of strong energy at 10 kHz.
    std::vector<float> crack = sineAt(-6, 0.003, 10000), crackR = crack;
    test::processStereo(*k, crack, crackR);
    EXPECT_NEAR(k->meter(FXKernel::gainReduction), 15, 0.3);
    EXPECT_LE(k->meter(FXKernel::gainReduction), 15.0f + 1e-4f);
    // About 20 ms release.
    std::vector<float> after = sineAt(-20, 0.15, 300), afterR = after;
    test::processStereo(*k, after, afterR);
    EXPECT_GT(test::as<VocalSmootherKernel>(k).crackGain(), 0.99f);
}

// ---- Proximity Fixer ----

TEST(Proximity, StaticShelfGains)
{
    struct Case {
        float amt, dyn, shelfDB;
    };
    for (const Case c : {Case {60, 0, -4.8f}, Case {-50, 0, 3}, Case {-100, 80, 6}, Case {100, 100, 0}}) {
        EXPECT_NEAR(ProximityKernel::staticDB(c.amt / 100, c.dyn / 100), c.shelfDB, 1e-5) << c.amt;
        if (c.dyn != 0)
            continue;
        auto k = test::makeKernel(
            ProximityKernel::effectDef(), sr, {{"amt", c.amt}, {"dyn", c.dyn}, {"freq", 180}});
        const std::vector<float> in = test::sine(40, sr, int(sr) * 2, 0.3);
        std::vector<float> l = in, r = in;
        test::processStereo(*k, l, r);
        EXPECT_NEAR(test::as<ProximityKernel>(k).shelfGainDB(), c.shelfDB, 1e-5) << c.amt;
        const int n = int(sr);
        const double measured
            = test::toDB(test::toneAmplitude(l, 40, sr, n, n) / test::toneAmplitude(in, 40, sr, n, n));
        BQ shelf;
        shelf.set(BQ::Kind::lowShelf, 180, 0.7, c.shelfDB, sr);
        EXPECT_NEAR(measured, shelf.magnitudeDB(40, sr), 0.02) << c.amt;
        EXPECT_NEAR(measured, c.shelfDB, 0.5) << c.amt;
        EXPECT_NEAR(k->meter(FXKernel::gainReduction), std::max(0.0f, -c.shelfDB), 1e-5) << c.amt;
    }
}

TEST(Proximity, ShelvesWaitForTheThirtySecondFrame)
{
    auto k = test::makeKernel(ProximityKernel::effectDef(), sr, {{"amt", 60}, {"dyn", 0}});
    const std::vector<float> in = test::noise(0.01, 0.5f);
    std::vector<float> l = in, r = in;
    k->process(l.data(), r.data(), 31);
    for (int i = 0; i < 31; ++i)
        ASSERT_EQ(l[std::size_t(i)], in[std::size_t(i)]) << i;
    EXPECT_EQ(test::as<ProximityKernel>(k).shelfGainDB(), 999);
    k->process(l.data() + 31, r.data() + 31, 1);
    EXPECT_NEAR(test::as<ProximityKernel>(k).shelfGainDB(), -4.8, 1e-5);
    EXPECT_NE(l[31], in[31]);
}

TEST(Proximity, FrequencyChangeRebuildsTheShelvesAtTheNextCheck)
{
    auto k = test::makeKernel(ProximityKernel::effectDef(), sr, {{"amt", 60}, {"dyn", 0}, {"freq", 180}});
    std::vector<float> l = test::noise(0.1, 0.5f), r = l;
    k->process(l.data(), r.data(), 64); // two checks: the frame counter is back at 0
    const BQ before = test::as<ProximityKernel>(k).shelf();
    k->setParam(ProximityKernel::freq, 300);
    k->setParameters(ProximityKernel::freq);
    k->process(l.data() + 64, r.data() + 64, 31);
    EXPECT_EQ(test::as<ProximityKernel>(k).shelf().b0, before.b0);
    k->process(l.data() + 95, r.data() + 95, 1);
    BQ want;
    want.set(BQ::Kind::lowShelf, 300, 0.7, -4.8, sr);
    EXPECT_EQ(test::as<ProximityKernel>(k).shelf().b0, want.b0);
    EXPECT_EQ(test::as<ProximityKernel>(k).shelf().a1, want.a1);
}

TEST(Proximity, DynamicCutOfABoomIsCapped)
{
    // A bright voice sets the baseline, then a boom fills the low band.
    auto k = test::makeKernel(ProximityKernel::effectDef(), sr, {{"amt", 100}, {"dyn", 100}});
    std::vector<float> voice = sineAt(-12, 4, 2000), voiceR = voice;
    test::processStereo(*k, voice, voiceR);
    EXPECT_NEAR(test::as<ProximityKernel>(k).shelfGainDB(), 0, 0.06);
    std::vector<float> boom = sineAt(-12, 0.5, 60), boomR = boom;
    test::processStereo(*k, boom, boomR);
    EXPECT_NEAR(test::as<ProximityKernel>(k).shelfGainDB(), -8, 0.06);
    EXPECT_NEAR(k->meter(FXKernel::gainReduction), 8, 0.01);
}

} // namespace
} // namespace tx
