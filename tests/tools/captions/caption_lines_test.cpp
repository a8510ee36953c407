/*
 * Checks how timed words become caption lines and how long each line stays on screen. Grouping
 * sorts the words and breaks them at pauses, punctuation and limits of length and count. Settling,
 * single-word display and untangling then move the ends of lines so that they can be read and do
 * not run into each other more than needed. Most cases sit exactly on a limit or just past it, so
 * a change from "over" to "at least" shows up here.
 */
#include "tools/captions/caption_lines.h"

#include <gtest/gtest.h>

namespace tx::Captions {
namespace {

// Word i starts at i * step, so the defaults leave a gap of 0.05 s between words, too short to
// count as a pause.
QList<Word> evenWords(int n, double step = 0.3, double length = 0.25)
{
    QList<Word> words;
    for (int i = 0; i < n; ++i)
        words.append({QStringLiteral("w%1").arg(i), i * step, i * step + length});
    return words;
}

// Reduces the lines to their number of words, so a test can state the expected split as one list.
QList<int> wordCounts(const QList<Line>& lines)
{
    QList<int> counts;
    for (const Line& l : lines)
        counts.append(int(l.words.size()));
    return counts;
}

TEST(CaptionPunctuation, SentenceAndClauseEndsReadTheLastCharacterOnly)
{
    struct Case {
        const char* text;
        bool sentence;
        bool clause;
    };
    // The closing quote in "done." hides the full stop, so that text ends neither a sentence nor a
    // clause. The ideographic full stop counts as a sentence end, the long dash as a clause end.
    const Case cases[]
        = {{"", false, false}, {"done.", true, false}, {"why?", true, false}, {"so\u2026", true, false},
            {"\u3002", true, false}, {"yes,", false, true}, {"wait\u2014", false, true},
            {"\"done.\"", false, false}, {"plain", false, false}, {"a;", false, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(endsSentence(QString::fromUtf8(c.text)), c.sentence) << c.text;
        EXPECT_EQ(endsClause(QString::fromUtf8(c.text)), c.clause) << c.text;
    }
}

TEST(CaptionGroup, EmptyInputsGiveNoLines)
{
    EXPECT_TRUE(group({}, 32).isEmpty());
    // Words without text are dropped rather than making a blank line.
    EXPECT_TRUE(group({{QString(), 0, 1}, {QString(), 1, 2}}, 32).isEmpty());
}

TEST(CaptionGroup, EightWordsSplitSevenAndOneThenTheOrphanTakesAWord)
{
    // The text is 23 characters, well under 40, so the limit of seven words makes the break. That
    // leaves w7 alone, and w6 moves down to join it.
    const QList<Line> lines = group(evenWords(8), 40);
    EXPECT_EQ(wordCounts(lines), (QList<int> {6, 2}));
    EXPECT_EQ(lines[1].text, QStringLiteral("w6 w7"));
}

TEST(CaptionGroup, OutOfOrderWordsAreSortedAndEqualStartsKeepTheirOrder)
{
    // The words a and b both start at 1, so the sort must be stable to keep a first.
    const QList<Word> words {{"c", 1.3, 1.5}, {"a", 1, 1.2}, {"b", 1, 1.2}};
    const QList<Line> lines = group(words, 40);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].text, QStringLiteral("a b c"));
}

TEST(CaptionGroup, PauseEqualToTheLimitKeepsTheLineJustOverSplits)
{
    // The pause is 1.0 - 0.5, and these values are exact in binary, so it equals the limit without
    // rounding error.
    EXPECT_EQ(group({{"a", 0, 0.5}, {"b", 1.0, 1.2}}, 40, 7, 0.5).size(), 1);
    EXPECT_EQ(group({{"a", 0, 0.5}, {"b", 1.0001, 1.2}}, 40, 7, 0.5).size(), 2);
}

TEST(CaptionGroup, ExactlyMaxCharsFitsOneMoreSplits)
{
    // "abcd efgh" is 9 characters.
    EXPECT_EQ(group({{"abcd", 0, 0.2}, {"efgh", 0.3, 0.5}}, 9).size(), 1);
    // The space counts too: "abcd efghi" is 10 characters.
    EXPECT_EQ(group({{"abcd", 0, 0.2}, {"efghi", 0.3, 0.5}}, 9).size(), 2);
}

TEST(CaptionGroup, ALongWordIsALineOfItsOwn)
{
    // The word has 15 characters against a limit of 8 and is kept whole, not cut. The lone "so"
    // takes nothing from it, as that would leave an empty line.
    const QList<Line> lines = group({{"extraordinarily", 0, 0.5}, {"so", 0.6, 0.7}}, 8);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].text, QStringLiteral("extraordinarily"));
}

