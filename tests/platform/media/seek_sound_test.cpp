// A seek gives the file's own sound: after a seek anywhere (on a codec frame's edge or inside one,
// near the start, near the end, after reading elsewhere) the reader gives the samples a read from
// the start gives at that time, from the very first one, for an AAC file at 48 kHz and one at
// 44.1 kHz resampled to 48 kHz (and an MP3 file, and AAC in Matroska, whose timestamps are coarser
// than a sample), and a player's lane sought in real time. A sweep in each channel, so that a
// sample out of place shows. Equal within 1e-5 of full scale (-100 dBFS); a float AAC decoder gives the same
// bits.
//
// The encoder's noise substitution is off: an AAC decoder fills a noise-coded band from a generator
// that runs from the stream's start, so after a seek such a band is other noise of the same level,
// which no seek can reproduce.
#include "media_fixtures.h"

#include "platform/media/asset.h"
#include "platform/media/audio_lane_renderer.h"
#include "platform/media/audio_stream_reader.h"
#include "platform/media/composition.h"
#include "support/test_support.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace tx::test {

namespace {

constexpr int kSeekRate = 48000;
constexpr double kSeekFileSeconds = 4;
constexpr int kSeekReadFrames = 12000; // 0.25 s after each seek

struct SeekSoundFile {
    const char* name;
    int rate;
    const char* codec;
    const char* suffix;
};

constexpr double kSeekTolerance = 1e-5; // full scale

void PrintTo(const SeekSoundFile& f, std::ostream* os)
{
    *os << f.name;
}

// A rising sweep in each channel, at `rate`, in `codec`.
QString seekSoundSource(const SeekSoundFile& f)
{
    const QString path = media::fixtureDir()
        + QStringLiteral("/seek-sound-%1.%2").arg(QLatin1String(f.name), QLatin1String(f.suffix));
    const QString sweep
        = QStringLiteral("aevalsrc=0.4*sin(2*PI*(200*t+500*t*t))|0.3*sin(2*PI*(300*t+400*t*t)):s=%1:d=%2")
              .arg(f.rate)
              .arg(kSeekFileSeconds);
    QStringList args {"-f", "lavfi", "-i", sweep, "-c:a", QLatin1String(f.codec)};
    if (QLatin1String(f.codec) == QLatin1String("aac"))
        args << "-aac_pns"
             << "0";
    return makeMedia(path, args) ? path : QString();
}

struct Planar {
    std::vector<float> left, right;
    std::size_t size() const { return left.size(); }
};

// Up to `frames` frames from where the reader stands (all that is left with -1).
Planar readOn(AudioStreamReader& reader, int frames)
{
    Planar out;
    std::vector<float> l(4096), r(4096);
    float* ch[2] = {l.data(), r.data()};
    while (frames < 0 || int(out.size()) < frames) {
        const int want = frames < 0 ? 4096 : std::min(4096, frames - int(out.size()));
        const int n = reader.read(ch, want);
        if (n <= 0)
            break;
        out.left.insert(out.left.end(), l.begin(), l.begin() + n);
        out.right.insert(out.right.end(), r.begin(), r.begin() + n);
    }
    return out;
}

// The largest difference of `after` from `straight` at `from` on, both channels.
double largestDifference(const Planar& straight, std::size_t from, const Planar& after)
{
    double worst = 0;
    for (std::size_t i = 0; i < after.size() && from + i < straight.size(); ++i) {
        worst = std::max<double>(worst, std::abs(after.left[i] - straight.left[from + i]));
        worst = std::max<double>(worst, std::abs(after.right[i] - straight.right[from + i]));
    }
    return worst;
}

class SeekSound : public ::testing::TestWithParam<SeekSoundFile> { };

TEST_P(SeekSound, TheSamplesAfterASeekAreAStraightReadsFromTheFirst)
{
    const SeekSoundFile& file = GetParam();
    const QString path = seekSoundSource(file);
    ASSERT_FALSE(path.isEmpty());
    auto straightReader = AudioStreamReader::open(path, 1, kSeekRate, 2, nullptr);
    ASSERT_TRUE(straightReader);
    const Planar straight = readOn(*straightReader, -1);
    ASSERT_GT(straight.size(), std::size_t((kSeekFileSeconds - 0.1) * kSeekRate));
    const double fileEnd = double(straight.size()) / kSeekRate;

    // AAC frames are 1,024 samples at the file's rate: 0.448 s is the 21st frame's edge at 48 kHz;
    // 2 s + 37 samples lies inside a frame at either rate.
    const struct {
        double at;
        double readFirstAt; // < 0: the seek is the reader's first act
        int readFirstFrames;
    } cases[] = {
        {0.004, -1, 0}, {0.448, -1, 0}, {1024.0 / 44100 * 30, -1, 0}, {2.0 + 37.0 / kSeekRate, -1, 0},
        {2.0, -1, 0}, {fileEnd - 0.03, -1, 0}, {1.3, 3.1, 5000}, // after reading later in the file
        {2.0, 0, 70000}, // after reading from the start past the target
        {0.7, 0.7, 1}, // the same place again after one sample
        {0.0, 2.5, 20000}, // back to the start
    };
    double worstOfAll = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "seek to " << c.at << " s after reading " << c.readFirstFrames
                                        << " frames at " << c.readFirstAt << " s");
        auto reader = AudioStreamReader::open(path, 1, kSeekRate, 2, nullptr);
        ASSERT_TRUE(reader);
        if (c.readFirstAt >= 0) {
            reader->seek(c.readFirstAt);
            ASSERT_EQ(readOn(*reader, c.readFirstFrames).size(), std::size_t(c.readFirstFrames));
        }
        reader->seek(c.at);
        const auto from = std::size_t(std::llround(c.at * kSeekRate));
        const Planar after = readOn(*reader, kSeekReadFrames);
        // As many samples as the straight read has from there: none lost, none repeated.
        EXPECT_EQ(after.size(), std::min<std::size_t>(kSeekReadFrames, straight.size() - from));
        const double worst = largestDifference(straight, from, after);
        EXPECT_LE(worst, kSeekTolerance);
        worstOfAll = std::max(worstOfAll, worst);
    }
    RecordProperty("largestDifference", testing::PrintToString(worstOfAll));
}

