// Formant warper, "Pitch Pro" and "Voice Morph", measured on generated voices: sines for the
// tuning, a synthetic vowel (120 Hz pulses through 700 and 1200 Hz resonators) for the formants.
#include "audio/kernels/formant_warper.h"
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/kalmora_fx.h"
#include "audio/kernels/pitch_pro_kernel.h"
#include "audio/kernels/voice_morph_kernel.h"
#include "kernel_harness.h"
#include "signal_harness.h"
#include "vocal_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tx {
namespace {

constexpr double sr48 = 48000;

// The spectral envelope of a 120 Hz voice over x[from, from + 24000): harmonic h (1-based,
// h × 120 Hz) at index h − 1, in dB, averaged over the harmonics within 250 Hz either side — the
// same reach as the warper's own smoothing.
std::vector<double> envelopeDB(const std::vector<float>& x, int from)
{
    // The loop stops below 4800 Hz, so h holds 39 harmonics, 120 to 4680 Hz. A 24000-sample window
    // lasts half a second at 48 kHz, and each multiple of 120 Hz completes whole cycles in it.
    std::vector<double> h;
    for (double f = 120; f < 4800; f += 120)
        h.push_back(test::toDB(test::toneAmplitude(x, f, sr48, from, 24000)));
    std::vector<double> env(h.size());
    for (int i = 0; i < int(h.size()); ++i) {
        // Two harmonics either side reach 240 Hz. At the ends the window shrinks and the divisor
        // shrinks with it: index 0 averages indices 0 to 2 and divides by 3, a middle index
        // averages five.
        const int lo = std::max(0, i - 2), hi = std::min(int(h.size()) - 1, i + 2);
        double sum = 0;
        for (int j = lo; j <= hi; ++j)
            sum += h[std::size_t(j)];
        env[std::size_t(i)] = sum / (hi - lo + 1);
    }
    return env;
}

// Frequency of the envelope's maximum.
double envelopePeak(const std::vector<double>& env)
{
    // Index i stands for harmonic i + 1, hence the added one: a maximum at index 10 gives 1320 Hz.
    // The result can only be a multiple of 120 Hz, so the tolerances of its callers are set in
    // steps of that size.
    return 120.0 * double(std::max_element(env.begin(), env.end()) - env.begin() + 1);
}

// Sum of harmonic amplitudes over 240 … 3960 Hz divided by the sum half-way between them.
double harmonicPurity(const std::vector<float>& x, int from)
{
    // A voice with its harmonics intact has little energy at the half-way points 300, 420 … 4020
    // Hz, so the ratio is large. Smeared or shifted harmonics raise the lower sum and bring the
    // ratio down.
    double on = 0, off = 0;
    for (double f = 240; f < 4000; f += 120) {
        on += test::toneAmplitude(x, f, sr48, from, 24000);
        off += test::toneAmplitude(x, f + 60, sr48, from, 24000);
    }
    return on / off;
}

TEST(CantrelleCatalogue, TenFlaggedRowsInOrder)
{
    // Everything from index 53 to the end is taken, so the size check also proves that these ten
    // rows close the catalogue. It has to be an ASSERT, because the loop indexes codes by row.
    const QList<FXSpec> rows = KalmoraFX::all().mid(53);
    const char* const codes[]
        = {"cptp", "viso", "chst", "rsnt", "sveq", "vasi", "micm", "vmor", "ethr", "vspc"};
    ASSERT_EQ(rows.size(), qsizetype(std::size(codes)));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].code, QLatin1String(codes[i]));
        EXPECT_TRUE(rows[i].cantrelle) << codes[i];
        EXPECT_EQ(rows[i].category, QStringLiteral("Cantrelle")) << codes[i];
        EXPECT_EQ(rows[i].category, KalmoraFX::cantrelleCategory);
    }
    EXPECT_EQ(KalmoraFX::keys().size(), 12);
    // Twelve notes follow the entry at index 0, so a hold value is a note's place in the octave
    // plus one: 1 is C, 10 is A and 12 is B, as the target cases below use it.
    EXPECT_EQ(PitchProKernel::holdNames().size(), 13);
    EXPECT_EQ(PitchProKernel::holdNames()[1], QStringLiteral("C"));
    // These are the rows cptp and vmor. Preset values are matched to parameters by count here, so
    // adding a parameter to either effect means extending each of its presets.
    for (const FXSpec& s : {rows[0], rows[7]})
        for (const auto& [name, values] : s.presets)
            EXPECT_EQ(values.size(), s.params.size()) << name.toStdString();
}

