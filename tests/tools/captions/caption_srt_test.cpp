/*
 * Checks the writing and reading of SRT subtitles: times, whole cues, and the decoding of a file's
 * bytes. The writer sorts, numbers and trims captions, while the reader takes what it can from
 * untidy text and leaves out cues it cannot use. The round trip ties the two together and shows
 * what is lost on the way: outer spaces, parts of a millisecond, and text after a blank line.
 */
#include "tools/captions/caption_srt.h"

#include <gtest/gtest.h>

namespace tx::Captions {
namespace {

// Builds a title clip with the text both as its name and in its title settings, so the two agree
// as they do on a real caption. The settings must be created before the text can be set.
Clip caption(const QString& text, double start, double duration)
{
    Clip c;
    c.kind = Clip::ClipKind::title;
    c.name = text;
    c.start = start;
    c.duration = duration;
    c.title = TitleSettings {};
    c.title->text = text;
    return c;
}

TEST(SrtTime, WritesRoundedMillisecondsAndLongHours)
{
    // Rounding has to come before the split into fields: 59.9996 s becomes 60.000 and carries into
    // the minute, instead of showing 60 seconds. Times below zero become zero, and 360000 s is 100
    // hours, written in three digits.
    const std::pair<double, const char*> cases[] = {{0, "00:00:00,000"}, {3723.4567, "01:02:03,457"},
        {59.9996, "00:01:00,000"}, {-2, "00:00:00,000"}, {360000, "100:00:00,000"}};
    for (const auto& [t, text] : cases)
        EXPECT_EQ(srtTime(t), QString::fromLatin1(text)) << t;
}

TEST(SrtTime, ReadsOnlyPlainDecimals)
{
    // Two or three fields are accepted, so "02:03,5" is 2 * 60 + 3.5 = 123.5. Infinity, nan,
    // hexadecimal and exponents are refused even though general number parsers often take them; a
    // sign on the seconds is allowed.
    const std::pair<const char*, std::optional<double>> cases[] = {{"00:00:01,500", 1.5},
        {"01:02:03.25", 3723.25}, {"02:03,5", 123.5}, {"1:2:3", 3723}, {" \t00:00:01,500 ", 1.5},
        {"5", std::nullopt}, {"1:2:3:4", std::nullopt}, {"00:xx:01", std::nullopt}, {"0:inf", std::nullopt},
        {"0:nan", std::nullopt}, {"0:0x10", std::nullopt}, {"0:1e3", std::nullopt}, {"0:-1", -1.0},
        {"0:.", std::nullopt}, {"0:+2.5", 2.5}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseSRTTime(QString::fromLatin1(text)), expected) << text;
}

TEST(SrtWriter, WritesCuesInStartOrderWithLineFeeds)
{
    // Given out of order, the captions are numbered by start, not by position. The end is start
    // plus duration: 0.5 + 1.25 = 1.75.
    const QString text = srt({caption(" second ", 2, 1), caption("first", 0.5, 1.25)});
    EXPECT_EQ(text,
        QStringLiteral(
            "1\n00:00:00,500 --> 00:00:01,750\nfirst\n\n2\n00:00:02,000 --> 00:00:03,000\nsecond\n\n"));
    EXPECT_TRUE(srt({}).isEmpty());
}

TEST(SrtReader, ReadsWhatItCanAndSkipsTheRest)
{
    // The literal is split after the byte order mark because a following "1" would be read as
    // another digit of the escape.
    const QString text
        = QStringLiteral("\xFEFF"
                         "1\r\n00:00:05,000 --> 00:00:06,000 X1:10 Y1:20\r\n<i>later</i> {\\an8}cue\r\n\r\n"
                         "7\n"
                         "\n"
                         "00:00:01,000 --> 00:00:02,000\nno number\nsecond line\n\n"
                         "00:00:03,000 --> 00:00:03,000\nzero length\n\n"
                         "00:00:04,000 --> 00:00:04,500\n<b></b>\n\n"
                         "00:00:0x,000 --> 00:00:04,500\nbad time\n\n"
                         "00:00:07,000 --> 00:00:08,000\nmerged\n00:00:09,000 --> 00:00:10,000\ntail\n");
    const QList<Line> lines = parseSRT(text);
    ASSERT_EQ(lines.size(), 3);
    // The cue at 1 s comes first although the file has it after the one at 5 s: the result is
    // sorted by start.
    EXPECT_EQ(lines[0].text, QStringLiteral("no number\nsecond line"));
    EXPECT_DOUBLE_EQ(lines[0].start, 1);
    EXPECT_EQ(lines[1].text, QStringLiteral("later cue"));
    EXPECT_DOUBLE_EQ(lines[1].end, 6);
    // Without a blank line between them the second cue is not seen as one, and its time line stays
    // as text of the first.
    EXPECT_EQ(lines[2].text, QStringLiteral("merged\n00:00:09,000 --> 00:00:10,000\ntail"));
    EXPECT_TRUE(lines[2].words.isEmpty());
}

TEST(SrtReader, AnInfiniteTimeIsRefused)
{
    EXPECT_TRUE(parseSRT(QStringLiteral("0:00 --> 0:inf\nforever\n")).isEmpty());
}

TEST(SrtReader, RoundTripKeepsTrimmedTextAndMilliseconds)
{
    // The blank line inside the first caption ends its cue for the reader, so "two" is lost. Its
    // start of 1.2344 is written as 1.234.
    const QList<Line> lines = parseSRT(srt({caption("one\n\ntwo", 1.2344, 2), caption("  b ", 4, 0.5)}));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].text, QStringLiteral("one"));
    EXPECT_NEAR(lines[0].start, 1.234, 1e-9);
    EXPECT_NEAR(lines[0].end, 3.234, 1e-9);
    EXPECT_EQ(lines[1].text, QStringLiteral("b"));
}

TEST(SrtDecoding, FallsBackToLatin1)
{
    const QByteArray latin1("1\n00:00:01,000 --> 00:00:02,000\nCaf\xe9 cr\xe8me\n");
    EXPECT_EQ(parseSRT(decodeSRT(latin1)).front().text, QString::fromUtf8("Café crème"));
    // Text that is valid UTF-8 must not take the fallback, which would turn the last letter into
    // two characters.
    EXPECT_EQ(decodeSRT(QString::fromUtf8("Café").toUtf8()), QString::fromUtf8("Café"));
}

} // namespace
} // namespace tx::Captions
