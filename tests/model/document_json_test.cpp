/*
 * Checks the JSON codec for projects from both sides: what it writes, what it accepts, and how it
 * reports failure. Most tests start from a fixture project, write it to JSON, edit the resulting
 * tree and pass the text back through Project::decode. Failures must return no project and an
 * error that begins with the path of the offending value. The last part feeds objects with 100,000
 * members to the readers, where a quadratic lookup shows up as a test timeout.
 */
#include "model/document_json.h"

#include "document_fixtures.h"

#include <gtest/gtest.h>

#include "model/session_meta.h"

#include <cmath>
#include <limits>
#include <string>

namespace tx {
namespace {

using nlohmann::json_pointer;

// The written text read back in its written member order.
Json projectJson(const Project& p)
{
    // The text must outlive the parse, which reads it through iterators. Malformed output would
    // make parse throw and so fail the calling test.
    const QByteArray text = encodeJson(p);
    return Json::parse(text.constBegin(), text.constEnd());
}

// Turns an edited tree back into text, so the edit goes through the same entry point as a stored
// document, parsing included.
std::optional<Project> decodeText(const Json& j, QString* error)
{
    return Project::decode(QByteArray::fromStdString(j.dump()), error);
}

// Three projects in two styles give six round trips. Each checks equality of the value and then
// equality of the bytes; the second catches a change that the comparison of projects would not
// see. The ASSERT lines stop the test before an empty optional is dereferenced.
TEST(DocumentJson, ProjectsRoundTripEqual)
{
    const Project cases[] = {Project(), test::fullProject(), test::projectWithClip(3)};
    for (const Project& p : cases) {
        for (JsonStyle style : {JsonStyle::compact, JsonStyle::sortedPretty}) {
            QString error;
            const auto bytes = Project::encode(p, style, &error);
            ASSERT_TRUE(bytes) << error.toStdString();
            const auto back = Project::decode(*bytes, &error);
            ASSERT_TRUE(back) << error.toStdString();
            EXPECT_EQ(*back, p);
            // A second pass writes the same text: nothing drifts.
            EXPECT_EQ(*Project::encode(*back, style), *bytes);
        }
    }
}

TEST(DocumentJson, AbsentOptionalsAreLeftOutAndNeverNull)
{
    // This fixture sets no optional field, so a key from the lists below can appear only if the
    // codec writes absent values.
    const Json j = projectJson(test::projectWithClip());
    for (const char* key :
        {"markers", "masterVolume", "otherSequences", "activeSequenceName", "activeSequenceID"})
        EXPECT_FALSE(j.contains(key)) << key;
    // A const tree cannot grow members on lookup, so the checks below cannot alter what they
    // inspect.
    const Json& clip = j["tracks"][2]["clips"][0];
    for (const char* key :
        {"mediaID", "transitionIn", "title", "solid", "audioFX", "gainDB", "pan", "fadeIn", "fadeOut",
            "linkID", "loopMode", "flipX", "speedCurve", "keepPitch", "reversedFrom", "smoothFrom", "smooth"})
        EXPECT_FALSE(clip.contains(key)) << key;
    for (const char* key : {"corner", "border", "borderColor", "edge"})
        EXPECT_FALSE(clip["mask"].contains(key)) << key;
    // Searches the whole text, which also covers objects not listed above. It works because no
    // name in the fixture contains "null".
    EXPECT_EQ(j.dump().find("null"), std::string::npos);
}

TEST(DocumentJson, FieldsAreWrittenInTableOrderUnlessSorted)
{
    // A default project has no optional top-level values, which leaves exactly the four required
    // members to compare.
    const Json j = projectJson(Project());
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string> {"name", "settings", "media", "tracks"}));

    // indexOf finds the first match. The media list is empty and "tracks" sorts last, so the first
    // "name" is the project's own and not that of a track.
    const QByteArray sorted = *Project::encode(Project(), JsonStyle::sortedPretty);
    EXPECT_LT(sorted.indexOf("\"media\""), sorted.indexOf("\"name\""));
    EXPECT_LT(sorted.indexOf("\"name\""), sorted.indexOf("\"settings\""));
    EXPECT_TRUE(sorted.contains('\n'));
}