// --- Formant warper ---------------------------------------------------------------------------

struct IdentityCase {
    const char* name;
    double sr;
    float alpha;
    int size;
};

class WarperIdentity : public testing::TestWithParam<IdentityCase> { };

// The cases with a ratio within 0.15 % of one must pass the input as closely as ratio 1 does, so a
// tiny ratio may not colour the sound. The transform doubles to 2048 at 96 kHz, and the latency
// follows it.
TEST_P(WarperIdentity, PassesTheInputDelayedByTheTransformSize)
{
    const IdentityCase c = GetParam();
    FormantWarper w;
    w.prepare(c.sr);
    w.setAlpha(c.alpha);
    ASSERT_EQ(w.stft().size(), c.size);
    ASSERT_EQ(w.latency(), c.size);
    const int n = 4 * c.size + 6000;
    // Different seeds make the channels independent, so swapped or mixed channels would fail the
    // comparison. The originals are kept because process overwrites its arguments.
    const std::vector<float> inL = test::whiteNoise(n, 5, 0.5f), inR = test::whiteNoise(n, 9, 0.5f);
    std::vector<float> l = inL, r = inR;
    for (int i = 0; i < n; ++i)
        w.process(l[std::size_t(i)], r[std::size_t(i)]);
    float worst = 0;
    // Output i is compared with input i − size. Starting at twice the size leaves the first frame
    // of input out of the comparison, while the overlapping frames are still building up.
    for (int i = 2 * c.size; i < n; ++i) {
        const std::size_t d = std::size_t(i - c.size);
        worst
            = std::max({worst, std::fabs(l[std::size_t(i)] - inL[d]), std::fabs(r[std::size_t(i)] - inR[d])});
    }
    EXPECT_LT(worst, 0.002f);
}

INSTANTIATE_TEST_SUITE_P(Rates, WarperIdentity,
    testing::Values(IdentityCase {"ratio1_48k", 48000, 1, 1024},
        IdentityCase {"nearOne_48k", 48000, 1.0015f, 1024}, IdentityCase {"ratio1_96k", 96000, 1, 2048},
        IdentityCase {"belowOne_44k", 44100, 0.9985f, 1024}),
    [](const testing::TestParamInfo<IdentityCase>& i) { return std::string(i.param.name); });

TEST(FormantWarper, SmoothingWindowIsTwoHundredFiftyHertz)
{
    const struct {
        double sr;
        int halfWidth;
    } cases[] = {{48000, 5}, {44100, 6}, {96000, 5}, {8000, 32}, {1000, 256}};
    // The half-width is 250 Hz divided by the bin spacing, rounded. At 48 kHz a bin of the
    // 1024-point transform is 46.875 Hz wide, giving 5.33 and so 5; at 44.1 kHz it is 43.07 Hz,
    // giving 5.8 and so 6. At 96 kHz the doubled size restores the 48 kHz spacing.
    for (const auto& c : cases) {
        FormantWarper w;
        w.prepare(c.sr);
        EXPECT_EQ(w.smoothingHalfWidth(), c.halfWidth) << c.sr;
    }
    // Too coarse a frame for three bins falls back to two.
    FormantWarper w;
    w.prepare(200000);
    EXPECT_EQ(w.stft().size(), 2048);
    EXPECT_EQ(w.smoothingHalfWidth(), 3);
    w.prepare(300000);
    EXPECT_EQ(w.smoothingHalfWidth(), 2);
}