INSTANTIATE_TEST_SUITE_P(Files, SeekSound,
    ::testing::Values(SeekSoundFile {"aac48k", 48000, "aac", "m4a"},
        SeekSoundFile {"aac44k", 44100, "aac", "m4a"},
        // An MP3 frame may take its data from the frames before it.
        SeekSoundFile {"mp3", 44100, "libmp3lame", "mp3"},
        // Matroska's timestamps are whole milliseconds, some 44 samples each.
        SeekSoundFile {"aacInMatroska", 44100, "aac", "mkv"}),
    [](const auto& info) { return std::string(info.param.name); });

// A player's lane seeks the same way, on its decoder thread: a cut from the 48 kHz file to 2.0 s
// into the 44.1 kHz one, sought to in real time at the cut, inside the second clip, and again after
// playing the first clip, gives the second file's own sound from the first sample.
TEST(SeekSoundLane, APlayersLaneGivesTheFilesOwnSoundAfterASeek)
{
    const QString firstPath = seekSoundSource({"aac48k", 48000, "aac", "m4a"});
    const QString secondPath = seekSoundSource({"aac44k", 44100, "aac", "m4a"});
    ASSERT_FALSE(firstPath.isEmpty());
    ASSERT_FALSE(secondPath.isEmpty());
    auto straightReader = AudioStreamReader::open(secondPath, 1, kSeekRate, 2, nullptr);
    ASSERT_TRUE(straightReader);
    const Planar straight = readOn(*straightReader, -1);

    auto first = Asset::make(firstPath);
    auto second = Asset::make(secondPath);
    ASSERT_TRUE(first->load());
    ASSERT_TRUE(second->load());
    Composition composition;
    CompositionTrack* track = composition.addMutableTrack(MediaType::audio);
    ASSERT_TRUE(track->insertTimeRange(
        {MediaTime::zero(), MediaTime(1, 1)}, first->tracks(MediaType::audio).at(0), MediaTime::zero()));
    ASSERT_TRUE(track->insertTimeRange(
        {MediaTime(2, 1), MediaTime(1, 1)}, second->tracks(MediaType::audio).at(0), MediaTime(1, 1)));

    constexpr int kLaneFrames = 4096; // what a primed lane holds at the least
    AudioLaneRenderer lane(*track, nullptr, AudioLaneDecoder::Mode::realTime);
    lane.prepare(kLaneFrames);
    std::vector<float> l(kLaneFrames), r(kLaneFrames);
    float* ch[2] = {l.data(), r.data()};
    auto playFrom = [&](double at) {
        lane.seek(at);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!lane.primed() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return lane.primed() && lane.render(ch, kLaneFrames, at);
    };
    for (const double at : {1.0, 1.3 + 37.0 / kSeekRate, 0.5, 1.0}) {
        SCOPED_TRACE(testing::Message() << "seek to " << at << " s");
        ASSERT_TRUE(playFrom(at));
        if (at < 1.0)
            continue; // the first clip, played before the next seek
        Planar played;
        played.left.assign(l.begin(), l.end());
        played.right.assign(r.begin(), r.end());
        const auto from = std::size_t(std::llround((at - 1.0 + 2.0) * kSeekRate));
        EXPECT_LE(largestDifference(straight, from, played), kSeekTolerance);
    }
}

} // namespace

} // namespace tx::test