TEST(DocumentJson, AbsentListDiffersFromEmptyList)
{
    Project absent = test::projectWithClip();
    // Copied before the edits, so the two projects differ only in the two lists set below.
    Project empty = absent;
    empty.tracks[2].clips[0].audioFX = QList<AudioFX> {};
    empty.markers = QList<Marker> {};
    EXPECT_NE(absent, empty);
    const Json j = projectJson(empty);
    EXPECT_EQ(j["tracks"][2]["clips"][0]["audioFX"], Json::array());
    EXPECT_EQ(j["markers"], Json::array());
    // Reading must bring back lists that are present and empty; reading [] as absent would make
    // this comparison fail.
    EXPECT_EQ(*Project::decode(encodeJson(empty)), empty);
}

TEST(DocumentJson, OptionalNullReadsAsAbsentAndUnknownKeysAreIgnored)
{
    // Starts from the full project so that each value set to null below was present before. A
    // field that reads as absent has then really been cleared by the null.
    Json j = projectJson(test::fullProject());
    j["tracks"][2]["clips"][0]["gainDB"] = nullptr;
    // The braces build an object, {"a": 1}, so an unknown member may hold nested data and not just
    // a plain value.
    j["tracks"][2]["clips"][0]["futureField"] = {{"a", 1}};
    j["masterVolume"] = nullptr;
    j["media"][0]["bookmark"] = nullptr;
    j["settings"]["hdr"] = true;
    QString error;
    const auto p = decodeText(j, &error);
    ASSERT_TRUE(p) << error.toStdString();
    EXPECT_FALSE(p->tracks[2].clips[0].gainDB.has_value());
    EXPECT_FALSE(p->masterVolume.has_value());
    EXPECT_FALSE(p->media[0].bookmark.has_value());
    // The neighbouring field keeps its value, so a null clears its own field and not the rest of
    // the clip.
    EXPECT_TRUE(p->tracks[2].clips[0].pan.has_value());
}

TEST(DocumentJson, IdentifiersAreWrittenUpperCaseAndReadInEitherCase)
{
    Marker m {QUuid::createUuid(), 1, QStringLiteral("m")};
    // 36 characters are 32 hex digits and 4 hyphens, which rules out the braces QUuid can add.
    const std::string text = toJson(m)["id"].get<std::string>();
    ASSERT_EQ(text.size(), 36u);
    EXPECT_EQ(QString::fromStdString(text), m.id.toString(QUuid::WithoutBraces).toUpper());

    // Identifiers compare by value, so the lower-case text must give a marker equal to the
    // original.
    Json lower = toJson(m);
    lower["id"] = QString::fromStdString(text).toLower().toStdString();
    Marker back;
    fromJson(lower, back);
    EXPECT_EQ(back, m);
}

TEST(DocumentJson, AVibranceStoredWithoutItsAmountKeepsTheLookItWasSavedWith)
{
    // A new effect has no "a" parameter, so its JSON lacks one too. The reader fills in 0.0 for
    // this engine, which means the effect read back is deliberately not equal to the one written.
    EffectInstance old;
    old.engine = QStringLiteral("vibrance");
    EffectInstance back;
    fromJson(toJson(old), back);
    ASSERT_TRUE(back.params.contains(QStringLiteral("a")));
    EXPECT_EQ(back.params[QStringLiteral("a")], Keyframed {0.0});

    // A stored amount, and other engines, are read as they are.
    EffectInstance set = old;
    // Reads into the same object as before, so equality also shows that the earlier 0.0 is
    // replaced by the stored 0.7.
    set.params.insert(QStringLiteral("a"), Keyframed {0.7});
    fromJson(toJson(set), back);
    EXPECT_EQ(back, set);
    EffectInstance other;
    // Equality here means that no "a" was added: the fill-in depends on the engine name.
    other.engine = QStringLiteral("gamma");
    fromJson(toJson(other), back);
    EXPECT_EQ(back, other);
}

TEST(DocumentJson, WholeNumbersAcceptAnIntegralRealAndRejectFractions)
{
    Json j = projectJson(Project());
    // Both values are stored as reals and dumped with a fraction part, as 30.0 and 1280.0, so the
    // reader meets a real where it wants a whole number. It accepts them because nothing is lost;
    // 29.97 is refused in the strict cases below.
    j["settings"]["fps"] = 30.0;
    j["settings"]["width"] = 1.28e3;
    QString error;
    const auto p = decodeText(j, &error);
    ASSERT_TRUE(p) << error.toStdString();
    EXPECT_EQ(p->settings.fps, 30);
    EXPECT_EQ(p->settings.width, 1280);
}

