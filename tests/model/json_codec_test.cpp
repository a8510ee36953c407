/*
 * Exercises the JSON codec through a small struct whose members are listed once, in the fields
 * template. That list sets the order in which encodeJson writes them and the names that decodeJson
 * puts in its error paths. decodeJson reports bad input by throwing JsonError, while tryDecodeJson
 * gives an empty result for the same text. The remaining tests cover whole numbers, numbers that
 * are not finite and escaped slashes.
 */
#include "model/json_codec.h"

#include <gtest/gtest.h>
#include <limits>

namespace tx {
namespace {

// A stored format as a store outside the document would write one.
struct Sample {
    QString name;
    std::optional<double> gain;
    std::uint32_t colour = 0;
    std::map<std::string, double, std::less<>> params;
    friend bool operator==(const Sample&, const Sample&) = default;
};

// A req member must be present and not null, while an opt member may be either missing or null.
// IntegerToken makes colour accept just numbers written as integers, so 1.0 is refused although
// its value is whole.
template <class V> void fields(V& v, Sample& s)
{
    v.req("name", s.name);
    v.opt("gain", s.gain);
    v.req("colour", s.colour, jsonfields::IntegerToken {});
    v.req("params", s.params);
}

TX_JSON_FIELDS(Sample)

TEST(JsonCodec, AStoredFormatIsWrittenInListOrderAndReadBack)
{
    // std::string compares its characters as unsigned bytes, so the key starting with 0xC3 comes
    // after "z" (0x7A). 0xFFAE2E is 16756270 in decimal.
    Sample s {QStringLiteral("a/b"), 0.5, 0xFFAE2E, {{"z", 1}, {"a", -2.5}, {"\xC3\xA9", 3}}};
    // Map members in the order of their UTF-8 bytes; an absent optional is left out.
    EXPECT_EQ(encodeJson(s).toStdString(),
        R"({"name":"a/b","gain":0.5,"colour":16756270,"params":{"a":-2.5,"z":1.0,"é":3.0}})");
    EXPECT_EQ(decodeJson<Sample>(encodeJson(s)), s);
    s.gain.reset();
    EXPECT_EQ(encodeJson(s).toStdString(),
        R"({"name":"a/b","colour":16756270,"params":{"a":-2.5,"z":1.0,"é":3.0}})");
    EXPECT_EQ(decodeJson<Sample>(encodeJson(s)), s);
}

TEST(JsonCodec, FaultsNameTheirPathAndLenientReadingGivesNone)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"colour":1,"params":{}})", "name: required value is missing"},
        {R"({"name":null,"colour":1,"params":{}})", "name: required value is null"},
        {R"({"name":"n","colour":1.0,"params":{}})", "colour: expected a whole number without a fraction"},
        {R"({"name":"n","colour":-1,"params":{}})", "colour: whole number out of range"},
        {R"({"name":"n","colour":4294967296,"params":{}})", "colour: whole number out of range"},
        {R"({"name":"n","colour":"1","params":{}})", "colour: expected a whole number without a fraction"},
        {R"({"name":"n","colour":1,"params":{"k":"1"}})", "params.k: expected a number"},
        {R"({"name":"n","colour":1,"params":{"k":null}})", "params.k: null is not allowed here"},
        {R"({"name":"n","colour":1,"params":[]})", "params: expected an object"},
        {R"({"name":"n","gain":"loud","colour":1,"params":{}})", "gain: expected a number"},
        {R"(["name"])", "expected an object"},
    };
    for (const auto& c : cases) {
        try {
            // The next line is reached only when nothing was thrown, which is itself a failure.
            decodeJson<Sample>(c.text);
            ADD_FAILURE() << c.text;
        } catch (const JsonError& e) {
            EXPECT_EQ(e.message().toStdString(), c.message) << c.text;
        }
        EXPECT_FALSE(tryDecodeJson<Sample>(c.text)) << c.text;
    }
    EXPECT_FALSE(tryDecodeJson<Sample>("{not json"));
    // A null optional reads as absent; members outside the list are passed over.
    const auto read
        = tryDecodeJson<Sample>(R"({"name":"n","gain":null,"colour":4294967295,"params":{},"x":[]})");
    ASSERT_TRUE(read);
    // This is the largest 32-bit unsigned value; one more, 4294967296, is refused in the table
    // above.
    EXPECT_EQ(read->colour, 4294967295u);
    EXPECT_FALSE(read->gain);
}

TEST(JsonCodec, WholeNumbersFitTheMembersType)
{
    // The third text is one above the 64-bit maximum and must be refused, not wrapped or rounded.
    // 3e2 equals 300 but is written as a floating-point number, so it is refused too.
    const struct {
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", std::nullopt},
        {"0", 0},
        {"3e2", std::nullopt},
        {"true", std::nullopt},
    };
    for (const auto& c : cases) {
        // Stays empty when read throws, so one comparison covers both accepted and refused texts.
        std::optional<std::int64_t> got;
        try {
            std::int64_t v = 0;
            jsonfields::IntegerToken::read(parseJson(c.text), v);
            got = v;
        } catch (const JsonError&) {
        }
        EXPECT_EQ(got, c.value) << c.text;
    }
}

TEST(JsonCodec, ANumberThatIsNotFiniteIsNeverWritten)
{
    // JSON has no form for infinity, so encoding must throw, and the path must lead to the map
    // key.
    Sample s {QStringLiteral("n"), std::nullopt, 1, {{"k", std::numeric_limits<double>::infinity()}}};
    try {
        encodeJson(s);
        ADD_FAILURE();
    } catch (const JsonError& e) {
        EXPECT_EQ(e.path(), QStringLiteral("params.k"));
    }
}

TEST(JsonCodec, SlashesCanBeEscapedEverywhere)
{
    Json j = Json::object();
    // The last string is a backslash and a slash. Each is escaped by itself, which gives the three
    // backslashes and the slash in the expected text.
    j["a/b"] = Json::array({"/", "x", "\\/"});
    EXPECT_EQ(dumpJsonEscapingSlashes(j).toStdString(), R"({"a\/b":["\/","x","\\\/"]})");
    EXPECT_EQ(parseJson(dumpJsonEscapingSlashes(j)), parseJson(dumpJson(j, JsonStyle::compact)));
}

} // namespace
} // namespace tx
