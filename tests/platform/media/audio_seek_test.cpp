// The samples read after a seek are a function of the position alone: whatever the reader decoded
// before (nothing, part of a frame, a few frames, most of the file), a seek to a time gives the
// same samples as a reader opened and sent straight there. An AAC source at 44.1 kHz, resampled
// to 48 kHz, with beeps for attacks.
#include "media_fixtures.h"

#include "platform/media/audio_stream_reader.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <vector>

namespace tx::test {

namespace {

constexpr int kSeekFrames = 48000;

// One second of both channels read after a seek to `at`, `before` frames having been read after a
// seek to `from` first (none: the seek is the reader's first).
std::vector<float> readAfterSeek(const QString& path, int before, double from, double at)
{
    auto reader = AudioStreamReader::open(path, 1, 48000, 2, nullptr);
    if (!reader)
        return {};
    std::vector<float> out(2 * std::size_t(kSeekFrames));
    float* channels[2] = {out.data(), out.data() + kSeekFrames};
    if (before > 0) {
        std::vector<float> earlier(2 * std::size_t(before));
        float* into[2] = {earlier.data(), earlier.data() + before};
        reader->seek(from);
        reader->read(into, before);
    }
    reader->seek(at);
    if (reader->read(channels, kSeekFrames) != kSeekFrames)
        return {};
    return out;
}

TEST(AudioSeek, TheSamplesAfterASeekDoNotDependOnWhatWasReadBefore)
{
    const QString source = media::fixtureDir() + QStringLiteral("/beeps-aac.m4a");
    ASSERT_TRUE(makeMedia(source,
        {"-f", "lavfi", "-i", "sine=frequency=660:beep_factor=6:sample_rate=44100:duration=4", "-ac", "2",
            "-c:a", "aac"}));
    const struct {
        double at;
        int before;
        double from;
    } cases[] = {
        {0, 1, 0},
        {0, 4096, 0},
        {0, 30000, 1.5},
        {0.2, 1, 0.2},
        {0.2, 1024, 0},
        {0.2, 70000, 2},
        {1.37, 5000, 0.5},
        {1.37, 500, 2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.at << " after " << c.before << " from " << c.from);
        const std::vector<float> straight = readAfterSeek(source, 0, 0, c.at);
        ASSERT_FALSE(straight.empty());
        const std::vector<float> after = readAfterSeek(source, c.before, c.from, c.at);
        ASSERT_EQ(after.size(), straight.size());
        std::size_t differ = 0;
        for (std::size_t i = 0; i < after.size(); ++i)
            differ += after[i] != straight[i];
        EXPECT_EQ(differ, 0u);
    }
}

} // namespace

} // namespace tx::test
