/*
 * Runs analyze() on small media files generated by each test and checks the samples it returns
 * against positions and times worked out from the known picture. A sample carries a time, an
 * optional subject point, a signature and an optional cut time; points are fractions of the
 * picture with y measured from the bottom. The fixture supplies a temporary directory and a
 * detector, and the tests vary the time range, step, processor count and cancel flag.
 */
#include "platform/vision/standard_subject_detector.h"
#include "support/test_support.h"
#include "tools/looks/reframe_tracking.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace tx::Reframe {

namespace {

// The bounding box of the pixels brighter than mid grey as one salient region: exact and cheap.
class BrightDetector : public SubjectDetector {
public:
    // Faces and people stay empty so that the search falls through to salientObjects().
    std::vector<SubjectObservation> faces(const RgbaBitmap&) override { return {}; }
    std::vector<SubjectObservation> people(const RgbaBitmap&) override { return {}; }
    std::vector<SubjectObservation> salientObjects(const RgbaBitmap& b) override
    {
        // The bounds start inside out, so the first bright pixel sets both ends, and x1 still
        // being -1 afterwards means no bright pixel was found.
        int x0 = b.width, x1 = -1, y0 = b.height, y1 = -1;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                if (b.rgba[(std::size_t(y) * b.width + x) * 4 + 1] > 128) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        if (x1 < 0)
            return {};
        const double W = b.width, H = b.height;
        // Bitmap rows run downwards but boxes are measured from the bottom, hence the flip; the +
        // 1 is there because both bounds are inclusive. Rows 150 to 209 of 360 give y 150/360 and
        // height 60/360, so the middle is at 0.5.
        return {{1, {x0 / W, (H - y1 - 1) / H, (x1 - x0 + 1) / W, (y1 - y0 + 1) / H}}};
    }
};

class ReframeAnalysis : public ::testing::Test {
protected:
    void SetUp() override { dir = test::makeTempDir(); }

    QString make(const QString& name, const QStringList& args)
    {
        const QString path = dir->filePath(name);
        // A fatal ASSERT cannot be used in a function that returns a value, so a failure is
        // recorded here and the test carries on with the path.
        EXPECT_TRUE(test::makeMedia(path, args)) << name.toStdString();
        return path;
    }

    // A white 60-pixel square crossing a black 640 × 360 picture from x 40 to x 560 in 4 s.
    QString movingSquare()
    {
        // The top edge at 150 puts the square's middle at 180, half the height, and its right edge
        // ends near 620, so it never leaves the picture.
        return make("square.mp4",
            {"-f", "lavfi", "-i", "color=c=black:s=640x360:r=30:d=4", "-f", "lavfi", "-i",
                "color=c=white:s=60x60:r=30:d=4", "-filter_complex", "[0][1]overlay=x='40+t*130':y=150",
                "-c:v", "libx264", "-pix_fmt", "yuv420p"});
    }

