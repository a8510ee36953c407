/*
 * Renders short compositions of a test tone through the audio mixer and judges the samples by
 * level and pitch rather than one by one. ToneComposition supplies the loaded tone and an empty
 * audio track; a test inserts a piece, describes its mix and passes an AudioMixRenderer to render,
 * whose output rms and frequency then measure. Those two count seconds from the start of the
 * rendered samples, not of the composition. The last test drives a single lane in real-time mode
 * instead, where the result depends on how far decoding has come.
 */
#include "media_fixtures.h"

#include "platform/media/asset.h"
#include "platform/media/audio_mix_renderer.h"
#include "platform/media/composition.h"
#include "platform/media/processing_tap.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace tx {

namespace fx = tx::test::media;

namespace {

constexpr int kRate = 48000;

struct Rendered {
    std::vector<float> l, r;
};

// Renders [from, from + seconds) of the mix offline, in 512-frame buffers.
Rendered render(AudioMixRenderer& mixer, double from, double seconds)
{
    const int total = int(std::lround(seconds * kRate));
    Rendered out {std::vector<float>(std::size_t(total)), std::vector<float>(std::size_t(total))};
    mixer.prepare(512);
    mixer.seek(from);
    // The last buffer may be short: 2.5 s is 120000 frames, 234 buffers of 512 and one of 192.
    // Each start time is worked out from the frame count, so rounding does not add up from buffer
    // to buffer.
    for (int done = 0; done < total;) {
        const int n = std::min(512, total - done);
        mixer.render(out.l.data() + done, out.r.data() + done, n, from + double(done) / kRate);
        done += n;
    }
    return out;
}

// Needs from < to, both inside the rendered samples; an empty window would divide by zero.
double rms(const std::vector<float>& v, double from, double to)
{
    const auto a = std::size_t(from * kRate), b = std::size_t(to * kRate);
    double s = 0;
    for (auto i = a; i < b; ++i)
        s += double(v[i]) * v[i];
    return std::sqrt(s / double(b - a));
}

// Frequency from the count of rising zero crossings.
double frequency(const std::vector<float>& v, double from, double to)
{
    const auto a = std::size_t(from * kRate), b = std::size_t(to * kRate);
    int crossings = 0;
    std::size_t first = 0, last = 0;
    for (auto i = a + 1; i < b; ++i)
        if (v[i - 1] < 0 && v[i] >= 0) {
            if (!crossings)
                first = i;
            last = i;
            ++crossings;
        }
    // N rising crossings span N - 1 periods, so 440 Hz over 0.7 s gives about 308 crossings and
    // 307 periods. Fewer than two crossings give 0.
    return crossings > 1 ? (crossings - 1) * double(kRate) / double(last - first) : 0;
}

struct ToneComposition {
    Composition comp;
    CompositionTrack* track;
    std::shared_ptr<Asset> asset; // tracks refer to their asset weakly
    AssetTrack src;
    // A constructor cannot use ASSERT_TRUE, which returns a value-less failure from the function,
    // so a failed load is only recorded here; at(0) then throws if there is no audio track.
    ToneComposition()
    {
        asset = Asset::make(fx::toneWav());
        EXPECT_TRUE(asset->load());
        src = asset->tracks(MediaType::audio).at(0);
        track = comp.addMutableTrack(MediaType::audio);
    }
};

} // namespace

