/*
 * Tests three small helpers that need no widget: text payloads made of a kind and a value, the
 * choice of a track's colour, and the counting of presses that belong together. Payloads and click
 * series run from tables whose labels name the tests. The colour test changes two tracks step by
 * step, so its later checks depend on the index set before them.
 */
#include "ui/kit/click_counter.h"
#include "ui/kit/payload.h"
#include "ui/kit/track_palette.h"

#include <gtest/gtest.h>

namespace tx {

namespace {

// An expected nullopt means the text must be refused; otherwise the pair holds the parts before
// and after the colon.
struct PayloadCase {
    const char* label;
    QString text;
    std::optional<std::pair<QString, QString>> expected;
};

class PayloadParse : public ::testing::TestWithParam<PayloadCase> { };

// Later colons stay in the value, so fx:a:b gives fx and a:b. Both parts must be non-empty: ::x is
// refused because its first colon leaves nothing in front.
TEST_P(PayloadParse, SplitsAtTheFirstColonOnly)
{
    EXPECT_EQ(Payload::parse(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Strings, PayloadParse,
    ::testing::Values(PayloadCase {"media", "media:ABC", std::pair<QString, QString> {"media", "ABC"}},
        PayloadCase {"valueWithColons", "fx:a:b", std::pair<QString, QString> {"fx", "a:b"}},
        PayloadCase {
            "transition", "tr:t.cross-dissolve", std::pair<QString, QString> {"tr", "t.cross-dissolve"}},
        PayloadCase {"unknownKindPassesThrough", "x:y", std::pair<QString, QString> {"x", "y"}},
        PayloadCase {"nothingAfter", "fx:", std::nullopt}, PayloadCase {"nothingBefore", ":x", std::nullopt},
        PayloadCase {"noColon", "x", std::nullopt}, PayloadCase {"empty", "", std::nullopt},
        PayloadCase {"onlyColon", ":", std::nullopt},
        PayloadCase {"leadingDoubleColon", "::x", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Payload, MediaIdentifiersAreStrictUuidsInAnyCase)
{
    const QUuid id = QUuid::createUuid();
    const QString upper = id.toString(QUuid::WithoutBraces).toUpper();
    EXPECT_EQ(Payload::make(id), "media:" + upper);
    const auto parsed = Payload::parse(Payload::make(id));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(Payload::parseUuid(parsed->second), id);
    EXPECT_EQ(Payload::parseUuid(upper.toLower()), id);
    // Each bad form breaks one rule: no braces or outer spaces, exactly 36 characters, a hyphen at
    // position 8, hex digits only, not empty. QUuid's own parser accepts braces, so the check has
    // to be stricter than that. The copies are needed because replace changes a string in place.
    for (const QString& bad : {"{" + upper + "}", upper + " ", " " + upper, upper.left(35), upper + "0",
             QString(upper).replace(8, 1, "_"), QString(upper).replace(0, 1, "G"), QString()})
        EXPECT_FALSE(Payload::parseUuid(bad)) << bad.toStdString();
}

TEST(TrackPalette, ValidIndexWinsElseTheLookColourOfTheKind)
{
    ASSERT_EQ(TrackPalette::names().size(), 8);
    ASSERT_EQ(TrackPalette::colors().size(), 8);
    EXPECT_EQ(TrackPalette::names()[2], "Amber");
    EXPECT_EQ(TrackPalette::colors()[2], Look::c(0xC98A1E));

    Track video;
    video.kind = TrackKind::video;
    Track audio;
    audio.kind = TrackKind::audio;
    EXPECT_EQ(TrackPalette::color(video, Look::studio()), Look::studio().video);
    EXPECT_EQ(TrackPalette::color(audio, Look::studio()), Look::studio().audio);
    // A theme change moves tracks without an index, not those with one.
    EXPECT_EQ(TrackPalette::color(video, Look::crimson()), Look::crimson().video);
    // Valid indexes run from 0 to 7; anything else must fall back to the look's colour instead of
    // reading outside the list.
    for (std::int64_t bad : {-1LL, 8LL, 1000LL}) {
        video.colorIndex = bad;
        EXPECT_EQ(TrackPalette::color(video, Look::ice()), Look::ice().video) << bad;
    }
    audio.colorIndex = 7;
    EXPECT_EQ(TrackPalette::color(audio, Look::studio()), Look::c(0x5B6577));
    EXPECT_EQ(TrackPalette::color(audio, Look::crimson()), Look::c(0x5B6577));
}

// The presses must not be empty, since the test reads the last count.
struct ClickCase {
    const char* label;
    QList<std::pair<unsigned long long, QPointF>> presses; // timestamp ms, position
    QList<int> counts;
};

class ClickSeries : public ::testing::TestWithParam<ClickCase> { };

TEST_P(ClickSeries, CountsPressesCloseInTimeAndPlace)
{
    // Presses pair up within 400 ms and a distance of 5: 300 ms and 1 apart count 1, 2, while 401
    // ms or a distance of 20 starts again at 1.
    ClickCounter counter(400, 5);
    QList<int> counts;
    for (const auto& [t, at] : GetParam().presses)
        counts << counter.press(t, at);
    EXPECT_EQ(counts, GetParam().counts);
    EXPECT_EQ(counter.isDoubleClick(), counts.last() >= 2);
}

// The timestamps are unsigned, so 900 - 1000 would wrap around; a press with an earlier time has
// to start a new series.
INSTANTIATE_TEST_SUITE_P(Series, ClickSeries,
    ::testing::Values(ClickCase {"single", {{1000, {10, 10}}}, {1}},
        ClickCase {"double", {{1000, {10, 10}}, {1300, {11, 10}}}, {1, 2}},
        ClickCase {"tripleCountsAsDouble", {{1000, {10, 10}}, {1200, {10, 10}}, {1400, {10, 10}}}, {1, 2, 3}},
        ClickCase {"tooSlow", {{1000, {10, 10}}, {1401, {10, 10}}}, {1, 1}},
        ClickCase {"tooFar", {{1000, {10, 10}}, {1100, {30, 10}}}, {1, 1}},
        ClickCase {"clockBackwards", {{1000, {10, 10}}, {900, {10, 10}}}, {1, 1}}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace

} // namespace tx