// One edit to an otherwise good document and the error it must cause.
struct Bad {
    const char* pointer; // JSON pointer into the full project
    // erase removes the member, while set stores the value. The two differ even for null: a
    // removed member is reported as missing, a null one as null.
    enum { erase, set } action;
    // Ignored for erase; for set, nullptr stands for a JSON null.
    Json value;
    // Compared as a prefix, so some entries stop early once the path and the kind of error are
    // clear.
    const char* message;
};

TEST(DocumentJson, StrictReadingFailsTheWholeDocumentNamingThePath)
{
    // Error paths use dots and indexes where the pointers use slashes: /tracks/2/clips/0/start is
    // reported as tracks[2].clips[0].start. The numeric cases separate three failures: 29.97 has a
    // fraction, 1e30 is whole but too large, and 18446744073709551615 (2^64 - 1) does not fit a
    // signed 64-bit integer. Enum names are matched with their exact case, so "Video" and
    // "SoftLight" fail. Each pointer must lead to something the full fixture contains, so removing
    // a field there breaks cases here.
    const Bad cases[] = {
        {"/name", Bad::erase, nullptr, "name: required value is missing"},
        {"/settings", Bad::set, nullptr, "settings: required value is null"},
        {"/tracks", Bad::erase, nullptr, "tracks: required value is missing"},
        {"/tracks", Bad::set, Json::object(), "tracks: expected an array"},
        {"/settings/fps", Bad::set, 29.97, "settings.fps: expected a whole number"},
        {"/settings/width", Bad::set, 1e30, "settings.width: whole number out of range"},
        {"/settings/height", Bad::set, 18446744073709551615ull, "settings.height: whole number out of range"},
        {"/settings/height", Bad::set, "1080", "settings.height: expected a whole number"},
        {"/settings/background/a", Bad::erase, nullptr, "settings.background.a: required value is missing"},
        {"/tracks/2/clips/0/start", Bad::set, "1.5", "tracks[2].clips[0].start: expected a number"},
        {"/tracks/2/clips/0/start", Bad::set, true, "tracks[2].clips[0].start: expected a number"},
        {"/tracks/2/clips/0/speed", Bad::erase, nullptr,
            "tracks[2].clips[0].speed: required value is missing"},
        {"/tracks/2/clips/0/mask", Bad::erase, nullptr, "tracks[2].clips[0].mask: required value is missing"},
        {"/tracks/2/clips/0/blend", Bad::erase, nullptr,
            "tracks[2].clips[0].blend: required value is missing"},
        {"/tracks/2/clips/0/muted", Bad::set, 1, "tracks[2].clips[0].muted: expected true or false"},
        {"/tracks/0/kind", Bad::set, "Video", "tracks[0].kind: \"Video\" is not a known value"},
        {"/tracks/2/clips/0/kind", Bad::set, "colour",
            "tracks[2].clips[0].kind: \"colour\" is not a known value"},
        {"/tracks/2/clips/0/blend", Bad::set, "SoftLight", "tracks[2].clips[0].blend: \"SoftLight\" is not"},
        {"/tracks/2/clips/0/key/mode", Bad::set, "Luma", "tracks[2].clips[0].key.mode: \"Luma\" is not"},
        {"/tracks/2/clips/0/key/lumaHigh", Bad::erase, nullptr, "tracks[2].clips[0].key.lumaHigh: required"},
        {"/tracks/2/clips/0/mask/shape", Bad::set, "circle", "tracks[2].clips[0].mask.shape: \"circle\""},
        {"/tracks/2/clips/0/mask/edge/1", Bad::set, "x",
            "tracks[2].clips[0].mask.edge[1]: expected a number"},
        {"/tracks/2/clips/0/title/align", Bad::set, 2.5,
            "tracks[2].clips[0].title.align: expected a whole number"},
        {"/tracks/2/clips/0/transform/x/keys", Bad::erase, nullptr,
            "tracks[2].clips[0].transform.x.keys: required value is missing"},
        {"/tracks/2/clips/0/transform/x/keys/1/smooth", Bad::set, nullptr,
            "tracks[2].clips[0].transform.x.keys[1].smooth: required value is null"},
        {"/tracks/2/clips/0/effects/0/mix", Bad::erase, nullptr,
            "tracks[2].clips[0].effects[0].mix: required"},
        {"/tracks/2/clips/0/effects/0/params/radius", Bad::set, 3.5,
            "tracks[2].clips[0].effects[0].params.radius: expected an object"},
        {"/tracks/2/clips/0/transitionIn/params", Bad::erase, nullptr,
            "tracks[2].clips[0].transitionIn.params: required value is missing"},
        {"/tracks/2/clips/0/transitionIn/params/angle", Bad::set, "90",
            "tracks[2].clips[0].transitionIn.params.angle: expected a number"},
        {"/tracks/2/clips/0/id", Bad::set, "{00000000-0000-0000-0000-000000000000}",
            "tracks[2].clips[0].id: \"{00000000-0000-0000-0000-000000000000}\" is not a valid identifier"},
        {"/tracks/2/clips/0/id", Bad::set, "not-a-uuid",
            "tracks[2].clips[0].id: \"not-a-uuid\" is not a valid"},
        {"/tracks/2/clips/0/linkID", Bad::set, 12, "tracks[2].clips[0].linkID: expected a string"},
        {"/tracks/2/clips/0/audioFX/0/kind", Bad::set, "Reverb",
            "tracks[2].clips[0].audioFX[0].kind: \"Reverb\""},
        {"/tracks/2/clips/0/audioFX/0/params", Bad::erase, nullptr,
            "tracks[2].clips[0].audioFX[0].params: required"},
        {"/tracks/2/clips/0/speedCurve/0/s", Bad::set, "fast",
            "tracks[2].clips[0].speedCurve[0].s: expected a number"},
        {"/tracks/2/clips/0/reversedFrom/speed", Bad::erase, nullptr,
            "tracks[2].clips[0].reversedFrom.speed: required value is missing"},
        {"/tracks/3/colorIndex", Bad::set, 1.5, "tracks[3].colorIndex: expected a whole number"},
        {"/tracks/3/audioFX/0/enabled", Bad::erase, nullptr, "tracks[3].audioFX[0].enabled: required"},
        {"/media/0/size", Bad::erase, nullptr, "media[0].size: required value is missing"},
        {"/media/0/size", Bad::set, Json::array({1920}), "media[0].size: expected an array of two numbers"},
        {"/media/0/size/1", Bad::set, "1080", "media[0].size[1]: expected a number"},
        {"/media/0/url", Bad::set, "relative/clip.mov",
            "media[0].url: \"relative/clip.mov\" is not a valid URL"},
        {"/media/0/url", Bad::erase, nullptr, "media[0].url: required value is missing"},
        {"/media/0/url", Bad::set, nullptr, "media[0].url: required value is null"},
        {"/media/0/url", Bad::set, 7, "media[0].url: expected a string"},
        {"/media/0/bookmark", Bad::set, false, "media[0].bookmark: expected a string"},
        {"/media/0/bookmark", Bad::set, "@@not base64@@", "media[0].bookmark: expected Base64 text"},
        {"/markers/0/name", Bad::erase, nullptr, "markers[0].name: required value is missing"},
        {"/otherSequences/0/tracks", Bad::erase, nullptr,
            "otherSequences[0].tracks: required value is missing"},
        {"/otherSequences/0/settings/fps", Bad::set, 29.97,
            "otherSequences[0].settings.fps: expected a whole"},
        {"/activeSequenceID", Bad::set, "123", "activeSequenceID: \"123\" is not a valid identifier"},
    };
    // Built once and copied for each case, so one case's damage never reaches the next and each
    // error has a single cause.
    const Json good = projectJson(test::fullProject());
    for (const Bad& c : cases) {
        Json j = good;
        const json_pointer<std::string> ptr(c.pointer);
        // Erasing needs the parent object and the last part of the pointer: /settings/background/a
        // removes "a" from /settings/background. For /name the parent is the root.
        if (c.action == Bad::erase)
            j[ptr.parent_pointer()].erase(ptr.back());
        else
            j[ptr] = c.value;
        // A fresh string for each case, so a message left by an earlier one cannot satisfy the
        // check.
        QString error;
        EXPECT_FALSE(decodeText(j, &error)) << c.pointer;
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.message)))
            << c.pointer << ": got \"" << error.toStdString() << "\"";
    }
}