TEST(AudioMix, VolumeRampHalvesTheLevelAtItsMiddle)
{
    ToneComposition t;
    ASSERT_TRUE(t.track->insertTimeRange({MediaTime::zero(), MediaTime(3, 1)}, t.src, MediaTime::zero()));
    AudioMix mix;
    AudioMixInputParameters p(t.track->trackID());
    // The range is start and duration: the volume falls from 1 s to 2 s.
    p.setVolumeRamp(1.0f, 0.0f, {MediaTime(1, 1), MediaTime(1, 1)});
    mix.inputParameters.push_back(p);
    AudioMixRenderer mixer(t.comp, mix, AudioLaneDecoder::Mode::offline);
    auto out = render(mixer, 0.0, 2.5);
    const double full = rms(out.l, 0.2, 0.8);
    // lavfi's sine is at 1/8 full scale, spread over two channels at -3 dB each.
    EXPECT_NEAR(full, 0.125 * std::sqrt(0.5) / std::sqrt(2.0), 0.003);
    // Over this window the volume goes from 0.55 to 0.45, whose root mean square is 0.5008, well
    // within the tolerance.
    EXPECT_NEAR(rms(out.l, 1.45, 1.55) / full, 0.5, 0.03);
    EXPECT_NEAR(rms(out.r, 1.45, 1.55) / full, 0.5, 0.03);
    EXPECT_LT(rms(out.l, 2.05, 2.5), 1e-6); // the end volume holds after the ramp
    EXPECT_NEAR(p.volumeAt(0.5), 1.0f, 1e-6);
    // A quarter of the way into the ramp: 1 - 0.25 = 0.75.
    EXPECT_NEAR(p.volumeAt(1.25), 0.75f, 1e-6);
}

TEST(AudioMix, DoubleSpeedPieceChangesPitchOnlyWithVarispeed)
{
    // The algorithm comes from the lane's parameters, or, where they name none, from the
    // default the player item or export session passes; the lane's own choice wins.
    struct Case {
        std::optional<TimePitchAlgorithm> lane;
        std::optional<TimePitchAlgorithm> fallback;
        // The tone is 440 Hz; varispeed at double speed raises it to 880, spectral keeps it.
        double expected;
    } cases[] = {
        {TimePitchAlgorithm::varispeed, std::nullopt, 880.0},
        {TimePitchAlgorithm::spectral, std::nullopt, 440.0},
        {std::nullopt, TimePitchAlgorithm::varispeed, 880.0},
        {std::nullopt, std::nullopt, 440.0},
        {TimePitchAlgorithm::spectral, TimePitchAlgorithm::varispeed, 440.0},
    };
    for (const auto& c : cases) {
        ToneComposition t;
        // Source [0, 2) played in 1 s: ×2.
        ASSERT_TRUE(t.track->insertTimeRange({MediaTime::zero(), MediaTime(2, 1)}, t.src, MediaTime::zero()));
        t.track->scaleTimeRange({MediaTime::zero(), MediaTime(2, 1)}, MediaTime(1, 1));
        AudioMix mix;
        AudioMixInputParameters p(t.track->trackID());
        p.audioTimePitchAlgorithm = c.lane;
        mix.inputParameters.push_back(p);
        AudioMixRenderer mixer(t.comp, mix, AudioLaneDecoder::Mode::offline, c.fallback);
        auto out = render(mixer, 0.0, 1.2);
        // Labels a failure with the lane's algorithm in the tens and the default's in the units, 9
        // meaning none: 99 is the case that names neither.
        const int id = int(c.lane.value_or(TimePitchAlgorithm(9))) * 10
            + int(c.fallback.value_or(TimePitchAlgorithm(9)));
        EXPECT_NEAR(frequency(out.l, 0.2, 0.9), c.expected, 5.0) << id;
        // Zero crossings say nothing of loudness, so the level is checked as well.
        EXPECT_GT(rms(out.l, 0.2, 0.9), 0.05) << id;
        EXPECT_LT(rms(out.l, 1.05, 1.2), 1e-3) << id; // past the piece: silence
    }
}

TEST(AudioMix, GapsAreSilentAndPiecesLandAtTheirTimes)
{
    ToneComposition t;
    // Source [0, 0.5) at 1.0: silence before it.
    ASSERT_TRUE(t.track->insertTimeRange({MediaTime::zero(), MediaTime(1, 2)}, t.src, MediaTime(1, 1)));
    AudioMixRenderer mixer(t.comp, std::nullopt, AudioLaneDecoder::Mode::offline);
    auto out = render(mixer, 0.0, 2.0);
    // The windows stop 10 ms (480 samples) short of the piece's edges at 1.0 and 1.5 s.
    EXPECT_LT(rms(out.l, 0.0, 0.99), 1e-6);
    EXPECT_GT(rms(out.l, 1.01, 1.49), 0.05);
    EXPECT_LT(rms(out.l, 1.51, 2.0), 1e-6);
}

