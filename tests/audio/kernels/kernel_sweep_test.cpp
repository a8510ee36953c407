// Every built catalogue kernel in seeded random blocks of 1 to 4096 frames of full-scale noise: the
// output stays finite, processing touches no heap, and two fresh runs give identical output. The
// defaults run long in stereo at the lane rate and a few seconds at the other rates and in mono;
// each preset, which changes only the values the same code reads, runs a few seconds in stereo at
// the lane rate.
#include "audio/audio_fx_values.h"
#include "audio/fx_kernel.h"
#include "audio/hv_processor.h"
#include "audio/kernels/kalmora_fx.h"
#include "audio/kernels/noise.h"
#include "support/allocation_hook.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>
#if defined(__SSE__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#endif

namespace tx {
namespace {

struct SweepCase {
    QString code;
    QString preset; // empty: the defaults
    ParamValues values;
};

// Names the case in test listings (each case is a test of its own, run in parallel by ctest).
void PrintTo(const SweepCase& c, std::ostream* os)
{
    *os << c.code.toStdString() << " "
        << (c.preset.isEmpty() ? "defaults" : ('"' + c.preset.toStdString() + '"'));
}

std::vector<SweepCase> defaultCases()
{
    std::vector<SweepCase> out;
    for (const FXSpec& s : KalmoraFX::all())
        if (s.make)
            out.push_back({s.code, {}, {}});
    return out;
}

std::vector<SweepCase> presetCases()
{
    std::vector<SweepCase> out;
    for (const FXSpec& s : KalmoraFX::all())
        if (s.make)
            for (const FXPreset& preset : s.presets)
                out.push_back({s.code, preset.name, preset.values});
    return out;
}

struct RunResult {
    std::vector<float> left, right;
    long allocations = 0;
    bool finite = true;
};

RunResult run(const SweepCase& c, double sr, int channels, double seconds)
{
    const FXSpec* effectDef = KalmoraFX::effectDef(fourCC(c.code));
    const AudioFX fx = makeHarmonvaleFX(*effectDef, c.values);
    HVProcessor processor(*effectDef, sr);
    processor.setParameters(fx);

    const int total = int(sr * seconds);
    RunResult r;
    r.left.resize(std::size_t(total));
    r.right.resize(std::size_t(total));
    Noise nl, nr;
    nr.s = 777;
    for (int i = 0; i < total; ++i) {
        r.left[std::size_t(i)] = nl.next();
        r.right[std::size_t(i)] = nr.next();
    }
    std::mt19937 blocks(1234);
    std::uniform_int_distribution<int> size(1, 4096);
    for (int at = 0; at < total;) {
        const int n = std::min(size(blocks), total - at);
        float* bufs[2] = {r.left.data() + at, r.right.data() + at};
        test::AllocationHook::start();
        processor.process(bufs, channels, n);
        r.allocations += test::AllocationHook::stop();
        at += n;
    }
    for (int i = 0; i < total; ++i)
        r.finite
            = r.finite && std::isfinite(r.left[std::size_t(i)]) && std::isfinite(r.right[std::size_t(i)]);
    return r;
}

// Two fresh runs of the case: finite, allocation-free and equal.
void expectSound(const SweepCase& c, double sr, int channels, double seconds)
{
#if defined(__SSE__)
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
#endif
    const RunResult a = run(c, sr, channels, seconds);
    const RunResult b = run(c, sr, channels, seconds);
    EXPECT_TRUE(a.finite) << sr << " Hz, " << channels << " channels";
    if (test::AllocationHook::available()) {
        EXPECT_EQ(a.allocations, 0) << sr << " Hz, " << channels << " channels";
    }
    EXPECT_TRUE(a.left == b.left && a.right == b.right) << sr << " Hz, " << channels << " channels";
}

std::string caseName(const ::testing::TestParamInfo<SweepCase>& info)
{
    QString name = info.param.code + QLatin1Char('_')
        + (info.param.preset.isEmpty() ? QStringLiteral("defaults") : info.param.preset);
    for (QChar& ch : name)
        if (!ch.isLetterOrNumber())
            ch = QLatin1Char('_');
    return name.toStdString();
}

// One long run, long enough for feedback paths to build up and the slowest modulators to turn, in
// stereo at the lane rate. The other rates and mono run the same code with other delay lengths,
// coefficients and channel loops; a few seconds reach every block size and the first turns of the
// modulators there, and the long run already covers what only builds up over time.
class KernelSweepDefaults : public ::testing::TestWithParam<SweepCase> { };

TEST_P(KernelSweepDefaults, FiniteAllocationFreeAndRepeatable)
{
    constexpr double longRun = 30;
    constexpr double shortRun = 3;
    for (double sr : {44100.0, 48000.0, 96000.0})
        for (int channels : {1, 2})
            expectSound(GetParam(), sr, channels, sr == 48000.0 && channels == 2 ? longRun : shortRun);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, KernelSweepDefaults, ::testing::ValuesIn(defaultCases()), caseName);

class KernelSweepPresets : public ::testing::TestWithParam<SweepCase> { };

TEST_P(KernelSweepPresets, FiniteAllocationFreeAndRepeatable)
{
    expectSound(GetParam(), 48000, 2, 4);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, KernelSweepPresets, ::testing::ValuesIn(presetCases()), caseName);

TEST(AllocationHook, CountsAnAllocation)
{
    if (!test::AllocationHook::available())
        GTEST_SKIP() << "no allocation hook in sanitizer builds";
    test::AllocationHook::start();
    int* volatile p = new int(3);
    const long n = test::AllocationHook::stop();
    delete p;
    EXPECT_EQ(n, 1);
}

} // namespace
} // namespace tx
