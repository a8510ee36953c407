// The FFmpeg readers that feed the analyses, on files generated here: WAVs written at the analysis
// rates and lavfi movies.
#include "tools/auto/auto_enhance.h"
#include "tools/auto/media_analysis.h"
#include "tools/auto/signals.h"
#include "tools/auto/silence_analysis.h"
#include "tools/auto/wav_file.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

namespace tx::test {
namespace {

// The click track puts its first click at 0.25 s and the next ones 0.5 s apart, since 60 / 120 =
// 0.5. The tempo may be off by half a beat a minute, the first beat by 15 ms.
TEST(MediaAnalysisFiles, AClickSongGivesItsTempo)
{
    const auto dir = makeTempDir();
    const QString path = dir->filePath(QStringLiteral("click.wav"));
    ASSERT_TRUE(writeMonoWav(path, clickTrack(120, 12, beatRate), int(beatRate)));
    const auto beats = MediaAnalysis::beats(path);
    ASSERT_TRUE(beats);
    EXPECT_NEAR(beats->bpm, 120, 0.5);
    EXPECT_NEAR(beats->beats.front(), clickOffset, 0.015);
}

TEST(MediaAnalysisFiles, SilencesAreFoundInTheRequestedStretch)
{
    const auto dir = makeTempDir();
    const QString path = dir->filePath(QStringLiteral("talk.wav"));
    std::vector<float> samples;
    // Each call starts its sine at phase 0 and appends to what is there, so the calls below lay
    // the recording out in order.
    auto tone = [&](double seconds) {
        for (int i = 0; i < int(seconds * silenceRate); ++i)
            samples.push_back(0.5f * float(std::sin(2 * M_PI * 300 * i / silenceRate)));
    };
    tone(1);
    // Growing the vector appends zeros, so this is digital silence of 0.65 s between two 1 s
    // tones, from 1.0 to 1.65.
    samples.resize(samples.size() + std::size_t(0.65 * silenceRate));
    tone(1);
    ASSERT_TRUE(writeMonoWav(path, samples, int(silenceRate)));
    // The stretch asked for is the whole file: 1 + 0.65 + 1 = 2.65 s.
    const auto found = MediaAnalysis::silences(path, 0, 2.65);
    ASSERT_EQ(found.size(), 1u);
    // A silence is a pair of start and end, not start and length: the second value is 1.65, not
    // 0.65.
    EXPECT_NEAR(found[0].first, 1.0, 1e-9);
    EXPECT_NEAR(found[0].second, 1.65, 1e-9);
    // A file that is not there gives an empty list.
    EXPECT_TRUE(MediaAnalysis::silences(dir->filePath(QStringLiteral("none.wav")), 0, 2).empty());
}

TEST(MediaAnalysisFiles, PictureCutsAreFoundAndHeldApart)
{
    const auto dir = makeTempDir();
    struct Case {
        const char* name;
        QString filter;
        std::vector<double> expected;
    };
    const QString red = QStringLiteral("color=c=red:size=160x90:rate=25:duration=%1");
    const QString blue = QStringLiteral("color=c=blue:size=160x90:rate=25:duration=%1");
    const QString green = QStringLiteral("color=c=green:size=160x90:rate=25:duration=%1");
    // In "close" the second change comes 0.5 s after the first (2.625) and is dropped, so the
    // earlier one wins; in "apart" it comes 0.75 s after (2.875) and stays.
    const Case cases[] = {
        {"one", red.arg(2.125) + "[a];" + blue.arg(3.75) + "[b];[a][b]concat=n=2", {2.125}},
        {"close",
            red.arg(2.125) + "[a];" + blue.arg(0.5) + "[b];" + green.arg(3.25) + "[c];[a][b][c]concat=n=3",
            {2.125}},
        {"apart",
            red.arg(2.125) + "[a];" + blue.arg(0.75) + "[b];" + green.arg(3.0) + "[c];[a][b][c]concat=n=3",
            {2.125, 2.875}},
        {"uniform", red.arg(6), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir->filePath(QString::fromLatin1(c.name) + ".mp4");
        ASSERT_TRUE(makeMedia(path,
            {"-filter_complex", c.filter, "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"}));
        // The times are compared exactly, and neither 2.125 nor 2.875 is a multiple of the 0.04 s
        // frame length, so a raw frame time would not pass.
        EXPECT_EQ(MediaAnalysis::sceneChanges(path, 0, 6), c.expected);
    }
    // A file with sound but no picture has no cuts.
    const QString audioOnly = dir->filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(writeMonoWav(audioOnly, std::vector<float>(16000, 0.1f), 16000));
    EXPECT_TRUE(MediaAnalysis::sceneChanges(audioOnly, 0, 1).empty());
}

// A phone clip stored sideways with a display rotation is measured as it is shown: the same cuts and
// the same picture statistics as the same clip stored upright.
TEST(MediaAnalysisFiles, ASidewaysPhoneClipIsAnalysedAsItIsShown)
{
    const auto dir = makeTempDir();
    const QString upright = dir->filePath(QStringLiteral("upright.mp4"));
    // With -qp 0 x264 encodes without loss, so the second encoding below adds no error of its own
    // to the picture statistics.
    ASSERT_TRUE(makeMedia(upright,
        {"-filter_complex",
            "testsrc2=size=360x640:rate=25:duration=2.125[a];"
            "smptehdbars=size=360x640:rate=25:duration=3.875[b];[a][b]concat=n=2",
            "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", "-pix_fmt", "yuv420p"}));
    // Stored turned a quarter clockwise, tagged to be shown turned back.
    const QString stored = dir->filePath(QStringLiteral("stored.mp4"));
    ASSERT_TRUE(makeMedia(stored,
        {"-i", upright, "-vf", "transpose=1", "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0",
            "-pix_fmt", "yuv420p"}));
    const QString phone = dir->filePath(QStringLiteral("phone.mp4"));
    // The stream is copied, so this file differs from the stored one only in its rotation tag.
    ASSERT_TRUE(makeMedia(phone, {"-i", stored, "-c", "copy", "-metadata:s:v:0", "rotate=90"}));

    const std::vector<double> cuts = MediaAnalysis::sceneChanges(upright, 0, 6);
    // Pinned first, so that the comparison below cannot pass on two empty lists.
    EXPECT_EQ(cuts, std::vector<double> {2.125});
    EXPECT_EQ(MediaAnalysis::sceneChanges(phone, 0, 6), cuts);

    // One moment on each side of the cut at 2.125 s: the test pattern, then the colour bars.
    for (const double t : {1.0, 4.0}) {
        SCOPED_TRACE(t);
        const auto shown = AutoEnhance::measure(upright, false, t);
        const auto turned = AutoEnhance::measure(phone, false, t);
        ASSERT_TRUE(shown);
        ASSERT_TRUE(turned);
        // The tolerances are one and a half steps of an 8-bit channel for the means and two for
        // the peak.
        EXPECT_NEAR(turned->r, shown->r, 1.5 / 255);
        EXPECT_NEAR(turned->g, shown->g, 1.5 / 255);
        EXPECT_NEAR(turned->b, shown->b, 1.5 / 255);
        EXPECT_NEAR(turned->peak, shown->peak, 2.0 / 255);
    }
}

} // namespace
} // namespace tx::test
