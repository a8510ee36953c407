/*
 * Checks how a waveform becomes an outline, how sample levels map to a decibel scale, and how the
 * clip view paints the result. Tables of ranges stand for the audio: one helper turns a table into
 * a lookup by time span, and another wraps that lookup in a shape with a start and a length. The
 * geometry tests then compare points of the outline, and the view test compares the alpha of
 * rendered pixels.
 */
#include "kit_test_support.h"

#include "ui/kit/clip_waveform.h"
#include "ui/kit/wave_shape.h"

#include <cmath>

namespace tx::test {

namespace {

// A waveform of 100 buckets a second; beyond the end the last bucket repeats.
WaveShape::RangeFn buckets(QList<WaveRange> table)
{
    // The table is captured by value, because the function is called after the helper has
    // returned.
    return [table](double from, double to) {
        const auto at = [&](double t) {
            // A time of 0.017 s gives bucket 1, and times outside the table are held at its first
            // or last bucket. The table must not be empty here, as the upper bound would then be
            // -1, below the lower one.
            return std::clamp(qsizetype(std::floor(t * 100)), qsizetype(0), table.size() - 1);
        };
        // The extremes start the wrong way round, so the first bucket read replaces both.
        WaveRange r {1, -1, 0};
        // The tiny step back keeps the end exclusive: 0 to 0.01 s reads bucket 0 alone, not bucket
        // 1 as well. The outer max makes sure that an empty span still reads one bucket.
        for (qsizetype i = at(from); i <= std::max(at(from), at(to - 1e-9)); ++i) {
            r.min = std::min(r.min, table[i].min);
            r.max = std::max(r.max, table[i].max);
            r.rms = std::max(r.rms, table[i].rms);
        }
        return r;
    };
}

WaveShape shape(QList<WaveRange> table, double start, double length, bool coreOnly = false)
{
    return WaveShape {int(table.size()), buckets(table), start, length, coreOnly};
}

struct ColumnCase {
    const char* label;
    double width;
    int columns;
};

class WaveColumns : public ::testing::TestWithParam<ColumnCase> { };

TEST_P(WaveColumns, OneColumnPerPointBetweenTwoAnd4000)
{
    const WaveShape s = shape({{-0.5f, 0.5f, 0.2f}}, 0, 1);
    const auto outline = s.outline(QRectF(0, 0, GetParam().width, 40));
    EXPECT_EQ(outline.top.size(), GetParam().columns);
    EXPECT_EQ(outline.bottom.size(), GetParam().columns);
    // An outline without columns has no first or last point to read. At 10000 points and 4000
    // columns a column is 2.5 wide, so the last one starts at 9997.5.
    if (!outline.top.isEmpty()) {
        EXPECT_DOUBLE_EQ(outline.top.front().x(), 0);
        // Spread over the full width: the last column starts one column before the right edge.
        EXPECT_NEAR(outline.top.back().x(), GetParam().width - GetParam().width / GetParam().columns, 1e-9);
    }
}

// A width of 1 gives nothing, 1.5 is raised to the least count of 2, 120.7 drops its fraction, and
// 10000 stops at the cap of 4000.
INSTANTIATE_TEST_SUITE_P(Widths, WaveColumns,
    ::testing::Values(ColumnCase {"onePointWide", 1, 0}, ColumnCase {"oneAndAHalf", 1.5, 2},
        ColumnCase {"ordinary", 120.7, 120}, ColumnCase {"veryWide", 10000, 4000}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(WaveShape, NothingToDrawWithoutBucketsLengthOrHeight)
{
    EXPECT_TRUE(shape({}, 0, 1).path(QRectF(0, 0, 100, 40)).isEmpty());
    EXPECT_TRUE(shape({{-1, 1, 1}}, 0, 0).path(QRectF(0, 0, 100, 40)).isEmpty());
    // One point is kept free above and below the wave, so a height of 2 leaves no room while 2.5
    // leaves a quarter point each way.
    EXPECT_TRUE(shape({{-1, 1, 1}}, 0, 1).path(QRectF(0, 0, 100, 2)).isEmpty());
    EXPECT_FALSE(shape({{-1, 1, 1}}, 0, 1).path(QRectF(0, 0, 100, 2.5)).isEmpty());
}

TEST(WaveShape, PeaksGoUpLoudnessIsSymmetricSilenceIsAOnePointBand)
{
    // 0.0-0.5 s: a loud stretch (peaks −0.5 / +1.0, rms 0.4); 0.5-1 s: silence.
    QList<WaveRange> table;
    for (int i = 0; i < 50; ++i)
        table << WaveRange {-0.5f, 1.0f, 0.4f};
    for (int i = 0; i < 50; ++i)
        table << WaveRange {0, 0, 0};
    // A hundred points over a hundred buckets puts one bucket in each column, so column 0 is loud
    // and column 80, at 0.8 s, is silent.
    const QRectF rect(10, 100, 100, 42); // midY 121, half 20
    const auto peaks = shape(table, 0, 1).outline(rect);
    EXPECT_DOUBLE_EQ(peaks.top[0].y(), 121 - 20);
    EXPECT_DOUBLE_EQ(peaks.bottom[0].y(), 121 + 10);
    EXPECT_DOUBLE_EQ(peaks.top[0].x(), 10);
    EXPECT_DOUBLE_EQ(peaks.top[80].y(), 120.5);
    EXPECT_DOUBLE_EQ(peaks.bottom[80].y(), 121.5);

    // The core uses only the rms, mirrored about the middle: 0.4 * 20 = 8 each way. In silence it
    // shrinks to no height, unlike the peaks, which keep half a point each way.
    const auto core = shape(table, 0, 1, true).outline(rect);
    EXPECT_NEAR(core.top[0].y(), 121 - 8, 1e-5); // float samples
    EXPECT_NEAR(core.bottom[0].y(), 121 + 8, 1e-5);
    EXPECT_DOUBLE_EQ(core.top[80].y(), 121);
    EXPECT_DOUBLE_EQ(core.bottom[80].y(), 121);

    // The closed outline runs along the top, then back along the bottom.
    const QPainterPath path = shape(table, 0, 1).path(rect);
    // A hundred points along the top, a hundred back along the bottom and one line to close.
    // Element 100 is thus the first of the way back, the rightmost bottom point.
    EXPECT_EQ(path.elementCount(), 2 * 100 + 1);
    EXPECT_EQ(QPointF(path.elementAt(100)), peaks.bottom.back());
}

TEST(WaveShape, ASpanBeyondTheEndRepeatsTheLastBucket)
{
    // The table covers 0.02 s and the span starts at 5 s, so the second bucket answers throughout:
    // its peak of 0.3 over a half height of 10 puts the top at 11 - 3 = 8.
    const auto o = shape({{-0.2f, 0.6f, 0.3f}, {-0.1f, 0.3f, 0.1f}}, 5, 2).outline(QRectF(0, 0, 10, 22));
    for (const QPointF& p : o.top)
        EXPECT_NEAR(p.y(), 11 - 0.3 * 10, 1e-5);
}

TEST(WaveShape, TheTimelineShowsLevelsInDecibelsOverSixty)
{
    // Half of full scale is about -6.02 dB, shown as 1 - 6.02 / 60 = 0.8997. The sign is kept, -60
    // dB and quieter show as 0, levels above 1 are held at 1, and a NaN counts as silence.
    const struct {
        float sample;
        float shown;
    } cases[] = {{1, 1}, {-1, -1}, {0.5f, 1 - 6.0206f / 60}, {0.125f, 1 - 18.0618f / 60},
        {-0.125f, -(1 - 18.0618f / 60)}, {0.001f, 0}, {1e-6f, 0}, {0, 0}, {2, 1}, {std::nanf(""), 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(WaveShape::shownLevel(c.sample), c.shown, 1e-4) << c.sample;
    const WaveRange r = WaveShape::shownLevels({-0.125f, 0.5f, 0.1f});
    EXPECT_NEAR(r.min, -0.6990, 1e-4);
    EXPECT_NEAR(r.max, 0.8997, 1e-4);
    EXPECT_NEAR(r.rms, 2.0 / 3, 1e-4);
}

TEST(ClipWaveform, EmptyWaveDrawsOnlyTheCentreLineAndIgnoresTheMouse)
{
    ClipWaveform view;
    EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
    view.setWave(0, {}, 0, 1);
    const QImage empty = view.render(QSize(60, 20)).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(empty.pixel(30, 3)), 0);
    EXPECT_GT(qAlpha(empty.pixel(30, 10)), 0); // the line at half the height

    QList<WaveRange> loud(100, WaveRange {-1, 1, 0.5f});
    view.setWave(100, buckets(loud), 0, 1);
    // An opaque colour, so the alpha measured below comes from the two layers alone: about 115 for
    // the envelope, and 0.9175 * 255, about 234, where the core lies over it.
    view.setColor(Qt::white);
    const QImage drawn = view.render(QSize(60, 20)).convertToFormat(QImage::Format_ARGB32);
    EXPECT_NEAR(qAlpha(drawn.pixel(30, 2)), 0.45 * 255, 3); // envelope only
    EXPECT_NEAR(qAlpha(drawn.pixel(30, 7)), (0.85 + 0.45 * 0.15) * 255, 3); // core over envelope
}

} // namespace

} // namespace tx::test