TEST(DocumentJson, TextThatIsNotAProjectFails)
{
    // Two kinds of failure are kept apart: text that does not parse, and valid JSON whose root is
    // not an object. 1e400 and -1e999 are too large for a double and count as parse failures. The
    // object with 1e400 also lacks required members, yet the number is reported, because parsing
    // comes before any field is looked at.
    const std::pair<QByteArray, const char*> cases[] = {
        {"", "not valid JSON"},
        {"{\"name\": \"x\",", "not valid JSON"},
        {"[1, 2]", "expected an object"},
        {"null", "expected an object"},
        {"{\"name\": \"x\", \"masterVolume\": 1e400}", "not valid JSON"},
        {"[-1e999]", "not valid JSON"},
    };
    for (const auto& [text, message] : cases) {
        QString error;
        EXPECT_FALSE(Project::decode(text, &error)) << text.constData();
        EXPECT_TRUE(error.startsWith(QLatin1String(message))) << error.toStdString();
    }
}

TEST(DocumentJson, WritingANonFiniteNumberFailsNamingThePath)
{
    // The JSON library writes such numbers as null, which the reader would refuse in a required
    // field. The writer therefore has to fail instead of producing a document that cannot be
    // opened.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()};
    for (double v : bad) {
        Project p = test::fullProject();
        // Places the value deep inside a list, a map and another list, so the expected path needs
        // all three forms: an index, a parameter name and a key index.
        p.tracks[2].clips[0].effects[0].params[QStringLiteral("amount")].keys[0].v = v;
        QString error;
        EXPECT_FALSE(Project::encode(p, JsonStyle::compact, &error));
        EXPECT_EQ(error,
            QStringLiteral("tracks[2].clips[0].effects[0].params.amount.keys[0].v: a number that is "
                           "not finite cannot be written"));
    }
    // The second case covers a value that has no member name in the text: size is written as an
    // array, so the height is reported as size[1]. It also uses the sorted style, so both styles
    // are checked for this failure.
    Project p = Project();
    p.media.append(MediaItem {});
    p.media[0].url = QUrl::fromLocalFile("/a.mov");
    p.media[0].size.height = std::numeric_limits<double>::infinity();
    QString error;
    EXPECT_FALSE(Project::encode(p, JsonStyle::sortedPretty, &error));
    // The first 17 characters are exactly the path and its colon.
    EXPECT_EQ(error.left(17), QStringLiteral("media[0].size[1]:"));
}

