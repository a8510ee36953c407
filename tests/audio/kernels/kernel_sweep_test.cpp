// Every preset (and the defaults) of every built catalogue kernel, at three rates, in mono and
// stereo, in seeded random blocks of 1 to 4096 frames of full-scale noise: the output stays finite,
// processing touches no heap, and two fresh runs give identical output.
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
    QList<float> values;
};

// Names the case in test listings (each case is a test of its own, run in parallel by ctest).
void PrintTo(const SweepCase& c, std::ostream* os)
{
    *os << c.code.toStdString() << " "
        << (c.preset.isEmpty() ? "defaults" : ('"' + c.preset.toStdString() + '"'));
}

std::vector<SweepCase> sweepCases()
{
    std::vector<SweepCase> out;
    for (const FXSpec& s : KalmoraFX::all()) {
        if (!s.make)
            continue;
        out.push_back({s.code, {}, {}});
        for (const auto& [name, values] : s.presets)
            out.push_back({s.code, name, values});
    }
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
    const AudioFX fx
        = c.preset.isEmpty() ? makeHarmonvaleFX(*effectDef) : makeHarmonvaleFX(*effectDef, c.values);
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

class KernelSweep : public ::testing::TestWithParam<SweepCase> { };

TEST_P(KernelSweep, FiniteAllocationFreeAndRepeatable)
{
#if defined(__SSE__)
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
#endif
    for (double sr : {44100.0, 48000.0, 96000.0}) {
        for (int channels : {1, 2}) {
            const RunResult a = run(GetParam(), sr, channels, 30);
            const RunResult b = run(GetParam(), sr, channels, 30);
            EXPECT_TRUE(a.finite) << sr << " Hz, " << channels << " channels";
            if (test::AllocationHook::available()) {
                EXPECT_EQ(a.allocations, 0) << sr << " Hz, " << channels << " channels";
            }
            EXPECT_TRUE(a.left == b.left && a.right == b.right) << sr << " Hz, " << channels << " channels";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, KernelSweep, ::testing::ValuesIn(sweepCases()), [](const auto& info) {
    QString name = info.param.code + QLatin1Char('_')
        + (info.param.preset.isEmpty() ? QStringLiteral("defaults") : info.param.preset);
    for (QChar& ch : name)
        if (!ch.isLetterOrNumber())
            ch = QLatin1Char('_');
    return name.toStdString();
});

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