TEST(FormantWarper, PreparingAgainAtTheSameSizeKeepsBuffersAndClearsHistory)
{
    FormantWarper w;
    w.prepare(48000);
    w.setAlpha(1.5f);
    // The address is remembered to detect reallocation. 48 and 44.1 kHz share the 1024-point size,
    // so the second prepare must leave the envelope where it is.
    const float* env = w.envelope();
    std::vector<float> x = test::whiteNoise(6000, 3, 0.5f);
    for (float& v : x) {
        float r = v;
        w.process(v, r);
    }
    w.prepare(44100);
    EXPECT_EQ(w.envelope(), env);
    float peak = 0;
    // The 3000 zero samples outlast the 1024-sample latency, so any of the earlier noise left in
    // the input or overlap buffers would come out here. The peak must be exactly zero, not merely
    // small.
    for (int i = 0; i < 3000; ++i) {
        float l = 0, r = 0;
        w.process(l, r);
        peak = std::max({peak, std::fabs(l), std::fabs(r)});
    }
    EXPECT_EQ(peak, 0.0f);
    w.prepare(96000);
    EXPECT_EQ(w.stft().size(), 2048);
}

// Character +12 st on the vowel, through the warper at ratio 2 or through Voice Morph.
struct FormantCase {
    const char* name;
    bool kernel;
};

class FormantShift : public testing::TestWithParam<FormantCase> { };

// Both routes must give the same result: 12 semitones are a ratio of 2^(12/12) = 2, the value set
// on the bare warper.
TEST_P(FormantShift, OctaveUpMovesTheEnvelopeAndKeepsTheHarmonics)
{
    const int n = int(sr48 * 1.5);
    const std::vector<float> in = test::vowel(n);
    std::vector<float> l = in, r = in;
    if (GetParam().kernel) {
        auto k = test::makeKernel(VoiceMorphKernel::effectDef(), sr48, {{"fmt", 12}});
        test::processStereo(*k, l, r);
    } else {
        FormantWarper w;
        w.prepare(sr48);
        w.setAlpha(2);
        for (int i = 0; i < n; ++i)
            w.process(l[std::size_t(i)], r[std::size_t(i)]);
    }
    // The last half second is measured, samples 48000 to 71999, long after the start-up of either
    // route.
    const int from = n - 24000;
    // At a 250 Hz reach the 700 and 1200 Hz resonators make one broad envelope with its top
    // near 1300 Hz; the whole envelope is read an octave lower: out(f) follows in(f / 2).
    const std::vector<double> before = envelopeDB(in, from), after = envelopeDB(l, from);
    EXPECT_NEAR(envelopePeak(before), 1320, 121);
    // The tolerance of 121 Hz admits one harmonic step either way, since the peak is read on a 120
    // Hz grid.
    EXPECT_NEAR(envelopePeak(after), 2 * envelopePeak(before), 121);
    // Even harmonics are used so that half of each is a harmonic too: output harmonic 8 (960 Hz)
    // is compared with input harmonic 4 (480 Hz), and 30 (3600 Hz) with 15 (1800 Hz).
    for (int h = 8; h <= 30; h += 2)
        EXPECT_NEAR(after[std::size_t(h - 1)], before[std::size_t(h / 2 - 1)], 1.5) << h * 120 << " Hz";
    // A tolerance of 1 Hz is below the grid step, so both channels must peak at the same harmonic.
    EXPECT_NEAR(envelopePeak(envelopeDB(r, from)), envelopePeak(after), 1);
    EXPECT_GT(harmonicPurity(l, from), 10);
}

INSTANTIATE_TEST_SUITE_P(Vowel, FormantShift,
    testing::Values(FormantCase {"warper", false}, FormantCase {"voiceMorph", true}),
    [](const testing::TestParamInfo<FormantCase>& i) { return std::string(i.param.name); });

// --- Pitch Pro --------------------------------------------------------------------------------

struct TargetCase {
    const char* name;
    double m;
    int hold;
    int key;
    float scale;
    double target;
};

class PitchProTarget : public testing::TestWithParam<TargetCase> { };

TEST_P(PitchProTarget, PicksTheNote)
{
    const TargetCase c = GetParam();
    EXPECT_EQ(PitchProKernel::targetNote(c.m, c.hold, c.key, c.scale), c.target);
}

