#include "media_fixtures.h"

#include "platform/media/asset.h"
#include "platform/media/decode_stats.h"
#include "platform/media/video_stream_decoder.h"
#include "support/test_support.h"

#include <QFile>

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace tx {

namespace fx = tx::test::media;

namespace {

constexpr int kFrames = 180; // 6 s at 30 fps, a key frame every 60 frames

// 256x144 testsrc2 with B-frames and a key frame every 60 frames, in `codecArgs`.
QString bFrameClip(const QString& name, const QStringList& codecArgs)
{
    const QString p = fx::fixtureDir() + "/" + name;
    if (!QFile::exists(p))
        tx::test::makeMedia(p,
            QStringList {"-f", "lavfi", "-i", "testsrc2=size=256x144:rate=30:duration=6"} + codecArgs
                + QStringList {"-g", "60", "-keyint_min", "60", "-sc_threshold", "0", "-pix_fmt", "yuv420p"});
    return p;
}

struct Frame {
    double start;
    std::vector<std::uint8_t> pixels;
};

std::vector<std::uint8_t> pixelsOf(const PixelBuffer& b)
{
    std::vector<std::uint8_t> out(std::size_t(b.width()) * b.height() * 4);
    for (int y = 0; y < b.height(); ++y)
        std::memcpy(out.data() + std::size_t(y) * b.width() * 4, b.row(y), std::size_t(b.width()) * 4);
    return out;
}

struct Source {
    const char* name;
    QStringList codecArgs;
    bool constantRate; // else frame times jump by 1.5 s in four places
};

class Preroll : public ::testing::TestWithParam<Source> { };

// After a seek a decoder drops the pictures before the target that nothing refers to, yet every
// target shows exactly the pixels of a decode that kept every picture: fresh decoders and one that
// jumps back and forth and decodes forward through short gaps, with frame threads and without.
TEST_P(Preroll, DroppingPicturesBeforeTheTargetKeepsEveryFrameExact)
{
    const Source& source = GetParam();
    const QString path = bFrameClip(QString::fromUtf8(source.name) + ".mp4", source.codecArgs);
    auto asset = Asset::make(path);
    ASSERT_TRUE(asset->load());
    const std::int32_t trackID = asset->tracks(MediaType::video).at(0).trackID;

    // Read in steps of a frame from the start, nothing is ever far enough ahead to drop: every
    // frame comes out once.
    std::vector<Frame> want;
    const double end = source.constantRate ? 6 : 12;
    {
        auto dec = VideoStreamDecoder::open(path, trackID, nullptr, 1);
        ASSERT_TRUE(dec);
        const std::uint64_t before = DecodeStats::videoFrames();
        for (int k = 0; k < end * 30; ++k) {
            double start = -1;
            auto f = dec->frameAt(k / 30.0, nullptr, &start);
            ASSERT_TRUE(f) << k;
            if (want.empty() || start > want.back().start)
                want.push_back({start, pixelsOf(*f)});
        }
        ASSERT_EQ(want.size(), std::size_t(kFrames));
        ASSERT_EQ(DecodeStats::videoFrames() - before, std::uint64_t(kFrames));
    }
    // The frame on screen at t.
    auto shownAt = [&](double t) {
        std::size_t i = 0;
        while (i + 1 < want.size() && want[i + 1].start <= t + 1e-4)
            ++i;
        return i;
    };

    std::vector<double> targets {0, 59 / 30.0, 60 / 30.0, 61 / 30.0, 119 / 30.0, 179 / 30.0, end + 1.5};
    std::mt19937 random(37);
    std::uniform_real_distribution<double> anywhere(0, end + 0.3);
    for (int i = 0; i < 40; ++i)
        targets.push_back(anywhere(random));

    for (const int threads : {1, 4}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        auto jumping = VideoStreamDecoder::open(path, trackID, nullptr, threads);
        ASSERT_TRUE(jumping);
        for (const double t : targets) {
            SCOPED_TRACE(testing::Message() << "at " << t);
            const Frame& shown = want[shownAt(t)];
            auto fresh = VideoStreamDecoder::open(path, trackID, nullptr, threads);
            ASSERT_TRUE(fresh);
            for (VideoStreamDecoder* dec : {fresh.get(), jumping.get()}) {
                double start = -1;
                auto f = dec->frameAt(t, nullptr, &start);
                ASSERT_TRUE(f);
                EXPECT_NEAR(start, shown.start, 1e-3);
                EXPECT_TRUE(pixelsOf(*f) == shown.pixels);
            }
        }
    }

    if (!source.constantRate)
        return;
    // A seek to the last frame of a key frame's stretch decodes fewer pictures than that stretch
    // holds (60), and the frames after it follow exactly.
    auto dec = VideoStreamDecoder::open(path, trackID, nullptr, 1);
    ASSERT_TRUE(dec);
    const std::uint64_t before = DecodeStats::videoFrames();
    ASSERT_TRUE(dec->frameAt(119 / 30.0));
    EXPECT_LT(DecodeStats::videoFrames() - before, 60u);
    for (int k = 119; k < 130; ++k) {
        auto f = dec->frameAt(k / 30.0);
        ASSERT_TRUE(f);
        EXPECT_TRUE(pixelsOf(*f) == want[std::size_t(k)].pixels) << k;
    }

    // A time a rounding error before a key frame (as a time mapped through an edit arrives) seeks
    // to that key frame, not to the one before it: the key frame is the first picture decoded and
    // the one shown, from the start of the file and back from later on alike.
    for (const double from : {0.0, 170 / 30.0}) {
        SCOPED_TRACE(testing::Message() << "from " << from);
        auto jumper = VideoStreamDecoder::open(path, trackID, nullptr, 1);
        ASSERT_TRUE(jumper);
        ASSERT_TRUE(jumper->frameAt(from));
        const std::uint64_t atKey = DecodeStats::videoFrames();
        double start = -1;
        auto f = jumper->frameAt(120 / 30.0 - 1e-9, nullptr, &start);
        ASSERT_TRUE(f);
        EXPECT_NEAR(start, 4.0, 1e-3);
        EXPECT_TRUE(pixelsOf(*f) == want[120].pixels);
        EXPECT_LE(DecodeStats::videoFrames() - atKey, 3u) << "decoded from an earlier key frame";
    }
}

INSTANTIATE_TEST_SUITE_P(BFrames, Preroll,
    ::testing::Values(Source {"h264_bf2", {"-c:v", "libx264", "-bf", "2"}, true},
        Source {"h264_bf3_flat", {"-c:v", "libx264", "-bf", "3", "-x264-params", "b-pyramid=0"}, true},
        Source {"h264_bf2_jumps",
            {"-vf", "setpts=PTS+(gte(N\\,21)+gte(N\\,46)+gte(N\\,101)+gte(N\\,132))*1.5/TB", "-fps_mode",
                "passthrough", "-c:v", "libx264", "-bf", "2"},
            false}),
    [](const testing::TestParamInfo<Source>& info) { return std::string(info.param.name); });

} // namespace

} // namespace tx