TEST(DocumentJson, MediaLocationsAndBytesUseTheirTextForms)
{
    const Project p = test::fullProject();
    const Json m = projectJson(p)["media"][0];
    // The space becomes %20 and the # becomes %23; a bare # would start a fragment and cut the
    // file name short.
    EXPECT_EQ(m["url"], "file:///home/u/Videos/beach%20day%20%231.mov");
    EXPECT_EQ(m["bookmark"], p.media[0].bookmark->toBase64().toStdString());
    EXPECT_EQ(m["size"], Json::array({3840.0, 2160.0}));
}

TEST(DocumentJson, RealsReadBackExactly)
{
    Project p = test::projectWithClip();
    // Values that break careless number formatting: 0.1 and 1/3 have no exact binary form, 5e-324
    // is the smallest positive double, and -0.0 loses its sign if it is written as plain 0.
    const double values[] = {0.1, 1.0 / 3.0, 1e-300, 123456789.123456789, -0.0, 5e-324};
    for (double v : values) {
        p.tracks[2].clips[0].start = v;
        const Project back = *Project::decode(*Project::encode(p, JsonStyle::sortedPretty));
        EXPECT_EQ(back.tracks[2].clips[0].start, v);
        // Needed beside the equality check because -0.0 == 0.0 is true, so a lost sign would go
        // unnoticed.
        EXPECT_EQ(std::signbit(back.tracks[2].clips[0].start), std::signbit(v));
    }
}

