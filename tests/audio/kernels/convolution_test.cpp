// The convolution reverb: synthetic impulses, the partitioned engine against direct convolution,
// the kernel's signal path, its debounced builds on a test clock, impulse files and lifetimes.
#include "audio/kernels/conv_engine.h"
#include "audio/kernels/convolution_kernel.h"
#include "audio/kernels/ir_gen.h"
#include "audio/kernels/noise.h"
#include "audio/test_rate.h"
#include "audio/wav_header.h"
#include "kernel_harness.h"
#include "model/brastock_error.h"
#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"
#include "support/allocation_hook.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cmath>
#include <thread>
#include <tuple>

namespace tx {
namespace {

using test::sr;

std::vector<float> noise(int n, std::uint32_t seed)
{
    Noise gen;
    gen.s = seed;
    std::vector<float> out(static_cast<std::size_t>(n));
    for (float& x : out)
        x = gen.next();
    return out;
}

// A 16-bit PCM WAV file of the given channels (equal lengths), samples in [−1, 1].
void writeWav(const QString& path, const std::vector<std::vector<float>>& channels, int rate = 48000)
{
    const auto count = quint16(channels.size());
    const auto frames = quint32(channels[0].size());
    QByteArray h = test::wavHeader(count, rate, 16, false, frames * count * 2);
    for (quint32 i = 0; i < frames; ++i)
        for (const auto& c : channels)
            test::appendLE(h, quint16(qint16(std::lround(std::clamp(c[i], -1.0f, 1.0f) * 32767))), 2);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(h);
}

// ---------------------------------------------------------------------------------------------
// IRGen

TEST(IRGen, SameArgumentsSameImpulseAndTheChannelsDiffer)
{
    const auto a = IRGen::make(4, 0.25f, sr);
    const auto b = IRGen::make(4, 0.25f, sr);
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.second, b.second);
    EXPECT_NE(a.first, a.second);
    EXPECT_NE(IRGen::make(3, 0.25f, sr).first, a.first);
}

TEST(IRGen, LengthFollowsTheDecayAndIsCappedAtFourSeconds)
{
    struct Case {
        int room;
        float decay;
        double seconds;
    };
    for (const Case c : {Case {4, 0.25f, 1.3825}, // Cathedral at 25 %: 1.15 × 1.05 + 0.035 + 0.14
             Case {4, 1.5f, 4.0}, // capped
             Case {0, 1.0f, 1.15 * 0.45 + 0.008 + 0.03}, Case {2, 1.0f, 1.15 * 1.8 + 0.0005},
             Case {1, 0.01f, 1.15 * 0.025 + 0.003 + 0.012}}) { // Decay floored at 10 %
        const auto [l, r] = IRGen::make(c.room, c.decay, sr);
        EXPECT_NEAR(double(l.size()), c.seconds * sr, 1.0) << c.room << " at " << c.decay;
        EXPECT_EQ(l.size(), r.size());
    }
    EXPECT_EQ(IRGen::make(1, 0.1f, 300).first.size(), 64u); // at least 64 samples
}

TEST(IRGen, EverySpaceIsNormalisedSilentBeforeItsOnsetAndFinite)
{
    const double onsets[] = {0.008, 0.003, 0.0005, 0.02, 0.035, 0.01, 0.002};
    for (int room = 0; room < 7; ++room) {
        const auto [l, r] = IRGen::make(room, 1, sr);
        double e = 0;
        bool finite = true;
        for (const auto* c : {&l, &r})
            for (float x : *c) {
                e += double(x) * x;
                finite = finite && std::isfinite(x);
            }
        EXPECT_TRUE(finite) << room;
        EXPECT_NEAR(e / 2, 1.0, 1e-3) << room;
        // Before the onset there is neither tail nor reflection (reflections start 1 ms in).
        const int silent = int(std::min(onsets[room], 0.001) * sr);
        for (int i = 0; i < silent; ++i)
            ASSERT_EQ(l[std::size_t(i)], 0.0f) << room << " at " << i;
    }
}

TEST(IRGen, NormaliseLeavesSilenceAlone)
{
    std::vector<float> l(100, 0.0f), r(50, 0.0f);
    IRGen::normalize(l, r);
    EXPECT_EQ(l, std::vector<float>(100, 0.0f));
    std::vector<float> a {3, 0}, b {0, 0, 4};
    IRGen::normalize(a, b); // energy 25 over two channels: × 1/√12.5
    EXPECT_NEAR(a[0], 3 / std::sqrt(12.5), 1e-6);
    EXPECT_NEAR(b[2], 4 / std::sqrt(12.5), 1e-6);
}

TEST(IRGen, EnvelopeTakesSegmentPeaksOfBothChannels)
{
    EXPECT_TRUE(IRGen::envelope({}, {}, 120).empty());
    // Two points of two samples each; the right channel's peak counts where it is longer.
    const std::vector<float> env = IRGen::envelope({0, -1, 0}, {0, 0, 0, 0.25f}, 2);
    ASSERT_EQ(env.size(), 2u);
    EXPECT_FLOAT_EQ(env[0], 1);
    EXPECT_FLOAT_EQ(env[1], 0.5f);
    // Shorter than the point count: one sample a point, the rest zero.
    const std::vector<float> small = IRGen::envelope({0.5f, 0.125f}, {}, 4);
    EXPECT_EQ(small, (std::vector<float> {1, 0.5f, 0, 0}));
    EXPECT_EQ(IRGen::envelope({0, 0}, {0}, 3), (std::vector<float> {0, 0, 0}));
}

// ---------------------------------------------------------------------------------------------
// ConvEngine

TEST(ConvEngine, AgreesWithDirectConvolutionOneBlockLate)
{
    struct Case {
        int block, lengthL, lengthR;
    };
    for (const Case c : {Case {512, 1500, 700}, Case {512, 512, 1}, Case {64, 200, 333}}) {
        const std::vector<float> hl = noise(c.lengthL, 11), hr = noise(c.lengthR, 12);
        auto engine = ConvEngine::make(hl, hr, c.block);
        ASSERT_TRUE(engine);
        EXPECT_EQ(engine->partitions(), (std::max(c.lengthL, c.lengthR) + c.block - 1) / c.block);
        const int n = 6000;
        const std::vector<float> x = noise(n, 13);
        std::vector<float> yl(static_cast<std::size_t>(n)), yr(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            engine->process(x[std::size_t(i)], yl[std::size_t(i)], yr[std::size_t(i)]);
        for (int ch = 0; ch < 2; ++ch) {
            const std::vector<float>& h = ch ? hr : hl;
            const std::vector<float>& y = ch ? yr : yl;
            double err = 0, ref = 0;
            for (int i = 0; i < n; ++i) {
                double want = 0;
                for (int k = 0; k < int(h.size()) && k <= i - c.block; ++k)
                    want += double(h[std::size_t(k)]) * x[std::size_t(i - c.block - k)];
                err += (y[std::size_t(i)] - want) * (y[std::size_t(i)] - want);
                ref += want * want;
            }
            EXPECT_LT(std::sqrt(err / ref), 1e-4) << c.block << " channel " << ch;
            for (int i = 0; i < c.block; ++i)
                ASSERT_EQ(y[std::size_t(i)], 0.0f);
        }
    }
}

TEST(ConvEngine, RefusesEmptyImpulsesAndOddBlocks)
{
    EXPECT_FALSE(ConvEngine::make({}, {}));
    EXPECT_FALSE(ConvEngine::make({1}, {1}, 500));
    EXPECT_TRUE(ConvEngine::make({}, {1}));
}

TEST(ConvEngine, EnginesAreMadeAndFreedOnSeveralThreadsAtOnce)
{
    // FFTW's planner is shared by every plan: making and destroying plans must be serialised
    // (the thread sanitizer build checks this).
    const std::vector<float> ir = noise(3000, 21);
    std::atomic<int> made {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                auto engine = ConvEngine::make(ir, ir);
                if (!engine)
                    continue;
                float l = 0, r = 0;
                for (int j = 0; j < 600; ++j)
                    engine->process(1, l, r);
                made += std::isfinite(l) && l != 0 ? 1 : 0;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(made.load(), 100);
}

// ---------------------------------------------------------------------------------------------
// ConvolutionKernel

const FXSpec& convDef()
{
    static const FXSpec def = ConvolutionKernel::effectDef();
    return def;
}

// A kernel on a test clock and scheduler, at its defaults, prepared at 48 kHz.
struct Rig {
    ManualClock clock {100.0};
    ManualScheduler main {clock}; // only its posted tasks are used

    std::unique_ptr<ConvolutionKernel> kernel;
    int envelopes = 0;

    explicit Rig(const QMap<QString, float>& values = {})
    {
        kernel = std::make_unique<ConvolutionKernel>(int(convDef().params.size()), clock, main);
        kernel->setOnEnvelope([this] { ++envelopes; });
        for (int i = 0; i < int(convDef().params.size()); ++i)
            kernel->setParam(i, convDef().params[i].def);
        kernel->prepare(sr, 4096);
        set(values);
    }
    void set(const QMap<QString, float>& values)
    {
        for (int i = 0; i < int(convDef().params.size()); ++i)
            if (const QString key = QString::fromStdString(convDef().params[std::size_t(i)].key);
                values.contains(key)) {
                kernel->setParam(i, values[key]);
                kernel->setParameters(i);
            }
    }
    // Builds published so far.
    int builds()
    {
        kernel->waitForBuilder();
        main.runPending();
        return envelopes;
    }
    void play(int frames = 512)
    {
        std::vector<float> l(static_cast<std::size_t>(frames)), r(static_cast<std::size_t>(frames));
        kernel->process(l.data(), r.data(), frames);
    }
};

// The impulse of `room` through the kernel's cut filters, left and right.
std::pair<std::vector<float>, std::vector<float>> filteredImpulse(int room, float decay, float lo, float hi)
{
    auto [l, r] = IRGen::make(room, decay, sr);
    BQ hp, lp;
    hp.set(BQ::Kind::highpass, lo, 0.7, 0, sr);
    lp.set(BQ::Kind::lowpass, hi, 0.7, 0, sr);
    for (auto* c : {&l, &r}) {
        BQ h = hp, p = lp;
        for (float& x : *c)
            x = p.run(h.run(x));
    }
    return {l, r};
}

double relativeError(const std::vector<float>& got, std::size_t from, const std::vector<float>& want)
{
    double err = 0, ref = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const double d = double(got[from + i]) - want[i];
        err += d * d;
        ref += double(want[i]) * want[i];
    }
    return std::sqrt(err / ref);
}

TEST(ConvolutionKernel, AnImpulseComesOutAsTheImpulseResponseOneBlockLater)
{
    Rig rig({{"pre", 0}, {"lo", 20}, {"hi", 20000}, {"mix", 100}});
    const auto [wantL, wantR] = filteredImpulse(0, 1, 20, 20000);
    const int n = 512 + int(wantL.size()) + 100;
    std::vector<float> l(static_cast<std::size_t>(n)), r(static_cast<std::size_t>(n));
    l[0] = r[0] = 1;
    test::processStereo(*rig.kernel, l, r, 300);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(l[std::size_t(i)], 0.0f) << i;
    // The engine's rounding noise (about 1e-7) passes the 20 Hz high-pass, whose float state
    // raises it; a shift by one sample would give an error near 1.
    EXPECT_LT(relativeError(l, 512, wantL), 1e-3);
    EXPECT_LT(relativeError(r, 512, wantR), 1e-3);
}

TEST(ConvolutionKernel, WidthMixAndPreDelay)
{
    const int n = 48000;
    const std::vector<float> inL = noise(n, 3), inR = noise(n, 4);
    auto run = [&](const QMap<QString, float>& values) {
        Rig rig(values);
        std::vector<float> l = inL, r = inR;
        test::processStereo(*rig.kernel, l, r, 1000);
        return std::pair(l, r);
    };
    const auto mono = run({{"width", 0}, {"mix", 100}});
    EXPECT_EQ(mono.first, mono.second);
    const auto dry = run({{"mix", 0}});
    EXPECT_EQ(dry.first, inL);
    EXPECT_EQ(dry.second, inR);

    // 100 ms of pre-delay: the response to an impulse is the one without, 4800 samples later.
    auto response = [&](float preMs) {
        Rig rig({{"pre", preMs}, {"mix", 100}, {"room", 2}});
        std::vector<float> l(static_cast<std::size_t>(n)), r(static_cast<std::size_t>(n));
        l[0] = r[0] = 1;
        test::processStereo(*rig.kernel, l, r);
        return l;
    };
    const std::vector<float> direct = response(0), late = response(100);
    int best = 0;
    double bestError = 1e30;
    for (int lag = 4790; lag <= 4810; ++lag) {
        double e = 0;
        for (int i = 0; i + lag < n; ++i)
            e += std::pow(double(late[std::size_t(i + lag)]) - direct[std::size_t(i)], 2);
        if (e < bestError)
            std::tie(best, bestError) = std::pair(lag, e);
    }
    EXPECT_NEAR(best, 4800, 1);
    EXPECT_LT(bestError, 1e-6);
}

TEST(ConvolutionKernel, ParametersBeforeTheFirstBlockBuildAtOnce)
{
    // As the driver (and every export) does it: prepare at the defaults, then the project's
    // values, then the first block. The Cathedral must play from the first block on.
    auto k = test::makeKernel(convDef(), sr, {{"room", 4}, {"decay", 50}, {"pre", 0}, {"mix", 100}});
    const auto [wantL, wantR] = filteredImpulse(4, 0.5f, 80, 12000);
    const int n = 512 + int(wantL.size());
    std::vector<float> l(static_cast<std::size_t>(n)), r(static_cast<std::size_t>(n));
    l[0] = r[0] = 1;
    test::processStereo(*k, l, r, 4096);
    EXPECT_LT(relativeError(l, 512, wantL), 1e-3);
    EXPECT_LT(relativeError(r, 512, wantR), 1e-3);
}

TEST(ConvolutionKernel, DecayChangesAreDebounced)
{
    Rig rig;
    rig.play();
    ASSERT_EQ(rig.builds(), 1); // prepare's
    rig.kernel->setOnEnvelope([&rig] { ++rig.envelopes; });

    // Ten changes within 0.12 s: one build, 0.12 s after the last.
    for (int i = 0; i < 10; ++i) {
        rig.set({{"decay", float(40 + i * 5)}});
        rig.clock.advance(0.01);
    }
    EXPECT_EQ(rig.builds(), 1);
    rig.clock.advance(0.12 - 0.01 - 0.001);
    EXPECT_EQ(rig.builds(), 1);
    rig.clock.advance(0.002);
    EXPECT_EQ(rig.builds(), 2);
    EXPECT_NEAR(rig.kernel->irSeconds(), (1.15 * 0.45 * 0.85 + 0.038), 1.0 / sr);

    // A change every 0.2 s: one build each.
    for (int i = 0; i < 5; ++i) {
        rig.set({{"decay", float(100 + i * 10)}});
        rig.clock.advance(0.2);
        EXPECT_EQ(rig.builds(), 3 + i);
    }
    // Other parameters build nothing.
    rig.set({{"mix", 50}, {"lo", 300}, {"pre", 40}});
    rig.clock.advance(1);
    EXPECT_EQ(rig.builds(), 7);
}

TEST(ConvolutionKernel, TheOldEngineKeepsPlayingUntilTheNewOneIsBuilt)
{
    Rig rig({{"mix", 100}, {"pre", 0}});
    rig.play(1024);
    rig.set({{"room", 4}});
    rig.kernel->waitForBuilder();
    // Still the Studio Room: a tail 2 s after an impulse would be the Cathedral's.
    const int n = 96000;
    std::vector<float> l(static_cast<std::size_t>(n)), r(static_cast<std::size_t>(n));
    l[0] = r[0] = 1;
    test::processStereo(*rig.kernel, l, r);
    auto tailPeak = [&] {
        float peak = 0;
        for (int i = n / 2; i < n; ++i)
            peak = std::max(peak, std::abs(l[std::size_t(i)]));
        return peak;
    };
    EXPECT_LT(tailPeak(), 1e-6f);
    rig.clock.advance(0.2);
    rig.kernel->waitForBuilder();
    std::fill(l.begin(), l.end(), 0.0f);
    std::fill(r.begin(), r.end(), 0.0f);
    l[0] = r[0] = 1;
    test::processStereo(*rig.kernel, l, r);
    EXPECT_GT(tailPeak(), 1e-3f);
}

TEST(ConvolutionKernel, SwapsNeitherAllocateNorFreeOnTheRenderThread)
{
    // Without the allocation hook (sanitizer builds) the hand-over still runs, for the thread
    // sanitizer to check.
    const bool counted = test::AllocationHook::available();
    Rig rig({{"room", 3}});
    std::atomic<bool> stop {false};
    std::atomic<long> heapCalls {0};
    std::atomic<long> blocks {0};
    std::thread render([&] {
        std::vector<float> l = noise(512, 5), r = noise(512, 6);
        while (!stop.load()) {
            if (counted)
                test::AllocationHook::start();
            rig.kernel->process(l.data(), r.data(), 512);
            if (counted)
                heapCalls += test::AllocationHook::stop() + test::AllocationHook::frees();
            ++blocks;
        }
    });
    for (int i = 0; i < 12; ++i) {
        rig.set({{"decay", float(30 + i * 10)}});
        rig.clock.advance(0.2);
        rig.kernel->waitForBuilder();
        const long seen = blocks.load();
        while (blocks.load() < seen + 2)
            std::this_thread::yield();
    }
    stop = true;
    render.join();
    EXPECT_EQ(heapCalls.load(), 0);
    EXPECT_EQ(rig.builds(), 14); // prepare, Space before the first block, and the twelve changes
}

class ImpulseFiles : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(ImpulseFiles, TooShortOrNotAudioIsRefusedAndNothingChanges)
{
    writeWav(path("short.wav"), {noise(16, 1)});
    QFile text(path("notes.wav"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a sound\n");
    text.close();
    Rig rig;
    writeWav(path("good.wav"), {noise(2000, 2)});
    rig.kernel->loadCustomIR(path("good.wav"));
    struct Case {
        const char* file;
        QString message;
    };
    for (const Case& c :
        {Case {"short.wav", QStringLiteral("That file is too short to be an impulse response.")},
            Case {
                "notes.wav", QStringLiteral("Couldn't open notes.wav. The format may not be supported.")}}) {
        try {
            rig.kernel->loadCustomIR(path(c.file));
            ADD_FAILURE() << c.file << " was accepted";
        } catch (const BrastockError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(rig.kernel->customPath(), path("good.wav"));
    }
}

TEST_F(ImpulseFiles, LoadingInTheBackgroundReportsOnTheMainThread)
{
    writeWav(path("room.wav"), {noise(4800, 3), noise(4800, 4)});
    writeWav(path("short.wav"), {noise(10, 5)});
    Rig rig;
    std::vector<std::optional<QString>> results;
    auto record = [&results](std::optional<QString> error) { results.push_back(std::move(error)); };
    rig.kernel->loadCustomIRInBackground(path("short.wav"), record);
    rig.kernel->loadCustomIRInBackground(path("room.wav"), record);
    rig.kernel->waitForBuilder();
    EXPECT_TRUE(results.empty()); // nothing until the main thread runs its tasks
    rig.main.runPending();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0], QStringLiteral("That file is too short to be an impulse response."));
    EXPECT_EQ(results[1], std::nullopt);
    EXPECT_EQ(rig.kernel->customPath(), path("room.wav"));

    // Gone before the main thread gets to the report: nothing is called.
    rig.kernel->loadCustomIRInBackground(path("room.wav"), record);
    rig.kernel.reset();
    rig.main.runPending();
    EXPECT_EQ(results.size(), 2u);
}

TEST_F(ImpulseFiles, LongFilesAreCutToSixSecondsAndMonoPlaysOnBothSides)
{
    std::vector<float> ten = noise(480000, 7);
    for (std::size_t i = 0; i < ten.size(); ++i)
        ten[i] *= 0.5f * float(std::exp(-double(i) / 96000));
    writeWav(path("long.wav"), {ten});
    Rig rig({{"mix", 100}, {"pre", 0}});
    rig.play();
    rig.kernel->loadCustomIR(path("long.wav"));
    EXPECT_EQ(rig.kernel->customPath(), path("long.wav"));
    rig.set({{"room", 7}});
    rig.clock.advance(0.2);
    ASSERT_EQ(rig.builds(), 2);
    EXPECT_DOUBLE_EQ(rig.kernel->irSeconds(), 6.0);
    ASSERT_EQ(rig.kernel->envelope().size(), 120u);

    std::vector<float> l = noise(48000, 8), r = noise(48000, 9);
    test::processStereo(*rig.kernel, l, r);
    EXPECT_EQ(l, r);
    double level = 0;
    for (float x : l)
        level = std::max(level, double(std::abs(x)));
    EXPECT_GT(level, 0.01);
}

TEST_F(ImpulseFiles, DecayShortensAFileAndFadesItsEnd)
{
    writeWav(path("tiny.wav"), {std::vector<float>(40, 0.5f)});
    writeWav(path("flat.wav"), {std::vector<float>(4800, 0.5f), std::vector<float>(4800, -0.5f)});
    struct Case {
        const char* file;
        float decay;
        int kept;
        std::vector<std::pair<int, double>> envelope; // point, the kept impulse's level there
    };
    const Case cases[] = {
        // Under 64 samples: kept whole, the last half (20 samples) faded; one sample a point.
        {"tiny.wav", 50, 40, {{19, 1}, {30, 9.0 / 20}, {39, 0}}},
        // Half of 4800 kept, faded over the last 1200; 20 samples a point, each point the level
        // at its first sample.
        {"flat.wav", 50, 2400, {{59, 1}, {89, 619.0 / 1200}, {119, 19.0 / 1200}}},
        // Longer Decay values never lengthen a file.
        {"flat.wav", 150, 4800, {{0, 1}, {119, 1}}},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.kernel->loadCustomIR(path(c.file));
        rig.set({{"room", 7}, {"decay", c.decay}});
        ASSERT_EQ(rig.builds(), 3) << c.file; // prepare, then the two changes before playing
        EXPECT_DOUBLE_EQ(rig.kernel->irSeconds(), c.kept / sr) << c.file << " at " << c.decay;
        const std::vector<float>& env = rig.kernel->envelope();
        ASSERT_EQ(env.size(), 120u);
        for (const auto& [point, level] : c.envelope)
            EXPECT_NEAR(env[std::size_t(point)], std::sqrt(level), 1e-3) << c.file << " point " << point;
    }
}

TEST(ConvolutionKernelLifetime, BuildsAndEnvelopePostsNeverOutliveTheKernel)
{
    Rig rig;
    rig.play();
    rig.set({{"decay", 60}}); // a debounced build waiting on the clock
    rig.kernel.reset(); // joins the queue; the waiting build is dropped
    rig.clock.advance(1);
    rig.main.runPending(); // prepare's envelope post finds the kernel gone
    EXPECT_EQ(rig.envelopes, 0);

    // Destroyed while a build is under way on the queue.
    Rig busy;
    busy.play();
    busy.set({{"room", 4}, {"decay", 150}});
    busy.clock.advance(0.2);
    busy.kernel->rebuild();
    busy.kernel.reset();
    busy.main.runPending();
    EXPECT_EQ(busy.envelopes, 0);
}

TEST(ConvolutionKernelLifetime, KernelsOnOneClockShareTheQueueAndOutliveEachOther)
{
    ManualClock clock {100.0};
    ManualScheduler main {clock};
    int envelopes[2] = {0, 0};
    const auto make = [&](int& count) {
        auto k = std::make_unique<ConvolutionKernel>(int(convDef().params.size()), clock, main);
        k->setOnEnvelope([&count] { ++count; });
        for (int i = 0; i < int(convDef().params.size()); ++i)
            k->setParam(i, float(convDef().params[std::size_t(i)].def));
        k->prepare(sr, 4096);
        std::vector<float> l(512), r(512);
        k->process(l.data(), r.data(), 512);
        return k;
    };
    std::unique_ptr<ConvolutionKernel> gone = make(envelopes[0]);
    std::unique_ptr<ConvolutionKernel> kept = make(envelopes[1]);
    main.runPending();
    ASSERT_EQ(envelopes[0], 1); // prepare's
    ASSERT_EQ(envelopes[1], 1);
    const double full = kept->irSeconds();
    for (ConvolutionKernel* k : {gone.get(), kept.get()}) {
        k->setParam(ConvolutionKernel::decay, 60);
        k->setParameters(ConvolutionKernel::decay); // a debounced build waiting on the queue
    }
    gone.reset(); // its waiting build stays on the shared queue and must find it gone
    clock.advance(1);
    kept->waitForBuilder();
    main.runPending();
    EXPECT_EQ(envelopes[0], 1);
    EXPECT_EQ(envelopes[1], 2);
    EXPECT_LT(kept->irSeconds(), full);
}

} // namespace
} // namespace tx