// A held note goes to its nearest octave: from E (64), C is 4 below at 60 and 8 above at 72, so 60
// wins; from G (67), 72 is nearer. The scale works on the unrounded pitch: 65.9 lies 0.9 from F
// and 1.1 from G, so it gives 65, whereas rounding to 66 first would leave a tie.
INSTANTIATE_TEST_SUITE_P(Notes, PitchProTarget,
    testing::Values(TargetCase {"holdC_E", 64, 1, 0, 2, 60}, TargetCase {"holdC_G", 67, 1, 0, 2, 72},
        TargetCase {"holdC_ignoresKey", 64.3, 1, 5, 1, 60}, TargetCase {"holdB_E", 64, 12, 0, 2, 59},
        TargetCase {"holdA_E", 64, 10, 0, 2, 69}, TargetCase {"chromatic", 64.4, 0, 0, 0, 64},
        TargetCase {"cMajorFSharp", 65.9, 0, 0, 1, 65}, TargetCase {"negativeHoldIsOff", 60.9, -1, 0, 1, 60}),
    [](const testing::TestParamInfo<TargetCase>& i) { return std::string(i.param.name); });

struct TuneCase {
    const char* name;
    double inHz;
    float hold;
    float trans;
    double outHz;
};

class PitchProTune : public testing::TestWithParam<TuneCase> { };

