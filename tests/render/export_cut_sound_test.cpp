// The sound after a cut is the file's own: two movie clips with their sound, the first from the
// start of a 48 kHz file, the second from 2.0 s into a 44.1 kHz one (resampled to 48 kHz), exported
// to AAC. Just after the cut the export's sound lies as close to the source as the ffmpeg program's
// same edit (atrim and concat, encoded to AAC at the same rate) does, measured the same way: the
// largest difference from the source, read from its start, over the first 50 ms after the cut.
// A seek that decoded nothing before its target was off by up to a tenth of full scale there (a
// click), against a few thousandths for the program's edit.
#include "export_test_fixture.h"

#include "platform/media/audio_stream_reader.h"
#include "render/basic_frame_renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tx {

namespace {

constexpr int kCutSoundRate = 48000;
constexpr double kCutAt = 1.5; // timeline seconds: the first clip's length
constexpr double kSecondIn = 2.0; // the second clip's start in its file
constexpr double kCutWindow = 0.05; // seconds after the cut that are measured

struct CutSoundSamples {
    std::vector<float> left, right;
    std::size_t size() const { return left.size(); }
};

// The whole first sound stream of `path`, read from its start, at 48 kHz stereo.
CutSoundSamples readStraight(const QString& path)
{
    CutSoundSamples out;
    auto reader = AudioStreamReader::open(path, 1, kCutSoundRate, 2, nullptr);
    if (!reader) {
        // A movie's sound is its second stream.
        reader = AudioStreamReader::open(path, 2, kCutSoundRate, 2, nullptr);
        if (!reader)
            return out;
    }
    std::vector<float> l(8192), r(8192);
    float* ch[2] = {l.data(), r.data()};
    for (int n; (n = reader->read(ch, 8192)) > 0;) {
        out.left.insert(out.left.end(), l.begin(), l.begin() + n);
        out.right.insert(out.right.end(), r.begin(), r.begin() + n);
    }
    return out;
}

// The largest difference of `edit` from `source` over `frames` frames, from `editAt` and `sourceAt`.
double largestOff(const CutSoundSamples& edit, std::size_t editAt, const CutSoundSamples& source,
    std::size_t sourceAt, std::size_t frames)
{
    double worst = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        if (editAt + i >= edit.size() || sourceAt + i >= source.size())
            return 1; // missing sound counts as far off
        worst = std::max<double>(worst, std::abs(edit.left[editAt + i] - source.left[sourceAt + i]));
        worst = std::max<double>(worst, std::abs(edit.right[editAt + i] - source.right[sourceAt + i]));
    }
    return worst;
}

class ExportCutSound : public test::ExportFixture {
protected:
    ExportCutSound()
        : ExportFixture(std::make_shared<BasicFrameRenderer>())
    {
    }
};

TEST_F(ExportCutSound, TheSoundAfterACutIsTheFilesOwnAsCloseAsTheProgramsSameEdit)
{
    // Chords and a sweep, so that a sample out of place shows; noise substitution off, so that the
    // source read from its start is the one sound both edits aim at.
    const QString first = out->filePath("first.mp4");
    const QString second = out->filePath("second.mp4");
    ASSERT_TRUE(test::makeMedia(first,
        {"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=30:duration=4", "-f", "lavfi", "-i",
            "aevalsrc=0.3*sin(2*PI*330*t)+0.2*sin(2*PI*1250*t)|0.3*sin(2*PI*440*t)+0.2*sin(2*PI*2100*t):s="
            "48000:d=4",
            "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-aac_pns", "0",
            "-shortest"}));
    ASSERT_TRUE(test::makeMedia(second,
        {"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=30:duration=4", "-f", "lavfi", "-i",
            "aevalsrc=0.4*sin(2*PI*(300*t+500*t*t))|0.3*sin(2*PI*(500*t+400*t*t)):s=44100:d=4", "-c:v",
            "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-aac_pns", "0",
            "-shortest"}));

    const MediaItem a = mediaItem(first, 4, true, true, {64, 36});
    const MediaItem b = mediaItem(second, 4, true, true, {64, 36});
    Project p;
    p.settings.width = 64;
    p.settings.height = 36;
    p.settings.fps = 30;
    p.media = {a, b};
    Clip one = clip(a.id, 0, kCutAt);
    Clip two = clip(b.id, kCutAt, 1.5);
    two.inPoint = kSecondIn;
    p.tracks[2].clips = {one, two};
    const QString ours = out->filePath("ours.mp4");
    ASSERT_FALSE(Exporter::exportProject(
        p, ours, Exporter::Format::h264, [](double) {}, settings));

    // The same edit by the ffmpeg program: each file's sound read from its start, resampled to
    // 48 kHz, trimmed, joined and encoded to AAC at our export's rate.
    const QString theirs = out->filePath("theirs.m4a");
    const QString graph = QStringLiteral("[0:a]aresample=48000,atrim=start=0:end=%1,asetpts=PTS-STARTPTS[a];"
                                         "[1:a]aresample=48000,atrim=start=%2:end=%3,asetpts=PTS-STARTPTS[b];"
                                         "[a][b]concat=n=2:v=0:a=1[out]")
                              .arg(kCutAt)
                              .arg(kSecondIn)
                              .arg(kSecondIn + 1.5);
    ASSERT_EQ(test::runProgram("ffmpeg",
                  {"-hide_banner", "-loglevel", "error", "-y", "-i", first, "-i", second, "-filter_complex",
                      graph, "-map", "[out]", "-c:a", "aac", "-b:a", "256k", theirs}),
        0);

    const CutSoundSamples source = readStraight(second);
    const CutSoundSamples ourSound = readStraight(ours);
    const CutSoundSamples theirSound = readStraight(theirs);
    ASSERT_FALSE(source.left.empty());
    ASSERT_FALSE(ourSound.left.empty());
    ASSERT_FALSE(theirSound.left.empty());

    const auto cut = std::size_t(std::llround(kCutAt * kCutSoundRate));
    const auto in = std::size_t(std::llround(kSecondIn * kCutSoundRate));
    const auto window = std::size_t(std::llround(kCutWindow * kCutSoundRate));
    const double ourOff = largestOff(ourSound, cut, source, in, window);
    const double theirOff = largestOff(theirSound, cut, source, in, window);
    RecordProperty("oursAfterTheCut", testing::PrintToString(ourOff));
    RecordProperty("theProgramsAfterTheCut", testing::PrintToString(theirOff));
    EXPECT_LE(ourOff, 2 * theirOff) << "ours " << ourOff << ", the program's " << theirOff;
}

} // namespace

} // namespace tx