// A crafted or damaged file with one huge object must open or fail quickly: reading is at most
// n log n in the members of one object. The bound is generous (a good read takes milliseconds) and
// still far below what a quadratic read of 100,000 members costs.
struct ManyMembers {
    // Becomes part of the test name, so it may hold only letters, digits and underscores.
    const char* name;
    // An empty pointer means the root object.
    const char* pointer; // the object that receives the members, in the written project
    const char* member; // each member's value, as JSON text
    // Whether decoding must succeed. Unknown members are ignored and valid parameters are kept,
    // but one parameter of the wrong type fails the document.
    bool opens;
};

// GoogleTest finds this overload through the namespace of its argument and uses it to show the
// parameter; without it the struct would be printed as raw bytes.
void PrintTo(const ManyMembers& c, std::ostream* os)
{
    *os << c.name;
}

// Holds no state; it ties the test body to the list of parameters by name.
class DocumentJsonManyMembers : public testing::TestWithParam<ManyMembers> { };

constexpr int manyMembers = 100000;

// Writes the full project with the extra members added to the object the pointer names. Existing
// members stay, so apart from the additions the document remains valid.
QByteArray projectWithManyMembers(const ManyMembers& c)
{
    // Built in the map-backed type: filling the ordered one would itself be quadratic.
    JsonValue doc = parseJson(encodeJson(test::fullProject()));
    // A reference into doc, so the loop below edits the document itself. With the empty pointer it
    // is doc.
    JsonValue& target = doc[json_pointer<std::string>(c.pointer)];
    const JsonValue member = JsonValue::parse(c.member);
    // The keys run from m0 to m99999. They cannot replace real members such as "media" or
    // "markers", because a digit always follows the m.
    for (int i = 0; i < manyMembers; ++i) {
        std::string key = "m";
        key += std::to_string(i);
        target[key] = member;
    }
    return QByteArray::fromStdString(doc.dump());
}

// A reader that looks members up one by one is quadratic here and runs into the test timeout; the
// result itself is checked, not the time taken.
TEST_P(DocumentJsonManyMembers, OpensOrFails)
{
    const ManyMembers c = GetParam();
    const QByteArray text = projectWithManyMembers(c);
    // Confirms that the members really are in the text. Even with the shortest value, 1, a
    // five-digit key costs 11 bytes with its comma, as in "m12345":1, and 90,000 of those plus the
    // shorter keys come to about 1,089,000 bytes.
    ASSERT_GT(text.size(), 1000000);
    QString error;
    const auto project = Project::decode(text, &error);
    EXPECT_EQ(project.has_value(), c.opens) << error.toStdString();
    // Only this case adds members the project keeps; elsewhere they are ignored or make it fail.
    // The check is "at least" because the fixture's own "angle" is in the map too.
    if (project && std::string(c.pointer) == "/tracks/2/clips/0/transitionIn/params") {
        EXPECT_GE(project->tracks[2].clips[0].transitionIn->params.size(), manyMembers);
    }
}

// Covers unknown members at the root and in a nested object, members that are kept, and members
// that must be refused. The last case matters because failing has to be quick as well. The
// function at the end names each test after its case instead of its index.
INSTANTIATE_TEST_SUITE_P(Objects, DocumentJsonManyMembers,
    testing::Values(ManyMembers {"UnknownTopLevel", "", "1", true},
        ManyMembers {"UnknownInSettings", "/settings", "\"x\"", true},
        ManyMembers {"TransitionParams", "/tracks/2/clips/0/transitionIn/params", "0.5", true},
        ManyMembers {"BadEffectParams", "/tracks/2/clips/0/effects/0/params", "\"x\"", false}),
    [](const testing::TestParamInfo<ManyMembers>& info) { return std::string(info.param.name); });

// As above: a quadratic reader runs into the test timeout.
TEST(DocumentJson, SessionInfoWithManyMembersReads)
{
    // Built as plain text, so no JSON object has to be filled. The brace stays open, and each
    // added member brings its own leading comma, which avoids a trailing one.
    std::string text = "{\"dirty\":false,\"savedAt\":1,\"seq\":3";
    for (int i = 0; i < manyMembers; ++i) {
        text += ",\"m";
        text += std::to_string(i);
        text += "\":0";
    }
    text += "}";
    const auto meta = SessionMeta::decode(QByteArray::fromStdString(text));
    ASSERT_TRUE(meta);
    // The known members come first, so this shows that the unknown ones after them neither fail
    // the read nor disturb a value already present.
    EXPECT_EQ(meta->seq, 3);
}

} // namespace
} // namespace tx
