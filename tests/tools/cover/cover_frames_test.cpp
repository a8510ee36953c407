/*
 * Checks how cover frames are picked from a movie: times are spread over the stretches that show a
 * picture, frames are grabbed there, blank ones are dropped, and the rest are measured and ranked.
 * The early tests feed each step by hand with flat colours, a checker or ready-made metrics, so
 * the expected values can be worked out on paper. The scan tests then run grabbing, measuring and
 * ranking together on generated movies, where the time alone decides what a frame looks like.
 */
#include "tools/cover/cover_frames.h"

#include "model/project.h"

#include <QPainter>
#include <atomic>
#include <gtest/gtest.h>

namespace tx {
namespace {

TEST(CoverFramesTimes, CentresOfEqualSlicesWithoutTheMargins)
{
    struct Case {
        double from, to;
        int count;
        std::vector<double> expected;
    };
    // With 0.5 s kept out of each end, 0 to 10 leaves 9 s, or four slices of 2.25 s, and the first
    // centre is 0.5 + 1.125 = 1.625. A count of 0 still gives one time, the middle, and a stretch
    // that is too short or runs backwards gives its start.
    const std::vector<Case> cases {
        {0, 10, 4, {1.625, 3.875, 6.125, 8.375}},
        {2, 2.04, 8, {2}},
        {0, 10, 0, {5}},
        {5, 3, 4, {5}},
    };
    for (const Case& c : cases) {
        const std::vector<double> t = CoverFrames::times(c.from, c.to, c.count);
        ASSERT_EQ(t.size(), c.expected.size()) << c.from << ".." << c.to;
        for (std::size_t i = 0; i < t.size(); ++i)
            EXPECT_NEAR(t[i], c.expected[i], 1e-9);
    }
}

// Only where a picture is: video clips of shown tracks count, audio and hidden tracks do not, and
// the stretch asked for cuts them.
TEST(CoverFramesTimes, PictureSpansAreTheShownVideoClipsMerged)
{
    auto clip = [](double start, double duration) {
        Clip c;
        c.start = start;
        c.duration = duration;
        return c;
    };
    // The indexing below relies on a fresh Project already having these four tracks in this order.
    Project p;
    p.tracks[0].clips = {clip(4, 4)}; // Video 3: overlaps the clip below
    p.tracks[1].clips = {clip(20, 5)};
    p.tracks[1].hidden = true; // Video 2: nothing of it shows
    p.tracks[2].clips = {clip(0, 6), clip(10, 2)}; // Video 1
    p.tracks[3].clips = {clip(0, 31.3)}; // Audio 1: longer than every picture
    using Spans = std::vector<CoverFrames::Span>;
    // The clips 0 to 6 and 4 to 8 merge into 0 to 8. From 12 on nothing is left: the clip ending
    // at 12 only touches the stretch, the one at 20 is hidden and the audio does not count.
    const struct {
        double from, to;
        Spans expected;
    } cases[] = {
        {0, 31.3, {{0, 8}, {10, 12}}},
        {5, 11, {{5, 8}, {10, 11}}},
        {12, 31.3, {}},
        {20, 25, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CoverFrames::pictureSpans(p, c.from, c.to), c.expected) << c.from << ".." << c.to;
}

TEST(CoverFramesTimes, SpreadOverTheSpansByLengthAndInsideEach)
{
    using Spans = std::vector<CoverFrames::Span>;
    // With two spans the slices run on across the gap: the sixth centre lies 9.9 s into the joined
    // 10.8 s, which is 0.9 s past the first span's 9 s, so it lands at 20.1 + 0.9. Spans too short
    // to sample give one time, the middle of the first.
    const struct {
        const char* label;
        Spans spans;
        int count;
        std::vector<double> expected;
    } cases[] = {
        // One span reads as the plain stretch does.
        {"one", {{0, 10}}, 4, {1.625, 3.875, 6.125, 8.375}},
        // 0.5 s kept out of each end: 9 + 1.8 s inside, 10.8 s over 6 samples of 1.8 s.
        {"two", {{0, 10}, {20, 22}}, 6, {1.4, 3.2, 5.0, 6.8, 8.6, 20.1 + 0.9}},
        {"too short", {{3, 3.04}, {7, 7.02}}, 8, {3.02}},
        {"none", {}, 8, {}},
    };
    for (const auto& c : cases) {
        const std::vector<double> t = CoverFrames::times(c.spans, c.count);
        ASSERT_EQ(t.size(), c.expected.size()) << c.label;
        for (std::size_t i = 0; i < t.size(); ++i)
            EXPECT_NEAR(t[i], c.expected[i], 1e-9) << c.label << " #" << i;
        for (double time : t)
            EXPECT_TRUE(std::any_of(c.spans.begin(), c.spans.end(),
                [time](const CoverFrames::Span& s) { return time >= s.first && time <= s.second; }))
                << c.label << ": " << time << " lies outside every span";
    }
}

QImage filled(int w, int h, QColor c)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// A busy picture: a checker of colours, so it is sharp and colourful.
QImage busy(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, ((x / 4 + y / 4) % 2) ? qRgb(220, 60, 40) : qRgb(40, 90, 200));
    return image;
}

TEST(CoverFramesTrim, CutsLetterboxBandsButNotThinEdgesOrDarkPictures)
{
    QImage letterbox = filled(640, 360, Qt::black);
    {
        QPainter p(&letterbox);
        p.fillRect(0, 60, 640, 240, QColor(120, 160, 90));
    }
    const QImage cut = CoverFrames::trimBars(letterbox);
    // The crop drops one more working pixel (4 px here) inside each edge, also at the sides.
    EXPECT_EQ(cut.width(), 640 - 2 * 4);
    // The bands leave 240 rows; 4 px less inside each edge makes about 232.
    EXPECT_GT(cut.height(), 220);
    EXPECT_LT(cut.height(), 250);
    EXPECT_EQ(QColor(cut.pixel(cut.width() / 2, 0)).green(), 160) << "no band left at the top";

    QImage thin = filled(640, 360, QColor(120, 160, 90));
    {
        QPainter p(&thin);
        p.fillRect(0, 0, 8, 360, Qt::black); // 1.25 %: under the 3 % that counts
    }
    EXPECT_EQ(CoverFrames::trimBars(thin).size(), thin.size());

    QImage dark = filled(640, 360, Qt::black);
    {
        QPainter p(&dark);
        // The bright square is 40 of 640 px wide, about 6 %, so cutting down to it would throw
        // away nearly the whole picture.
        p.fillRect(300, 160, 40, 40, Qt::white);
    }
    EXPECT_EQ(CoverFrames::trimBars(dark).size(), dark.size()) << "the crop would be under 30 %";
}

TEST(CoverFramesMetrics, MeasuresLightColourAndSharpness)
{
    // Two pixels across is too little to measure, so even a white picture reports brightness 0.
    const CoverFrames::Metrics tiny = CoverFrames::metrics(filled(2, 50, Qt::white), true, {});
    EXPECT_EQ(tiny.sharp, 0);
    EXPECT_EQ(tiny.exposure, 0);
    EXPECT_EQ(tiny.brightness, 0);
    EXPECT_TRUE(tiny.faces.isEmpty());

    const CoverFrames::Metrics grey = CoverFrames::metrics(filled(100, 60, QColor(128, 128, 128)), false, {});
    EXPECT_NEAR(grey.brightness, 128.0 / 255, 1e-6);
    EXPECT_NEAR(grey.color, 0, 1e-9);
    EXPECT_NEAR(grey.sharp, 0, 1e-9);
    EXPECT_GT(grey.exposure, 0.99);

    const CoverFrames::Metrics white = CoverFrames::metrics(filled(100, 60, Qt::white), false, {});
    EXPECT_EQ(white.exposure, 0) << "every pixel clipped";

    const CoverFrames::Metrics checker = CoverFrames::metrics(busy(256, 144), false, {});
    EXPECT_GT(checker.sharp, 100);
    EXPECT_GT(checker.color, 60);
}

TEST(CoverFramesFaces, KeepsConfidentFacesOfSomeSize)
{
    // Confidence must be above 0.5, not equal to it. Size goes by area: 0.1 by 0.1 is 1 % of the
    // picture and passes, 0.04 by 0.04 does not.
    const CoverFaceDetector detector = [](const QImage&) {
        return QList<CoverFaceObservation> {
            {0.9, QRectF(0.1, 0.1, 0.2, 0.2)},
            {0.5, QRectF(0.5, 0.5, 0.2, 0.2)}, // not above 0.5
            {0.9, QRectF(0.5, 0.5, 0.04, 0.04)}, // 0.16 %
            {0.6, QRectF(0.6, 0.2, 0.1, 0.1)},
        };
    };
    EXPECT_EQ(CoverFrames::faces(filled(64, 36, Qt::gray), detector),
        (QList<QRectF> {QRectF(0.1, 0.1, 0.2, 0.2), QRectF(0.6, 0.2, 0.1, 0.1)}));
    EXPECT_TRUE(CoverFrames::faces(filled(64, 36, Qt::gray), {}).isEmpty());
}

// The metrics are set by hand and do not describe the grey filler image, so rank has to score from
// the metrics alone.
CoverFrames::Measured item(
    double time, double sharp, double exposure, double color, double brightness, QList<QRectF> faces = {})
{
    CoverFrames::Measured m;
    m.time = time;
    m.image = filled(16, 9, Qt::gray);
    m.metrics.sharp = sharp;
    m.metrics.exposure = exposure;
    m.metrics.color = color;
    m.metrics.brightness = brightness;
    m.metrics.faces = std::move(faces);
    return m;
}

TEST(CoverFramesRank, ScoresAsWeightedMeasuresWithAFifthForBlackOrWhite)
{
    const std::vector<CoverFrames::Measured> items {
        item(0, 100, 0.8, 45, 0.5), item(10, 100, 0.8, 45, 0.03), // nearly black
        item(20, 100, 0.8, 45, 0.97), // nearly white
    };
    const QList<CoverCandidate> ranked = CoverFrames::rank(items, 8, 1);
    ASSERT_EQ(ranked.size(), 3);
    // Sharpness 100 counts as 1 and colour 45 as 0.5, giving 0.36 + 0.208 + 0.09 = 0.658; a nearly
    // black or white frame keeps a fifth of that, about 0.132. Without faces their share adds
    // nothing.
    const double base = 0.36 * 1 + 0.26 * 0.8 + 0.18 * 0.5;
    EXPECT_NEAR(ranked[0].score, base, 1e-9);
    EXPECT_NEAR(ranked[1].score, 0.2 * base, 1e-9);
    EXPECT_NEAR(ranked[2].score, 0.2 * base, 1e-9);
    EXPECT_EQ(ranked[1].time, 10) << "equal scores keep the earlier time first";
    EXPECT_EQ(ranked[0].notes, QStringLiteral("Sharp \u00B7 Well lit"));
}

TEST(CoverFramesRank, FaceBonusAndNotes)
{
    const std::vector<CoverFrames::Measured> items {
        item(0, 0, 0, 0, 0.5, {QRectF(0, 0, 0.1, 0.1), QRectF(0.5, 0.5, 0.2, 0.2)}),
        item(5, 0, 0, 0, 0.5),
    };
    const QList<CoverCandidate> ranked = CoverFrames::rank(items, 8, 1);
    ASSERT_EQ(ranked.size(), 2);
    // Only the face share of 0.2 is left, the other measures being 0. The larger face covers 0.04,
    // so the bonus is 0.4 + 0.55 = 0.95, under the cap of 1, and the score is 0.19.
    EXPECT_NEAR(ranked[0].score, 0.2 * std::min(1.0, 10 * 0.04 + 0.55), 1e-9);
    EXPECT_EQ(ranked[0].notes, QStringLiteral("2 faces"));
    EXPECT_EQ(ranked[0].faces.size(), 2);
    EXPECT_EQ(ranked[1].notes, QString()) << "no merits, no notes";
}

TEST(CoverFramesRank, KeepsFramesApartAndAtMostKeep)
{
    struct Case {
        double gap;
        qsizetype expected;
    };
    // The sharper frame at 0 wins its place; the other is dropped at 1.9 s and stays at exactly
    // 2.0 s, so the least distance is inclusive.
    for (const Case& c : {Case {1.9, 1}, Case {2.0, 2}}) {
        const std::vector<CoverFrames::Measured> items {
            item(0, 10, 0.8, 10, 0.5), item(c.gap, 5, 0.8, 10, 0.5)};
        EXPECT_EQ(CoverFrames::rank(items, 8, 2.0).size(), c.expected) << c.gap;
    }
    std::vector<CoverFrames::Measured> five;
    for (int i = 0; i < 5; ++i)
        five.push_back(item(i * 10, i, 0.5, 10, 0.5));
    EXPECT_EQ(CoverFrames::rank(five, 8, 1).size(), 5);
    EXPECT_EQ(CoverFrames::rank(five, 3, 1).size(), 3);
    EXPECT_TRUE(CoverFrames::rank({}, 8, 1).isEmpty());
}

// A movie of generated frames: sharp ones at whole seconds from 4 s on, flat grey elsewhere.
std::shared_ptr<CoverMovie> generatedMovie(std::atomic<int>* grabs = nullptr)
{
    // maxSide is fixed when the movie hands out a Grab, and the time comes with each call. The
    // counter is a borrowed pointer and must outlive the movie.
    return std::make_shared<CoverMovie>(QSize(1280, 720), [grabs](int maxSide) -> CoverMovie::Grab {
        return [grabs, maxSide](double t) {
            if (grabs)
                ++*grabs;
            const int w = std::min(maxSide, 1280);
            const int h = w * 720 / 1280;
            return t >= 4 ? busy(w, h) : filled(w, h, QColor(120, 120, 120));
        };
    });
}

TEST(CoverFramesScan, RanksGrabbedFramesAndReportsProgress)
{
    // The eight times run from 1.0625 to 8.9375 s, three of them before 4 s, so flat and sharp
    // frames compete.
    const std::vector<double> times = CoverFrames::times(0, 10, 8);
    std::vector<double> reports;
    const QList<CoverCandidate> found = CoverFrames::scan(
        *generatedMovie(), times, 8, [&](double f) { reports.push_back(f); }, [] { return false; }, {});
    ASSERT_FALSE(found.isEmpty());
    EXPECT_GE(found.front().time, 4);
    EXPECT_LE(found.front().image.width(), 640);
    ASSERT_EQ(reports.size(), times.size());
    EXPECT_DOUBLE_EQ(reports.back(), 1.0);
}

TEST(CoverFramesScan, AStopGivesAnEmptyResultNeverAPartialOne)
{
    std::atomic<int> grabs {0};
    int asked = 0;
    // The first three questions are answered no and the fourth yes, so three frames have been
    // grabbed by then and are thrown away.
    const QList<CoverCandidate> found = CoverFrames::scan(
        *generatedMovie(&grabs), CoverFrames::times(0, 10, 8), 8, {}, [&] { return ++asked > 3; }, {});
    EXPECT_TRUE(found.isEmpty());
    EXPECT_EQ(grabs.load(), 3) << "the stop test comes before each request";
}

// Past the last picture the movie is black: a scan over it never offers a black frame, and a
// dark but real picture still counts.
TEST(CoverFramesScan, BlackFramesAreNeverOffered)
{
    const auto movie = std::make_shared<CoverMovie>(QSize(1280, 720), [](int maxSide) -> CoverMovie::Grab {
        return [maxSide](double t) {
            const int w = std::min(maxSide, 1280);
            const int h = w * 720 / 1280;
            return t < 8 ? busy(w, h) : filled(w, h, Qt::black);
        };
    });
    // Well over half of the 32 times lie past 8 s, so black frames are plentiful. Progress, stop
    // test and detector may all be left empty.
    const QList<CoverCandidate> found
        = CoverFrames::scan(*movie, CoverFrames::times(0, 31.3, 32), 8, {}, {}, {});
    ASSERT_FALSE(found.isEmpty());
    for (const CoverCandidate& c : found)
        EXPECT_LT(c.time, 8) << "a black frame was offered";

    const struct {
        const char* label;
        QColor colour;
        bool blank;
    } cases[] = {
        {"black", Qt::black, true},
        {"near black", QColor(10, 10, 10), true},
        {"dark grey", QColor(40, 40, 40), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CoverFrames::blank(filled(320, 180, c.colour)), c.blank) << c.label;
    QImage night = filled(320, 180, Qt::black);
    QPainter(&night).fillRect(140, 60, 40, 40, QColor(230, 200, 90)); // a lit window, 2.8 % of it
    // Averaged over the picture this is darker than the near black case above, yet it is not
    // blank: a small bright part is enough, and a test of mean brightness would not do.
    EXPECT_FALSE(CoverFrames::blank(night));
    EXPECT_TRUE(CoverFrames::blank(QImage()));
}

} // namespace
} // namespace tx