    std::unique_ptr<QTemporaryDir> dir;
    BrightDetector bright;
};

TEST_F(ReframeAnalysis, TheStandardDetectorsFollowAMovingSquare)
{
    const QString path = movingSquare();
    StandardSubjectDetector detector;
    // Four seconds at a third of a second give 12 slices, sampled in their middles: 1/6, 1/2 and
    // so on. 0.3164 is the share of a 16:9 picture's width that a 9:16 frame shows.
    const std::vector<Sample> samples
        = analyze(path, false, 0, 4, 1.0 / 3, 0.3164, {}, {&detector, 2, nullptr});
    ASSERT_EQ(samples.size(), 12u);
    for (const Sample& s : samples) {
        ASSERT_TRUE(s.point) << s.t;
        // Left edge plus half the square's width: at 0.5 s that is (40 + 65 + 30) / 640, about
        // 0.21.
        const double centre = (40 + s.t * 130 + 30) / 640;
        EXPECT_NEAR(s.point->x, centre, 0.06) << s.t;
        EXPECT_NEAR(s.point->y, 1 - 180.0 / 360, 0.1) << s.t;
        EXPECT_FALSE(s.head);
        EXPECT_EQ(s.sig.size(), 144u);
        EXPECT_FALSE(s.cut);
    }
}

TEST_F(ReframeAnalysis, AHardCutIsConfirmedWithinASixtiethAndAFadeIsNot)
{
    const QString cut = make("cut.mp4",
        {"-f", "lavfi", "-i", "color=c=0x202020:s=160x90:r=60:d=1.5", "-f", "lavfi", "-i",
            "color=c=0xe0e0e0:s=160x90:r=60:d=1.5", "-filter_complex", "[0][1]concat=n=2:v=1:a=0", "-c:v",
            "libx264", "-pix_fmt", "yuv420p"});
    // The nine samples lie at 1/6, 1/2, ... and the fifth falls on 1.5 s, exactly where the
    // picture changes, which is why the checks below allow 1e-6.
    const std::vector<Sample> samples = analyze(cut, false, 0, 3, 1.0 / 3, 1, {}, {&bright, 2, nullptr});
    ASSERT_EQ(samples.size(), 9u);
    int cuts = 0;
    for (std::size_t k = 0; k < samples.size(); ++k)
        if (samples[k].cut) {
            ++cuts;
            // The cut belongs to the first sample after the change, and its time may be up to one
            // 60 fps frame late but not early.
            EXPECT_GE(*samples[k].cut, 1.5 - 1e-6);
            EXPECT_LE(*samples[k].cut, 1.5 + 1.0 / 60 + 1e-6);
            EXPECT_LT(samples[k - 1].t, 1.5);
            EXPECT_GE(samples[k].t, 1.5 - 1e-6);
        }
    EXPECT_EQ(cuts, 1);

    // The 90-frame fade fills the whole clip, so neighbouring samples differ by a steady 28 levels
    // or so. That is above the lowest cut threshold of 16 but well below three times the usual
    // difference.
    const QString fade = make("fade.mp4",
        {"-f", "lavfi", "-i", "color=c=white:s=160x90:r=30:d=3,fade=in:0:90", "-c:v", "libx264", "-pix_fmt",
            "yuv420p"});
    for (const Sample& s : analyze(fade, false, 0, 3, 1.0 / 3, 1, {}, {&bright, 2, nullptr}))
        EXPECT_FALSE(s.cut) << s.t;
}

TEST_F(ReframeAnalysis, StillsGiveOneSampleAndBrokenFilesNoPoints)
{
    QImage still(800, 400, QImage::Format_RGB32);
    still.fill(Qt::black);
    for (int y = 100; y < 200; ++y)
        for (int x = 600; x < 700; ++x)
            still.setPixel(x, y, qRgb(255, 255, 255));
    const QString png = dir->filePath("still.png");
    ASSERT_TRUE(still.save(png));
    int reports = 0;
    // For a still the 10 s length and the step do not matter: there is one sample at the start
    // time, with no signature and no progress report.
    const std::vector<Sample> one
        = analyze(png, true, 2.5, 10, 1.0 / 3, 1, [&reports](double) { ++reports; }, {&bright, 2, nullptr});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].t, 2.5);
    EXPECT_TRUE(one[0].sig.empty());
    ASSERT_TRUE(one[0].point);
    EXPECT_NEAR(one[0].point->x, 650.0 / 800, 0.01);
    EXPECT_NEAR(one[0].point->y, 1 - 150.0 / 400, 0.01);
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(
        analyze(dir->filePath("missing.png"), true, 0, 1, 1.0 / 3, 1, {}, {&bright, 2, nullptr}).empty());

    QFile junk(dir->filePath("junk.mp4"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a video");
    // Closing writes out the buffered bytes before analyze() opens the file.
    junk.close();
    const std::vector<Sample> broken
        = analyze(junk.fileName(), false, 0, 1, 1.0 / 3, 1, {}, {&bright, 2, nullptr});
    // Unlike a missing still, an undecodable video keeps its samples, three for one second, but
    // they have no point and no signature.
    ASSERT_EQ(broken.size(), 3u);
    for (const Sample& s : broken) {
        EXPECT_FALSE(s.point);
        EXPECT_TRUE(s.sig.empty());
    }
}

// Workers split the samples into contiguous runs; the result does not depend on how many run.
TEST_F(ReframeAnalysis, WorkersSplitTheSamplesAndReportProgress)
{
    const QString path = movingSquare();
    const std::vector<Sample> alone = analyze(path, false, 0, 4, 0.1, 1, {}, {&bright, 1, nullptr});
    // Progress may be reported from several worker threads at once, so the list needs a lock.
    std::mutex lock;
    std::vector<double> reported;
    const auto progress = [&](double f) {
        const std::lock_guard guard(lock);
        reported.push_back(f);
    };
    // Makes sure the next run really is split, as the comparison with the single worker would
    // otherwise prove nothing.
    ASSERT_EQ(workerCount(40, 8), 4);
    const std::vector<Sample> four = analyze(path, false, 0, 4, 0.1, 1, progress, {&bright, 8, nullptr});
    ASSERT_EQ(four.size(), alone.size());
    for (std::size_t i = 0; i < four.size(); ++i) {
        EXPECT_DOUBLE_EQ(four[i].t, alone[i].t);
        EXPECT_EQ(four[i].point, alone[i].point);
        EXPECT_EQ(four[i].sig, alone[i].sig);
    }
    ASSERT_EQ(reported.size(), 5u); // every tenth sample, then the end
    // Workers finish in no fixed order, so the reports are sorted before the first and last are
    // checked.
    std::sort(reported.begin(), reported.end());
    // Samples fill the first 0.92 of the progress: 10 of 40 done gives 0.23.
    EXPECT_DOUBLE_EQ(reported[0], 10 * 0.92 / 40);
    EXPECT_DOUBLE_EQ(reported.back(), 1.0);

    // The flag is already set when the run starts, and a cancelled run gives an empty list, not a
    // partial one.
    const std::atomic<bool> cancelled {true};
    EXPECT_TRUE(analyze(path, false, 0, 4, 0.1, 1, {}, {&bright, 8, &cancelled}).empty());
}

// A phone clip stored sideways with a display rotation is analysed upright, as it is shown.
TEST_F(ReframeAnalysis, RotatedClipsAreAnalysedUpright)
{
    const QString sideways = movingSquare();
    // Copying the stream leaves the stored pixels as they are; the turn exists only as metadata.
    const QString turned = make("turned.mp4", {"-i", sideways, "-c", "copy", "-metadata:s:v:0", "rotate=90"});
    // At 0.5 s the square's middle is at x 135, y 180 of the stored 640 × 360 picture; shown turned
    // a quarter anticlockwise it sits in the middle across, 135 pixels above the bottom of 640.
    const std::vector<Sample> s = analyze(turned, false, 0.4, 0.2, 1, 1, {}, {&bright, 2, nullptr});
    // The 0.2 s range is shorter than the step of 1, so there is one sample in its middle, at 0.5
    // s.
    ASSERT_EQ(s.size(), 1u);
    ASSERT_TRUE(s[0].point);
    // Analysed sideways, the point would be near x 0.21, y 0.5, so these two checks fail if the
    // rotation is ignored.
    EXPECT_NEAR(s[0].point->x, 0.5, 0.03);
    EXPECT_NEAR(s[0].point->y, 135.0 / 640, 0.03);
}

} // namespace

} // namespace tx::Reframe
