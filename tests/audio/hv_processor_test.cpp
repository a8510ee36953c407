/*
 * Checks the adapter that runs a catalogue kernel as an audio processor, using a kernel that
 * records what reaches it. The tests follow a buffer as it is cut into blocks, widened from mono
 * and averaged back, and follow parameter values as they are cleaned before the kernel sees them.
 * The last test covers the kernel's registration with the effects object it was made from, which
 * ends with the processor.
 */
#include "audio/audio_fx_values.h"
#include "audio/audio_processors.h"
#include "audio/hv_processor.h"
#include "audio_buffers.h"
#include "test_catalog.h"

#include <gtest/gtest.h>
#include <limits>

namespace tx {
namespace {

using test::AudioBuffers;
using test::RecordingKernel;

// The entry whose kernel is a RecordingKernel, which the unchecked casts in these tests depend on.
// Its parameters sit at index 0 gain, 1 mix and 2 mode.
const FXSpec& recorder()
{
    return test::testSpec("TREC");
}

// No setParameters call comes first: the constructor alone must prepare the kernel and load its
// defaults, such as 50 for mix.
TEST(HVProcessor, CreationPreparesWithDefaultsAndTheBlockSize)
{
    HVProcessor p(recorder(), 44100);
    auto& k = static_cast<RecordingKernel&>(*p.kernel());
    EXPECT_EQ(k.paramCount(), 3);
    EXPECT_EQ(k.p(1), 50);
    EXPECT_EQ(k.preparedMax, HVProcessor::block);
    EXPECT_EQ(k.sampleRate(), 44100);
}

TEST(HVProcessor, LongBuffersArriveInBlocks)
{
    HVProcessor p(recorder(), 48000);
    auto& k = static_cast<RecordingKernel&>(*p.kernel());
    AudioBuffers x(2, 10000);
    x[0][5000] = 0.8f;
    x[1][9999] = -0.3f;
    p.process(x.buffers(), 2, 10000);
    ASSERT_EQ(k.blockCount, 3);
    EXPECT_EQ(k.blocks[0], 4096);
    EXPECT_EQ(k.blocks[1], 4096);
    EXPECT_EQ(k.blocks[2], 1808);
    EXPECT_EQ(k.meter(FXKernel::inputPeak), 0.8f);
    EXPECT_EQ(k.meter(FXKernel::outputPeak), 0.8f);
    EXPECT_EQ(k.meter(FXKernel::gainReduction), 3);
    // takeMeter returns the value and resets it to 0, while meter only reads.
    EXPECT_EQ(k.takeMeter(FXKernel::inputPeak), 0.8f);
    EXPECT_EQ(k.meter(FXKernel::inputPeak), 0);

    // Zero frames or zero channels must not reach the kernel, so the block count stays at 3.
    p.process(x.buffers(), 2, 0);
    p.process(x.buffers(), 0, 100);
    EXPECT_EQ(k.blockCount, 3);
}

// A mono input is fed to both sides. This kernel passes the left and halves the right, so the
// average is 0.75 of the input: 0.6 becomes 0.45.
TEST(HVProcessor, MonoIsTheAverageOfBothOutputs)
{
    HVProcessor p(recorder(), 48000);
    auto& k = static_cast<RecordingKernel&>(*p.kernel());
    AudioBuffers x(1, 300);
    x.sine(1000, 0.6, 48000);
    const auto original = x.data;
    p.process(x.buffers(), 1, 300);
    EXPECT_TRUE(k.sawEqualSides);
    for (std::size_t i = 0; i < 300; ++i)
        ASSERT_FLOAT_EQ(x[0][i], (original[0][i] + 0.5f * original[0][i]) * 0.5f);
}

// 99 is held to the upper bound of 24. The missing mix falls back to 50, which the kernel already
// has, so its change count stays 0.
TEST(HVProcessor, SetParametersClampsDefaultsAndSkipsUnchanged)
{
    HVProcessor p(recorder(), 48000);
    auto& k = static_cast<RecordingKernel&>(*p.kernel());
    AudioFX fx = makeHarmonvaleFX(recorder());
    fx.params["gain"] = 99;
    fx.params.remove("mix");
    fx.params["mode"] = 2;
    p.setParameters(fx);
    EXPECT_EQ(k.p(0), 24);
    EXPECT_EQ(k.p(1), 50);
    EXPECT_EQ(k.p(2), 2);
    EXPECT_EQ(k.changes, (std::array<int, 3> {1, 0, 1}));
    p.setParameters(fx);
    EXPECT_EQ(k.changes, (std::array<int, 3> {1, 0, 1}));
}

TEST(HVProcessor, ANonNumberReachesTheKernelAsTheDefaultAndInfinitiesAsTheBounds)
{
    HVProcessor p(recorder(), 48000);
    auto& k = static_cast<RecordingKernel&>(*p.kernel());
    AudioFX fx = makeHarmonvaleFX(recorder());
    fx.params["gain"] = std::numeric_limits<double>::quiet_NaN();
    fx.params["mix"] = -std::numeric_limits<double>::infinity();
    fx.params["mode"] = 1e30;
    p.setParameters(fx);
    EXPECT_EQ(k.p(0), 0);
    EXPECT_EQ(k.p(1), 0);
    EXPECT_EQ(k.p(2), 2);
    EXPECT_EQ(k.changes, (std::array<int, 3> {0, 1, 1})); // the gain stayed at its default
    // NaN never compares equal to itself, so the check for changes has to use the cleaned values;
    // otherwise the gain would count as changed on each call.
    p.setParameters(fx);
    EXPECT_EQ(k.changes, (std::array<int, 3> {0, 1, 1}));
}

TEST(HVProcessor, FactoryRegistersTheKernelWhileItLives)
{
    const std::shared_ptr<HVFX> effects = test::testEffects();
    const std::shared_ptr<HVFX> others = test::testEffects();
    AudioFX fx = makeHarmonvaleFX(recorder(), {{"gain", 3}});
    auto made = AudioProcessors::make(fx, 48000, 2, effects.get());
    auto* hv = dynamic_cast<HVProcessor*>(made.get());
    ASSERT_TRUE(hv);
    EXPECT_EQ(hv->kernel()->p(0), 3);
    EXPECT_EQ(effects->kernel(fx.id), hv->kernel());
    // Two effects objects made from the same test setup keep separate registries.
    EXPECT_EQ(others->kernel(fx.id), nullptr) << "registered with the effects it was made from only";
    // Destroying the processor removes its entry and leaves hv dangling, so from here on the test
    // asks only the effects object.
    made.reset();
    EXPECT_EQ(effects->kernel(fx.id), nullptr);
    EXPECT_EQ(effects->kernel(QUuid::createUuid()), nullptr);
}

} // namespace
} // namespace tx