TEST_P(PitchProTune, SungPitchComesOutAtTheTarget)
{
    const TuneCase c = GetParam();
    auto k = test::makeKernel(PitchProKernel::effectDef(), sr48,
        {{"scale", 0}, {"speed", 0}, {"human", 0}, {"hold", c.hold}, {"trans", c.trans}});
    std::vector<float> l = test::sine(c.inHz, sr48, int(sr48), 0.5), r = l;
    test::processStereo(*k, l, r);
    // The search covers 10 % either side of the expected pitch, which excludes the input pitch in
    // each case, so an untuned output cannot pass. The 1 % tolerance is well inside a semitone,
    // about 6 %.
    const double f = test::dominantFrequency(l, sr48, 12000, 24000, c.outHz * 0.9, c.outHz * 1.1, 0.5);
    EXPECT_NEAR(f, c.outHz, c.outHz * 0.01);
    const auto* pp = static_cast<const PitchProKernel*>(k.get());
    // The displayed note is the one sung, before hold and transpose: 220 Hz shows 57 even when 440
    // Hz comes out.
    EXPECT_NEAR(pp->shownMidi(), 12 * std::log2(c.inHz / 440) + 69, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Notes, PitchProTune,
    testing::Values(TuneCase {"holdC_E4toC4", 329.63, 1, 0, 261.63},
        TuneCase {"holdC_G4toC5", 392.0, 1, 0, 523.25}, TuneCase {"chromaticOctaveUp", 220, 0, 12, 440}),
    [](const testing::TestParamInfo<TuneCase>& i) { return std::string(i.param.name); });

TEST(PitchPro, FloorsTheGlideAndRelaxesToThePlainTransposeWhenUnvoiced)
{
    auto k = test::makeKernel(PitchProKernel::effectDef(), sr48, {{"scale", 0}, {"speed", 0}, {"trans", 5}});
    const auto* pp = static_cast<const PitchProKernel*>(k.get());
    std::vector<float> l = test::sine(226, sr48, 12000, 0.5), r = l;
    test::processStereo(*k, l, r);
    // 226 Hz is note 57.47, which is tuned to 57 and then raised by 5. The voiced ratio is
    // therefore about 2^(4.53/12) = 1.299, clearly apart from the plain transpose at 1.335, so the
    // relaxation below has a distance to cover.
    EXPECT_GT(std::fabs(pp->ratio() - std::exp2(5.0 / 12)), 0.01);
    // Retune Speed 0 glides in 1.5 ms, never instantly.
    EXPECT_DOUBLE_EQ(pp->glide(), std::exp(-1 / (sr48 * 0.0015)));
    EXPECT_NEAR(pp->shownTarget(), 57 + 5, 1e-6);
    // Below the tracker's range (40 Hz) and then silence: a 30 ms glide to 2^(5/12), no note shown.
    for (double hz : {40.0, 0.0}) {
        l = test::sine(hz, sr48, 19200, hz > 0 ? 0.5 : 0);
        r = l;
        test::processStereo(*k, l, r);
        EXPECT_DOUBLE_EQ(pp->targetRatio(), std::exp2(5.0 / 12)) << hz;
        EXPECT_DOUBLE_EQ(pp->glide(), std::exp(-1 / (sr48 * 0.03))) << hz;
        EXPECT_EQ(pp->shownMidi(), 0) << hz;
        EXPECT_NEAR(pp->ratio(), std::exp2(5.0 / 12), 1e-5) << hz;
    }
}

TEST(PitchPro, VibratoRunsOnlyWithDepth)
{
    auto k = test::makeKernel(PitchProKernel::effectDef(), sr48);
    const auto* pp = static_cast<const PitchProKernel*>(k.get());
    std::vector<float> l = test::sine(220, sr48, 4800, 0.5), r = l;
    test::processStereo(*k, l, r);
    // At the default depth the phase must stand still. Once depth is set, 4800 samples at 5.5 Hz
    // advance it by 0.55 of a cycle, counted from zero because the first run left it there.
    EXPECT_EQ(pp->vibratoPhase(), 0);
    k->setParam(PitchProKernel::vdep, 25);
    test::processStereo(*k, l, r);
    EXPECT_NEAR(pp->vibratoPhase(), 5.5 * 4800 / sr48, 1e-9);
}

// --- Voice Morph ------------------------------------------------------------------------------

TEST(VoiceMorph, NeutralSettingsAreADelayOfTheReportedLatency)
{
    auto k = test::makeKernel(VoiceMorphKernel::effectDef(), sr48);
    const auto* vm = static_cast<const VoiceMorphKernel*>(k.get());
    EXPECT_EQ(vm->warper().alpha(), 1);
    const int n = int(sr48);
    const std::vector<float> in = test::vowel(n);
    std::vector<float> l = in, r = in;
    test::processStereo(*k, l, r);
    // The shifters hold their delay at half the longest grain (45 ms) and one sample, whatever
    // grain the vowel's period sets, so the wet path is late by that and the 1024-sample frame.
    EXPECT_EQ(k->latencySamples(), 1024 + 1080 + 1);
    const int L = k->latencySamples();
    double err = 0, ref = 0;
    // Half a second is skipped, which keeps i − L positive and leaves the start-up out. An energy
    // ratio of 1e-4 puts the error 40 dB below the voice.
    for (int i = n / 2; i < n; ++i) {
        err += std::pow(l[std::size_t(i)] - in[std::size_t(i - L)], 2);
        ref += std::pow(in[std::size_t(i - L)], 2);
    }
    EXPECT_LT(err / ref, 1e-4);
}

TEST(VoiceMorph, PartialMixBlendsAlignedPaths)
{
    // With the dry path late by the wet path's delay, the identity shift blends two copies of the
    // same signal: any Mix gives the same output, with no comb of notches.
    const int n = int(sr48);
    const std::vector<float> in = test::vowel(n);
    std::vector<float> full = in, fullR = in, half = in, halfR = in;
    auto a = test::makeKernel(VoiceMorphKernel::effectDef(), sr48, {{"mix", 100}});
    auto b = test::makeKernel(VoiceMorphKernel::effectDef(), sr48, {{"mix", 50}});
    test::processStereo(*a, full, fullR);
    test::processStereo(*b, half, halfR);
    double diff = 0, ref = 0;
    for (int i = n / 2; i < n; ++i) {
        diff += std::pow(full[std::size_t(i)] - half[std::size_t(i)], 2);
        ref += std::pow(full[std::size_t(i)], 2);
    }
    EXPECT_LT(diff / ref, 1e-4);
    // The energy sum could hide a notch at a single harmonic, so the level is also compared one
    // frequency at a time.
    for (double f : {240.0, 720.0, 1200.0, 1800.0})
        EXPECT_NEAR(test::toDB(test::toneAmplitude(half, f, sr48, n / 2, 24000))
                - test::toDB(test::toneAmplitude(full, f, sr48, n / 2, 24000)),
            0, 0.1)
            << f;
}

TEST(VoiceMorph, BiggerBodyKeepsThePitchAndLowersTheFormants)
{
    const FXSpec def = VoiceMorphKernel::effectDef();
    const auto preset = std::find_if(def.presets.begin(), def.presets.end(),
        [](const FXPreset& p) { return p.name == QStringLiteral("Same Pitch, Bigger Body"); });
    ASSERT_NE(preset, def.presets.end());
    const QMap<QString, float> values = test::presetValues(def, preset->name);
    // The kernel is built by hand so that the preset's values go in by parameter index, before
    // prepare. A key missing from the map would read as 0 rather than fail.
    std::unique_ptr<FXKernel> k = def.make(int(def.params.size()));
    for (int i = 0; i < int(def.params.size()); ++i)
        k->setParam(i, values[QString::fromStdString(def.params[std::size_t(i)].key)]);
    k->prepare(sr48, 4096);
    std::vector<float> l(512), r(512);
    k->process(l.data(), r.data(), 512);
    // One silent block is enough, since the ratio is read from the warper and not measured in the
    // sound: −3 semitones give 2^(−0.25), about 0.841.
    EXPECT_FLOAT_EQ(static_cast<const VoiceMorphKernel*>(k.get())->warper().alpha(), std::exp2(-3.0f / 12));
}

TEST(VoiceMorph, BreathFollowsTheVoiceAroundFiveKilohertz)
{
    // Between the vowel's harmonics from 4 to 6 kHz there is only the breath noise.
    const int n = int(sr48);
    const auto band = [&](const std::vector<float>& x) {
        // The 17 points from 4020 to 5940 Hz each lie 60 Hz from the nearest harmonics (4020 is
        // 33.5 × 120). Their squares are summed, so the result is a level for the whole band.
        double e = 0;
        for (double f = 4020; f <= 6000; f += 120)
            e += std::pow(test::toneAmplitude(x, f, sr48, n / 2, 24000), 2);
        return test::toDB(std::sqrt(e));
    };
    std::vector<float> plainL = test::vowel(n);
    for (float& v : plainL)
        v *= 10;
    std::vector<float> plainR = plainL, breathL = plainL, breathR = plainL;
    auto plain = test::makeKernel(VoiceMorphKernel::effectDef(), sr48);
    auto breathy = test::makeKernel(VoiceMorphKernel::effectDef(), sr48, {{"breath", 60}});
    test::processStereo(*plain, plainL, plainR);
    test::processStereo(*breathy, breathL, breathR);
    EXPECT_GT(band(breathL) - band(plainL), 20);
    EXPECT_GT(band(breathR) - band(plainR), 20);
    // No voice, no breath, once the vowel has left both paths.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<float> l(24000), r(24000);
        test::processStereo(*breathy, l, r);
        float peak = 0;
        for (float v : l)
            peak = std::max(peak, std::fabs(v));
        if (pass == 1) {
            EXPECT_LT(peak, 1e-4f);
        }
    }
}

// At Mix 30 the output holds both dry and wet sound, so a gain applied to one path alone would
// break the fixed ratio of about 0.501.
TEST(VoiceMorph, OutputGainScalesBothPaths)
{
    const int n = 24000;
    auto a = test::makeKernel(VoiceMorphKernel::effectDef(), sr48, {{"mix", 30}});
    auto b = test::makeKernel(VoiceMorphKernel::effectDef(), sr48, {{"mix", 30}, {"out", -6}});
    std::vector<float> l1 = test::vowel(n), r1 = l1, l2 = l1, r2 = l1;
    test::processStereo(*a, l1, r1);
    test::processStereo(*b, l2, r2);
    // The vowel repeats every 400 samples, and 97 shares no factor with 400, so the checks fall on
    // different points of its period.
    for (int i = 0; i < n; i += 97)
        EXPECT_NEAR(l2[std::size_t(i)], l1[std::size_t(i)] * dbToGainIn<float>(-6), 1e-6);
}

} // namespace
} // namespace tx
