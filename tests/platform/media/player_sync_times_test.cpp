// Where a composition's picture can be decoded afresh: the key frames of the one medium drawn at a
// time, read from the file's index by the source's worker the first time they are asked about.
#include "platform/media/player_composition_video_source.h"

#include "media_fixtures.h"
#include "pass_through_compositor.h"
#include "platform/media/asset.h"
#include "platform/media/composition.h"
#include "platform/media/video_composition.h"

#include <QFileInfo>
#include <QProcess>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>

namespace tx {
namespace {

// 2 s of 320 × 240 at 30 fps with a key frame every 15 frames (0.5 s) and no B-pictures.
QString keyFramesEveryHalfSecond()
{
    const QString path = test::media::fixtureDir() + "/keys-half-second.mp4";
    if (QFileInfo::exists(path))
        return path;
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
        {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30:duration=2", "-c:v",
            "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "15", "-keyint_min", "15",
            "-sc_threshold", "0", "-bf", "0", path});
    ffmpeg.waitForFinished(60000);
    return path;
}

struct SyncCase {
    const char* name;
    double time; // composition seconds asked about
    std::optional<double> sync;
};

class SyncTimes : public testing::TestWithParam<SyncCase> { };

// The clip's source from 0.2 s on sits at 1.0 s of the composition, after a gap: its key frames at
// 0.5, 1.0 and 1.5 s of source fall at 1.3, 1.8 and 2.3 s, and each is the time given from its own
// frame on; the one at 0 s lies before the clip's in-point, which is decoded from there, so no time
// at the clip's start qualifies.
TEST_P(SyncTimes, AreTheKeyFramesOfTheMediumDrawn)
{
    auto asset = Asset::make(keyFramesEveryHalfSecond());
    const auto tracks = asset->tracks(MediaType::video);
    ASSERT_FALSE(tracks.empty());
    auto composition = std::make_shared<Composition>();
    auto* v = composition->addMutableTrack(MediaType::video);
    const TimeRange source {MediaTime::fromSeconds(0.2, 600), MediaTime::fromSeconds(1.8, 600)};
    v->insertTimeRange(source, tracks.front(), MediaTime::fromSeconds(1.0, 600));
    VideoComposition vc;
    vc.frameDuration = {1, 30};
    vc.renderSize = {320, 240};
    vc.instructions.push_back(std::make_shared<VideoCompositionInstruction>(
        TimeRange {MediaTime::zero(), MediaTime::fromSeconds(2.8, 600)},
        std::vector<std::int32_t> {v->trackID()}));
    vc.customVideoCompositorFactory = [] { return std::make_shared<test::media::PassThroughCompositor>(); };
    PlayerCompositionVideoSource frames(composition, vc);

    // Unknown until the worker has read the index; asking starts the reading.
    const double known = 2.0;
    std::optional<double> first = frames.syncTimeAtOrBefore(known);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!frames.syncTimeAtOrBefore(known) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(frames.syncTimeAtOrBefore(known)) << "the key frames were never read";
    EXPECT_FALSE(first) << "read on the caller's thread";

    const auto sync = frames.syncTimeAtOrBefore(GetParam().time);
    ASSERT_EQ(sync.has_value(), GetParam().sync.has_value());
    if (sync) {
        EXPECT_NEAR(*sync, *GetParam().sync, 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SyncTimes,
    testing::Values(SyncCase {"in_the_gap", 0.5, std::nullopt},
        SyncCase {"before_the_first_key_frame_past_the_in_point", 1.2, std::nullopt},
        SyncCase {"on_a_key_frame", 1.3, 1.3}, SyncCase {"a_frame_after_one", 1.34, 1.3},
        SyncCase {"between_two", 2.0, 1.8}, SyncCase {"near_the_end", 2.75, 2.3}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tx