namespace {
// Halves the source and notes how it was prepared.
class HalfTap : public ProcessingTap {
public:
    void prepare(int maxFrames, const AudioFormat& format) override
    {
        preparedFrames = maxFrames;
        preparedFormat = format;
    }
    void process(int frames, float* const* channels, TapSource& source) override
    {
        double t = -1;
        // The call stands before && so that the source is still pulled after an earlier failure,
        // while ok stays false once any pull has failed.
        ok = source.getSourceAudio(frames, channels, &t) && ok;
        // Keeps the first time that is not negative; -1 means none has been reported yet.
        firstTime = firstTime < 0 ? t : firstTime;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < frames; ++i)
                channels[c][i] *= 0.5f;
    }
    int preparedFrames = 0;
    AudioFormat preparedFormat;
    double firstTime = -1;
    bool ok = true;
};
} // namespace

TEST(AudioMix, ProcessingTapIsPreparedAndPullsItsSource)
{
    ToneComposition t;
    ASSERT_TRUE(t.track->insertTimeRange({MediaTime::zero(), MediaTime(3, 1)}, t.src, MediaTime::zero()));
    auto tap = std::make_shared<HalfTap>();
    AudioMix mix;
    AudioMixInputParameters p(t.track->trackID());
    p.audioTapProcessor = tap;
    mix.inputParameters.push_back(p);
    AudioMixRenderer mixer(t.comp, mix, AudioLaneDecoder::Mode::offline);
    // Starting at 0.5 s rather than 0 shows that the tap is given composition time.
    auto out = render(mixer, 0.5, 0.5);
    EXPECT_EQ(tap->preparedFrames, 512);
    EXPECT_EQ(tap->preparedFormat.sampleRate, 48000.0);
    EXPECT_EQ(tap->preparedFormat.channels, 2);
    EXPECT_FALSE(tap->preparedFormat.interleaved);
    EXPECT_NEAR(tap->firstTime, 0.5, 1e-9);
    EXPECT_TRUE(tap->ok);
    // 0.0625 is the tone's untouched level in each channel, 0.125 × √0.5 / √2, which the tap
    // halves to 0.03125.
    EXPECT_NEAR(rms(out.l, 0.1, 0.4), 0.5 * 0.0625, 0.002);
}

TEST(AudioMix, RealTimeLaneThatIsLateGivesSilenceAndSaysSo)
{
    ToneComposition t;
    ASSERT_TRUE(t.track->insertTimeRange({MediaTime::zero(), MediaTime(3, 1)}, t.src, MediaTime::zero()));
    AudioLaneRenderer lane(*t.track, nullptr, AudioLaneDecoder::Mode::realTime);
    lane.prepare(512);
    // Filled with ones, so the zeros expected below must have been written by the lane.
    std::vector<float> l(512, 1.0f), r(512, 1.0f);
    float* ch[2] = {l.data(), r.data()};
    // A jump nobody announced: nothing is decoded there yet.
    EXPECT_FALSE(lane.render(ch, 512, 1.0));
    EXPECT_EQ(*std::max_element(l.begin(), l.end()), 0.0f);
    EXPECT_EQ(lane.lateBuffers(), 1);
    // After a seek the decoder fills ahead; once primed, buffers arrive in time.
    lane.seek(1.0);
    // The deadline turns a decoder that never primes into a failure instead of an endless wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!lane.primed() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(lane.primed());
    // The four buffers follow on without a gap, 512 frames or about 10.7 ms apart; a jump between
    // them would be another unannounced one.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(lane.render(ch, 512, 1.0 + i * 512.0 / kRate));
    // Each render overwrites l, so this looks at the fourth buffer alone.
    EXPECT_GT(*std::max_element(l.begin(), l.end()), 0.05f);
    // Still the one late buffer from the jump: the seek does not reset the count, and the four
    // buffers add nothing to it.
    EXPECT_EQ(lane.lateBuffers(), 1);
}

} // namespace tx
