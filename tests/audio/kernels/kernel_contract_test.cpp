// What every catalogue kernel promises the processor that runs it, over the whole catalogue: the
// latency it reports is the delay it has, reset() and prepare() bring it back to how a fresh one
// sounds, and its very first block touches no heap.
#include "audio/audio_fx_values.h"
#include "audio/fx_kernel.h"
#include "audio/hv_processor.h"
#include "audio/kernels/grain_shifter.h"
#include "audio/kernels/kalmora_fx.h"
#include "kernel_harness.h"
#include "signal_harness.h"
#include "support/allocation_hook.h"
#include "vocal_signals.h"

#include <gtest/gtest.h>

#include <QSet>
#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tx {
namespace {

// A kernel of the catalogue, by code.
struct Kernel {
    QString code;
};

void PrintTo(const Kernel& k, std::ostream* os)
{
    *os << k.code.toStdString();
}

std::vector<Kernel> catalogue()
{
    std::vector<Kernel> out;
    for (const FXSpec& s : KalmoraFX::all())
        if (s.make)
            out.push_back({s.code});
    return out;
}

const FXSpec& catalogueSpec(const QString& code)
{
    return *KalmoraFX::effectDef(fourCC(code));
}

std::string testName(QString s)
{
    for (QChar& ch : s)
        if (!ch.isLetterOrNumber())
            ch = QLatin1Char('_');
    return s.toStdString();
}

// ---- Reported latency is the measured delay ----
//
// The measure is the onset of a probe: the first frame at which the probe's contribution to the
// output reaches a quarter of its largest magnitude on either channel. The contribution is the
// output with the probe less the output of an equal kernel on silence, so that what a kernel makes
// by itself (crackle, hiss) cancels. The probe is a click at the first frame, when every
// oscillator is at its start; the pitch kernels get a voiced burst instead, the sound they are
// made for. An onset counts the delay of a look-ahead, a transform or a grain, and not the few
// frames a minimum-phase filter takes to rise.

enum class Probe { click, voicedBurst };

// Kernels that shift or track the pitch of a voice.
const QSet<QString>& pitchKernels()
{
    static const QSet<QString> s {QStringLiteral("ptch"), QStringLiteral("cbtn"), QStringLiteral("cptp"),
        QStringLiteral("harm"), QStringLiteral("chst"), QStringLiteral("vmor")};
    return s;
}

struct LatencyCase {
    QString code;
    double sr;
    QMap<QString, float> values; // empty: the defaults
    std::optional<int> latency; // the figure itself, where the case pins it
};

void PrintTo(const LatencyCase& c, std::ostream* os)
{
    *os << c.code.toStdString() << " at " << c.sr << " Hz" << (c.values.isEmpty() ? "" : " (set)");
}

std::vector<LatencyCase> latencyCases()
{
    std::vector<LatencyCase> out;
    for (const auto& [code] : catalogue())
        for (double sr : {44100.0, 48000.0})
            out.push_back({code, sr, {}, std::nullopt});
    // The kernels that blend a dry path with a late wet one delay the dry path to match: with
    // both paths sounding, the onset stays at the latency.
    const auto mix = [](float m) { return QMap<QString, float> {{QStringLiteral("mix"), m}}; };
    for (const char* code : {"ptch", "cbtn", "cptp", "rots", "vinl", "vmor"})
        out.push_back({QString::fromLatin1(code), 48000, mix(50), std::nullopt});
    out.push_back({QStringLiteral("sclp"), 48000, mix(0), 2});
    // Figures pinned: the frame lengths of the spectral kernels at every rate, and the vocal
    // assistant's look-ahead with the settings that leave a click's shape alone.
    const QMap<QString, float> plain {{QStringLiteral("int"), 0}, {QStringLiteral("dess"), 0}};
    for (const LatencyCase& pinned : std::vector<LatencyCase> {
             {QStringLiteral("viso"), 44100, {}, 2048},
             {QStringLiteral("viso"), 48000, {}, 2048},
             {QStringLiteral("viso"), 96000, {}, 4096},
             {QStringLiteral("rsnt"), 48000, {}, 1024},
             {QStringLiteral("rsnt"), 96000, {}, 2048},
             {QStringLiteral("vasi"), 44100, plain, 43},
             {QStringLiteral("vasi"), 48000, plain, 47},
             {QStringLiteral("vasi"), 96000, plain, 95},
             // The lane rate's figures of the kernels whose delay went unreported or unaligned.
             {QStringLiteral("ptch"), 48000, {}, 1025},
             {QStringLiteral("cbtn"), 48000, {}, 1081},
             {QStringLiteral("cptp"), 48000, {}, 1081},
             {QStringLiteral("mxmz"), 48000, {}, 71},
             {QStringLiteral("sclp"), 48000, {}, 2},
             {QStringLiteral("rots"), 48000, {}, 71},
             {QStringLiteral("vinl"), 48000, {}, 10},
             {QStringLiteral("vmor"), 48000, {}, 2105},
         }) {
        const auto same = std::find_if(out.begin(), out.end(), [&](const LatencyCase& c) {
            return c.code == pinned.code && c.sr == pinned.sr && c.values == pinned.values;
        });
        if (same != out.end())
            same->latency = pinned.latency;
        else
            out.push_back(pinned);
    }
    return out;
}

// The probe's onset in frames after the probe, and the latency the kernel reported.
std::pair<int, int> measure(const LatencyCase& c)
{
    const FXSpec& def = catalogueSpec(c.code);
    const int reported = test::makeKernel(def, c.sr, c.values)->latencySamples();
    const int n = int(c.sr / 4) + 2 * reported;
    const Probe probe = pitchKernels().contains(c.code) ? Probe::voicedBurst : Probe::click;
    std::vector<float> in(std::size_t(n), 0.0f);
    if (probe == Probe::click)
        in[0] = 0.5f;
    else
        in = test::vowel(n, 0.5f);

    auto run = [&](const std::vector<float>& x) {
        auto k = test::makeKernel(def, c.sr, c.values);
        std::vector<float> l = x, r = x;
        test::processStereo(*k, l, r);
        return std::pair(l, r);
    };
    const auto [l, r] = run(in);
    const auto [l0, r0] = run(std::vector<float>(std::size_t(n), 0.0f));
    std::vector<float> d(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < d.size(); ++i)
        d[i] = std::max(std::fabs(l[i] - l0[i]), std::fabs(r[i] - r0[i]));
    const float top = *std::max_element(d.begin(), d.end());
    const auto onset = std::find_if(d.begin(), d.end(), [&](float v) { return v >= 0.25f * top; });
    return {int(onset - d.begin()), reported};
}

class KernelLatency : public ::testing::TestWithParam<LatencyCase> { };

TEST_P(KernelLatency, ReportedLatencyIsTheMeasuredDelay)
{
    const LatencyCase& c = GetParam();
    const auto [measured, reported] = measure(c);
    EXPECT_NEAR(measured, reported, 1);
    if (c.latency) {
        EXPECT_EQ(reported, *c.latency);
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, KernelLatency, ::testing::ValuesIn(latencyCases()), [](const auto& info) {
    QString settings;
    for (auto it = info.param.values.begin(); it != info.param.values.end(); ++it)
        settings += QStringLiteral("_%1%2").arg(it.key()).arg(double(it.value()));
    return testName(info.param.code + QStringLiteral("_%1").arg(int(info.param.sr)) + settings);
});

// The shifters of the tuning kernels hold their delay: a grain window that follows the voice no
// longer moves the sound in time.
TEST(GrainShifter, AHeldDelayStaysPutWhateverWindowTheVoiceSets)
{
    // A click after the window has settled for a voice of `period` samples; at ratio 1 the first
    // read stays silent and the second sits half a window back.
    auto arrival = [](bool held, float period, float sr) {
        GrainShifter s(4096);
        if (held)
            s.holdDelay(sr);
        s.reset();
        s.setPeriod(period, sr);
        for (int i = 0; i < int(sr); ++i)
            s.run(0, 1);
        std::vector<float> y(4096);
        for (std::size_t i = 0; i < y.size(); ++i)
            y[i] = s.run(i == 0 ? 1.0f : 0.0f, 1);
        return int(std::max_element(y.begin(), y.end()) - y.begin());
    };
    for (float sr : {44100.0f, 48000.0f}) {
        GrainShifter probe(4096);
        probe.holdDelay(sr);
        for (float period : {0.0f, 100.0f, 218.0f, 400.0f})
            EXPECT_NEAR(arrival(true, period, sr), probe.latency(), 1) << sr << " Hz, period " << period;
    }
    // Left to follow the window, the delay is half of it: 872 samples for a 218-sample period.
    EXPECT_EQ(arrival(false, 218, 48000), 437);
    EXPECT_EQ(GrainShifter().latency(), 0);
}

// ---- reset() and prepare() give back a fresh processor ----

struct Setting {
    QString name;
    AudioFX fx;
};

std::vector<Setting> settings(const FXSpec& def)
{
    std::vector<Setting> out {{QStringLiteral("defaults"), makeHarmonvaleFX(def)}};
    for (const FXPreset& preset : def.presets)
        out.push_back({preset.name, makeHarmonvaleFX(def, preset.values)});
    return out;
}

// A loud burst of noise over a voice, then the voice alone: envelopes and gains move, delay lines
// and reverb tails fill, and the pitch trackers lock onto the voice.
std::vector<float> busySignal(int frames, std::uint32_t seed)
{
    std::vector<float> x = test::vowel(frames, 0.5f);
    const std::vector<float> n = test::whiteNoise(frames / 8, seed, 0.6f);
    for (std::size_t i = 0; i < n.size(); ++i)
        x[i] += n[i];
    return x;
}

struct Stereo {
    std::vector<float> l, r;
    bool operator==(const Stereo&) const = default;
};

Stereo play(HVProcessor& p, const AudioFX&, std::vector<float> l, std::vector<float> r)
{
    for (std::size_t at = 0; at < l.size(); at += 512) {
        const int n = int(std::min<std::size_t>(512, l.size() - at));
        float* b[2] = {l.data() + at, r.data() + at};
        p.process(b, 2, n);
    }
    return {std::move(l), std::move(r)};
}

class KernelReset : public ::testing::TestWithParam<Kernel> { };

TEST_P(KernelReset, ResetAndPrepareSoundLikeAFreshProcessor)
{
    constexpr double sr = 48000;
    const FXSpec& def = catalogueSpec(GetParam().code);
    const std::vector<float> beforeL = busySignal(int(sr / 4), 11), beforeR = busySignal(int(sr / 4), 12);
    const std::vector<float> afterL = busySignal(int(sr / 8), 21), afterR = busySignal(int(sr / 8), 22);
    for (const auto& [name, fx] : settings(def)) {
        HVProcessor fresh(def, sr);
        fresh.setParameters(fx);
        const Stereo expected = play(fresh, fx, afterL, afterR);

        HVProcessor reset(def, sr);
        reset.setParameters(fx);
        play(reset, fx, beforeL, beforeR);
        test::AllocationHook::start();
        reset.reset();
        const long allocations = test::AllocationHook::stop();
        const long frees = test::AllocationHook::frees();
        EXPECT_TRUE(play(reset, fx, afterL, afterR) == expected) << name.toStdString() << ": reset";
        if (test::AllocationHook::available()) {
            EXPECT_EQ(allocations + frees, 0) << name.toStdString() << ": reset touched the heap";
        }

        HVProcessor prepared(def, sr);
        prepared.setParameters(fx);
        play(prepared, fx, beforeL, beforeR);
        prepared.prepare(sr, AudioProcessor::minPreparedFrames);
        EXPECT_TRUE(play(prepared, fx, afterL, afterR) == expected) << name.toStdString() << ": prepare";
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, KernelReset, ::testing::ValuesIn(catalogue()),
    [](const auto& info) { return testName(info.param.code); });

// ---- The first block touches no heap ----
//
// Each case runs in a process of its own under ctest, so a table a kernel would build on its first
// use cannot have been built by another kernel before. The block is a clean voice, so that the
// pitch kernels find a note in it and look up their scales.

class KernelFirstBlock : public ::testing::TestWithParam<Kernel> { };

TEST_P(KernelFirstBlock, TouchesNoHeap)
{
    if (!test::AllocationHook::available())
        GTEST_SKIP() << "no allocation hook in sanitizer builds";
    constexpr double sr = 48000;
    const FXSpec& def = catalogueSpec(GetParam().code);
    for (const auto& [name, fx] : settings(def)) {
        HVProcessor p(def, sr);
        p.setParameters(fx);
        std::vector<float> l = test::vowel(HVProcessor::block, 0.5f), r = l;
        float* b[2] = {l.data(), r.data()};
        test::AllocationHook::start();
        p.process(b, 2, HVProcessor::block);
        const long allocations = test::AllocationHook::stop();
        EXPECT_EQ(allocations, 0) << name.toStdString();
        EXPECT_EQ(test::AllocationHook::frees(), 0) << name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, KernelFirstBlock, ::testing::ValuesIn(catalogue()),
    [](const auto& info) { return testName(info.param.code); });

} // namespace
} // namespace tx
