#include "platform/dsp/stft.h"

#include <gtest/gtest.h>

#include <memory>

namespace tx {
namespace {

struct RateCase {
    int base;
    double sampleRate;
    int size;
};

class STFTSizeForRate : public testing::TestWithParam<RateCase> { };

TEST_P(STFTSizeForRate, DoublesAboveSixtyKilohertz)
{
    const RateCase& c = GetParam();
    EXPECT_EQ(STFT::sizeForRate(c.base, c.sampleRate), c.size);
}

INSTANTIATE_TEST_SUITE_P(Rates, STFTSizeForRate,
    testing::Values(RateCase {1024, 22050, 1024}, RateCase {1024, 44100, 1024}, RateCase {1024, 48000, 1024},
        RateCase {1024, 60000, 1024}, RateCase {1024, 60001, 2048}, RateCase {1024, 88200, 2048},
        RateCase {1024, 96000, 2048}, RateCase {1024, 192000, 2048}, RateCase {2048, 48000, 2048},
        RateCase {2048, 96000, 4096}));

// Runs `frames` samples through, an impulse first when asked and silence after, and returns the
// index of the first loud output sample on the left, or -1.
int loudAt(STFT& stft, int frames, bool impulse)
{
    for (int i = 0; i < frames; ++i) {
        float l = impulse && i == 0 ? 1.0f : 0.0f, r = l;
        stft.process(l, r);
        if (l > 0.5f)
            return i;
    }
    return -1;
}

TEST(STFTFitToRate, MakesAnEngineWhereThereIsNone)
{
    std::unique_ptr<STFT> stft;
    EXPECT_TRUE(STFT::fitToRate(stft, 1024, 96000, 1));
    ASSERT_TRUE(stft);
    EXPECT_EQ(stft->size(), 2048);
    EXPECT_EQ(stft->channels(), 1);
}

TEST(STFTFitToRate, KeepsAnEngineOfTheSameShapeWithItsHistory)
{
    auto stft = std::make_unique<STFT>(1024, 2);
    bool framed = false;
    stft->onFrame = [&](int, float*, float*) { framed = true; };
    // An impulse in, not yet out when the engine is fitted again.
    EXPECT_EQ(loudAt(*stft, 1000, true), -1);
    const STFT* before = stft.get();
    EXPECT_FALSE(STFT::fitToRate(stft, 1024, 44100));
    EXPECT_EQ(stft.get(), before);
    EXPECT_TRUE(framed);
    framed = false;
    EXPECT_EQ(loudAt(*stft, 100, false), 24) << "the impulse heard before comes out on time";
    EXPECT_TRUE(framed) << "the callback stays set";
}

TEST(STFTFitToRate, ReplacesAnEngineOfAnotherSizeOrChannelCount)
{
    auto stft = std::make_unique<STFT>(1024, 2);
    EXPECT_TRUE(STFT::fitToRate(stft, 1024, 96000));
    EXPECT_EQ(stft->size(), 2048);
    EXPECT_EQ(stft->latency(), 2048);
    EXPECT_FALSE(stft->onFrame);
    EXPECT_TRUE(STFT::fitToRate(stft, 1024, 48000, 1));
    EXPECT_EQ(stft->size(), 1024);
    EXPECT_EQ(stft->channels(), 1);
    // A fresh engine: an impulse comes out after exactly one frame length.
    EXPECT_EQ(loudAt(*stft, 4096, true), 1024);
}

} // namespace
} // namespace tx