TEST(CaptionGroup, CommaClosesFromThreeWordsFullStopAlways)
{
    // A comma on the first word does not close the line; on the third word, as below, it does.
    // There "d" stays alone, unlike the last word of the eight-word case.
    EXPECT_EQ(wordCounts(group({{"a,", 0, 0.1}, {"b", 0.2, 0.3}, {"c", 0.4, 0.5}}, 40)), (QList<int> {3}));
    EXPECT_EQ(wordCounts(group({{"a", 0, 0.1}, {"b", 0.2, 0.3}, {"c,", 0.4, 0.5}, {"d", 0.6, 0.7}}, 40)),
        (QList<int> {3, 1}));
    EXPECT_EQ(wordCounts(group({{"a.", 0, 0.1}, {"b", 0.2, 0.3}}, 40)), (QList<int> {1, 1}));
}

TEST(CaptionSettle, MinimumOnScreenHoldAndEnd)
{
    // 0.2 s followed 2 s later: shown 0.7 s.
    QList<Line> lines = settle({{"a", 0, 0.2, {}}, {"b", 2.2, 2.5, {}}}, 0.7, 0.25, std::nullopt);
    EXPECT_DOUBLE_EQ(lines[0].end, 0.7);
    // Followed 0.1 s later: held to the next start.
    lines = settle({{"a", 0, 0.2, {}}, {"b", 0.3, 0.5, {}}}, 0.7, 0.25, std::nullopt);
    // The next line wins over the minimum: 0.7 s would run into b, so a stops at 0.3.
    EXPECT_DOUBLE_EQ(lines[0].end, 0.3);
    // An end limit cuts, but a line never gets shorter than 0.05 s.
    lines = settle({{"a", 0, 0.2, {}}, {"b", 4.98, 5.5, {}}}, 0.7, 0.25, 5.0);
    // The limit of 5.0 would leave b only 0.02 s, so the floor applies and b ends at 5.03, past
    // the limit.
    EXPECT_DOUBLE_EQ(lines[1].end, 4.98 + 0.05);
    EXPECT_DOUBLE_EQ(lines[0].end, 0.7);
}

TEST(CaptionSingleWords, ShowsEachWordAtLeastAThirdOfASecondAndBridgesShortGaps)
{
    const QList<Line> lines = singleWords({{"a", 0, 0.1}, {"b", 0.5, 0.6}, {"c", 2.0, 2.1}}, std::nullopt);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_DOUBLE_EQ(lines[0].end, 0.5); // a gap of 0.4 s is bridged
    // The gap to c is 1.4 s, too long to bridge, so b gets just the minimum: 0.5 + 0.3.
    EXPECT_DOUBLE_EQ(lines[1].end, 0.8); // 0.3 s minimum
    EXPECT_DOUBLE_EQ(lines[2].end, 2.3);
}

TEST(CaptionUntangle, CutsOverlapsButKeepsATenthOfASecond)
{
    // Lines are sorted by start first; a then ends where b begins.
    QList<Line> lines = untangle({{"b", 1.0, 1.5, {}}, {"a", 0, 2, {}}});
    EXPECT_EQ(lines[0].text, QStringLiteral("a"));
    EXPECT_DOUBLE_EQ(lines[0].end, 1.0);
    lines = untangle({{"a", 0, 2, {}}, {"b", 0.05, 1.5, {}}});
    // Cutting at b's start would leave 0.05 s, so a keeps 0.1 s and overlaps b by the rest.
    EXPECT_DOUBLE_EQ(lines[0].end, 0.1);
}

} // namespace
} // namespace tx::Captions
