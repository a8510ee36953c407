/*
 * Checks the conversion between seconds and timecode text in both directions. Two tables cover
 * formatting and parsing, odd rates and refused input among them, and a last test feeds formatted
 * text back into the parser to show that the two agree on where a frame starts.
 */
#include "editor/timecode.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace tx {

namespace {

struct StringCase {
    double seconds;
    int fps;
    const char* expected;
};

struct ParseCase {
    const char* text;
    int fps;
    // Empty means that the text must be refused, which differs from an expected 0 s.
    std::optional<double> expected;
};

} // namespace

TEST(Timecode, FormatsHoursMinutesSecondsAndFrames)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Part frames are dropped, not rounded: 3725.5 s at 25 fps has 12.5 frames and shows 12, and
    // 59.999 s stays on frame 29 instead of turning into a full minute.
    const StringCase cases[] = {
        {0, 30, "00:00:00:00"},
        {90.4, 30, "00:01:30:12"},
        {3725.5, 25, "01:02:05:12"},
        {-3, 30, "00:00:00:00"},
        {std::nan(""), 30, "00:00:00:00"},
        {-inf, 30, "00:00:00:00"},
        {360000, 30, "100:00:00:00"},
        {59.999, 30, "00:00:59:29"},
        // A rate of 0 or below counts as 1 fps instead of dividing by zero.
        {12.5, 0, "00:00:12:00"},
        {12.5, -24, "00:00:12:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Timecode::string(c.seconds, c.fps).toStdString(), c.expected) << c.seconds << " @" << c.fps;
}

TEST(Timecode, ParsesTheFormsUsersType)
{
    // Two fields are minutes and seconds; from three on, the last one counts frames. So "1:30:12"
    // is 60 + 30 + 12/30 = 90.4 s. "1e308:0" is refused because its minutes, finite as typed,
    // overflow once multiplied by 60.
    const ParseCase cases[] = {
        {"90", 30, 90.0},
        {"1.5", 30, 1.5},
        {"-2", 30, -2.0},
        {"1e1", 30, 10.0},
        {"1:30", 30, 90.0},
        {"1;30", 30, 90.0},
        {"  1:30\t", 30, 90.0},
        {"1::30", 30, 90.0},
        {"1:30:12", 30, 90.4},
        {"00:01:30:12", 30, 90.4},
        {"00;01:30;12", 30, 90.4},
        {"0:75", 30, 75.0},
        {"0:0:45", 30, 1.5},
        {"1:0:-1", 1, 59.0},
        {"0:0:3", 1, 3.0}, // a rate of 1 or less divides frames by 1
        {"0:0:3", 0, 3.0},
        {"0:0:3", -5, 3.0},
        {"1: 30", 30, std::nullopt},
        {"1:2:3:4:5", 30, std::nullopt},
        {"abc", 30, std::nullopt},
        {"1:ab", 30, std::nullopt},
        {"", 30, std::nullopt},
        {"   ", 30, std::nullopt},
        {":30", 30, std::nullopt},
        {"30:", 30, std::nullopt},
        {"inf", 30, std::nullopt},
        {"nan", 30, std::nullopt},
        {"-inf", 30, std::nullopt},
        {"1:inf", 30, std::nullopt},
        {"0x10", 30, std::nullopt},
        {"1e400", 30, std::nullopt},
        {"1e308:0", 30, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = Timecode::parse(QString::fromUtf8(c.text), c.fps);
        if (!c.expected) {
            EXPECT_FALSE(got.has_value()) << '"' << c.text << "\" gave " << got.value_or(0);
        } else {
            ASSERT_TRUE(got.has_value()) << '"' << c.text << '"';
            EXPECT_NEAR(*got, *c.expected, 1e-9) << '"' << c.text << '"';
        }
    }
}

TEST(Timecode, FormattedTimesParseBackToTheStartOfTheirFrame)
{
    for (double t : {0.0, 1.0, 90.4, 3725.52, 7199.99}) {
        const auto back = Timecode::parse(Timecode::string(t, 25), 25);
        ASSERT_TRUE(back);
        // 7199.99 s is 179999.75 frames, so it comes back as 179999 / 25 = 7199.96 s.
        EXPECT_NEAR(*back, std::floor(t * 25) / 25, 1e-9) << t;
    }
}

} // namespace tx
