// The exact text the document codec writes. The expected texts were taken from the writer before
// its field lists were shared with the reader; a change here changes every saved document.
#include "model/document_json.h"

#include "document_fixtures.h"
#include "document_json_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <limits>

namespace tx {
namespace {

QUuid fixedId(int& next)
{
    // Hex digits past 9 show that identifiers are written upper-case.
    return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(next++, 12, 16, QLatin1Char('0')));
}

void fixIds(QList<Track>& tracks, int& next)
{
    for (Track& t : tracks) {
        t.id = fixedId(next);
        if (t.audioFX)
            for (AudioFX& fx : *t.audioFX)
                fx.id = fixedId(next);
        for (Clip& c : t.clips) {
            c.id = fixedId(next);
            for (EffectInstance& fx : c.effects)
                fx.id = fixedId(next);
            if (c.audioFX)
                for (AudioFX& fx : *c.audioFX)
                    fx.id = fixedId(next);
            if (c.linkID)
                c.linkID = fixedId(next);
        }
    }
}

// Every identifier replaced by a fixed one, references to media items kept pointing at them.
Project withFixedIds(Project p)
{
    int next = 1;
    for (MediaItem& m : p.media) {
        const QUuid old = m.id;
        m.id = fixedId(next);
        for (Track& t : p.tracks)
            for (Clip& c : t.clips)
                for (std::optional<QUuid>* ref :
                    {&c.mediaID, c.reversedFrom ? &c.reversedFrom->mediaID : nullptr,
                        c.smoothFrom ? &c.smoothFrom->mediaID : nullptr})
                    if (ref && *ref == old)
                        *ref = m.id;
    }
    fixIds(p.tracks, next);
    if (p.markers)
        for (Marker& m : *p.markers)
            m.id = fixedId(next);
    if (p.otherSequences)
        for (SequenceStore& s : *p.otherSequences) {
            s.id = fixedId(next);
            fixIds(s.tracks, next);
        }
    if (p.activeSequenceID)
        p.activeSequenceID = fixedId(next);
    return p;
}

// Every type with every optional member set, and numbers whose text form is easy to get wrong.
Project richProject()
{
    Project p = test::fullProject();
    Clip odd;
    odd.name = QStringLiteral("odd numbers");
    odd.kind = Clip::ClipKind::title;
    odd.start = 1.0 / 3.0;
    odd.inPoint = 5e-324;
    odd.duration = 123456789.123456789;
    odd.speed = -0.0;
    odd.volume = Keyframed(1e-300);
    odd.title = TitleSettings {};
    odd.title->align = -9007199254740993;
    odd.mask.borderColor = RGBA {0.1, 0.2, 0.3, 0.4};
    odd.mask.edge = QList<double> {};
    odd.smoothFrom = MediaRef {std::nullopt, 1e21, 1e-7, QList<SpeedPoint> {}};
    p.tracks[1].clips.append(odd);
    p.settings.width = 9007199254740993;
    return withFixedIds(p);
}

// Every optional member unset, down to the media item and the parked sequence.
Project sparseProject()
{
    Project p = test::projectWithClip(2.5);
    MediaItem m;
    m.url = QUrl(QStringLiteral("https://example.org/a%20b/c.mp4?x=1"));
    m.name = QStringLiteral("c.mp4");
    p.media.append(m);
    Clip& c = p.tracks[2].clips[0];
    c.kind = Clip::ClipKind::color;
    c.title = TitleSettings {};
    c.effects.append(EffectInstance {});
    p.tracks[3].clips.append(Clip {});
    p.otherSequences = QList<SequenceStore> {SequenceStore {}};
    return withFixedIds(p);
}

TEST(DocumentJsonText, WrittenTextIsUnchanged)
{
    struct Case {
        Project project;
        JsonStyle style;
        const char* text;
    };
    const Case cases[] = {
        {richProject(), JsonStyle::compact, richProjectText},
        {richProject(), JsonStyle::sortedPretty, richProjectPrettyText},
        {sparseProject(), JsonStyle::compact, sparseProjectText},
    };
    for (const auto& [project, style, text] : cases) {
        EXPECT_EQ(encodeJson(project, style).toStdString(), std::string(text));
        // The stored text reads back to the same document.
        QString error;
        const auto back = Project::decode(QByteArray(text), &error);
        ASSERT_TRUE(back) << error.toStdString();
        EXPECT_EQ(*back, project);
    }
}

// The document file is written and read a clip at a time; the text and the failures must be those
// of the whole-document tree, which the library writes and reads on its own.
TEST(DocumentJsonText, TheFileIsTheLibrarysSortedTextOfTheWholeTree)
{
    Project many = richProject();
    for (int i = 0; i < 40; ++i)
        many.tracks[i % 3].clips.append(test::fullProject().tracks[2].clips[0]);
    many.otherSequences = QList<SequenceStore> {
        SequenceStore {QUuid::createUuid(), QStringLiteral("B"), many.tracks, std::nullopt, std::nullopt}};
    // Keys that must be escaped, and non-ASCII ones, among effect parameters.
    many.tracks[1].clips[0].effects.append(EffectInstance {});
    many.tracks[1].clips[0].effects.last().params.insert(QStringLiteral("quote\"\\ \u00e9\n"), Keyframed(2));
    for (const Project& p : {richProject(), sparseProject(), Project {}, many}) {
        // The project file indented, the session autosave without whitespace; both read back.
        for (const auto& [style, indent] :
            {std::pair {JsonStyle::sortedPretty, 2}, {JsonStyle::sortedCompact, -1}}) {
            const std::optional<QByteArray> text = Project::encode(p, style);
            ASSERT_TRUE(text);
            EXPECT_EQ(text->toStdString(), JsonValue(toJson(p)).dump(indent));
            QByteArray streamed;
            EXPECT_TRUE(Project::encodeTo(
                p,
                [&streamed](QByteArrayView piece) {
                    streamed += piece;
                    return true;
                },
                style));
            EXPECT_EQ(streamed, *text);
            QString error;
            const std::optional<Project> back = Project::decode(*text, &error);
            ASSERT_TRUE(back) << error.toStdString();
            EXPECT_EQ(*back, p);
            // Read a few bytes at a time, as a file is: the same document.
            qsizetype at = 0;
            const std::optional<Project> read = Project::decodeFrom(
                [&text, &at](char* buffer, qsizetype size) {
                    const qsizetype n = std::min<qsizetype>({size, 7, text->size() - at});
                    std::copy_n(text->constData() + at, n, buffer);
                    at += n;
                    return n;
                },
                &error);
            ASSERT_TRUE(read) << error.toStdString();
            EXPECT_EQ(*read, p);
        }
    }
    EXPECT_EQ(Project::encode(richProject(), JsonStyle::sortedPretty)->toStdString(),
        std::string(richProjectPrettyText));
}

TEST(DocumentJsonText, AFileReadAClipAtATimeFailsAsTheWholeTreeDoes)
{
    using Edit = std::function<void(JsonValue&)>;
    const Project full = test::fullProject();
    const JsonValue good = JsonValue::parse(encodeJson(full).toStdString());
    auto clip = [](JsonValue& j) -> JsonValue& { return j["tracks"][2]["clips"][0]; };
    const std::pair<const char*, Edit> cases[] = {
        {"a bad clip", [&](JsonValue& j) { clip(j)["start"] = "1.5"; }},
        {"a bad clip after a bad member of its track that comes first",
            [&](JsonValue& j) {
                clip(j).erase("speed");
                j["tracks"][2]["name"] = 3;
            }},
        {"a bad clip before a bad later track",
            [&](JsonValue& j) {
                clip(j)["kind"] = "colour";
                j["tracks"][3]["kind"] = "Audio";
            }},
        {"a bad clip of a parked sequence",
            [](JsonValue& j) {
                JsonValue track = j["tracks"][2];
                track["clips"] = JsonValue::parse(R"([{}])");
                j["otherSequences"][0]["tracks"] = JsonValue::array({track});
            }},
        {"a clip that is not an object", [&](JsonValue& j) { j["tracks"][2]["clips"][0] = 7; }},
        {"a bad clip under a member nobody reads, then a bad one that is read",
            [&](JsonValue& j) {
                j["extra"] = JsonValue::parse(R"({"tracks": [{"clips": [{"id": 1}]}]})");
                clip(j)["muted"] = 1;
            }},
    };
    for (const auto& [name, edit] : cases) {
        JsonValue j = good;
        edit(j);
        const QByteArray text = QByteArray::fromStdString(j.dump());
        QString whole;
        try {
            decodeJson<Project>(text);
        } catch (const JsonError& e) {
            whole = e.message();
        }
        QString error;
        EXPECT_FALSE(Project::decode(text, &error)) << name;
        EXPECT_FALSE(whole.isEmpty()) << name;
        EXPECT_EQ(error, whole) << name;
        qsizetype at = 0;
        QString readError;
        EXPECT_FALSE(Project::decodeFrom(
            [&text, &at](char* buffer, qsizetype size) {
                const qsizetype n = std::min(size, text.size() - at);
                std::copy_n(text.constData() + at, n, buffer);
                at += n;
                return n;
            },
            &readError))
            << name;
        EXPECT_EQ(readError, whole) << name;
    }
    // Clips in places that are never read do not count; duplicate keys keep the last value.
    JsonValue j = good;
    j["extra"] = JsonValue::parse(R"({"tracks": [{"clips": [{"id": 1}]}]})");
    const std::string text = j.dump();
    const std::string twice = "{\"tracks\": [], " + text.substr(1);
    for (const std::string& t : {text, twice}) {
        QString error;
        const std::optional<Project> back = Project::decode(QByteArray::fromStdString(t), &error);
        ASSERT_TRUE(back) << error.toStdString();
        EXPECT_EQ(*back, full);
    }
}

// A file cut short says so wherever the cut falls: inside a string, a number, a word or between
// values, read whole or a piece at a time. A text broken before its end does not.
TEST(DocumentJsonText, AFileCutShortSaysItEndsWhereverTheCutFalls)
{
    const QByteArray text = *Project::encode(richProject(), JsonStyle::sortedPretty);
    const qsizetype close = text.lastIndexOf('}');
    auto endsEarly = [](const QString& error) { return error.contains("unexpected end of input"); };
    // A cut before the first byte leaves an empty text, which says it is empty (the test below).
    for (qsizetype cut = 5; cut < close; cut += 5) {
        const QByteArray part = text.left(cut);
        QString error;
        ASSERT_FALSE(Project::decode(part, &error)) << cut;
        EXPECT_TRUE(endsEarly(error)) << cut << ": " << error.toStdString();
        qsizetype at = 0;
        QString readError;
        ASSERT_FALSE(Project::decodeFrom(
            [&part, &at](char* buffer, qsizetype size) {
                const qsizetype n = std::min<qsizetype>({size, 5, part.size() - at});
                std::copy_n(part.constData() + at, n, buffer);
                at += n;
                return n;
            },
            &readError))
            << cut;
        EXPECT_TRUE(endsEarly(readError)) << cut << ": " << readError.toStdString();
    }
    for (const QByteArray& broken : {QByteArray("not a project {"), text.left(close) + "x}"}) {
        QString error;
        ASSERT_FALSE(Project::decode(broken, &error));
        EXPECT_FALSE(endsEarly(error)) << error.toStdString();
    }
}

// A NUL byte is damage at its place, wherever it falls: the parser would take it for the end of
// the text and call the document cut short there, or whole when the document closed before it. A
// text of nothing but white space is empty, not cut short. Read whole or a piece at a time.
TEST(DocumentJsonText, ANulByteIsDamageAtItsPlaceAndABlankTextIsEmpty)
{
    const QByteArray text = *Project::encode(richProject(), JsonStyle::sortedPretty);
    const qsizetype name = text.indexOf("\"name\": \"") + 10; // inside a string
    const qsizetype number = text.indexOf("123456789.") + 4; // inside a number
    const qsizetype indent = text.indexOf("\n    \"") + 3; // between values, in the indentation
    const qsizetype close = text.lastIndexOf('}');
    ASSERT_TRUE(std::isalnum(text.at(name)) && std::isdigit(text.at(number)) && text.at(indent) == ' ');
    auto with = [&text](qsizetype at, bool replace) {
        QByteArray t = text;
        return replace ? t.replace(at, 1, QByteArray(1, '\0')) : t.insert(at, '\0');
    };
    struct Case {
        const char* what;
        QByteArray text;
        qsizetype nul; // where the first NUL lies; -1 for an empty text
    };
    const Case cases[] = {
        {"first byte", with(0, true), 0},
        {"inside a string", with(name, true), name},
        {"inside a number", with(number, true), number},
        {"put between values", with(indent, false), indent},
        {"in place of the last brace", with(close, true), close},
        {"after the whole document", text + QByteArray(1, '\0') + "garbage", text.size()},
        {"a run of them", text.left(name) + QByteArray(4096, '\0'), name},
        {"nothing else", QByteArray(16, '\0'), 0},
        {"empty", QByteArray(), -1},
        {"white space only", QByteArray(" \n\t\r\n   \n"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString expected = Project::emptyTextProblem;
        if (c.nul >= 0) {
            const qsizetype line = std::count(c.text.begin(), c.text.begin() + c.nul, '\n') + 1;
            // (lastIndexOf from -1 would search from the end)
            const qsizetype column = c.nul == 0 ? 1 : c.nul - c.text.lastIndexOf('\n', c.nul - 1);
            expected
                = QStringLiteral("not valid JSON (a NUL byte at line %1, column %2)").arg(line).arg(column);
        }
        QString error;
        EXPECT_FALSE(Project::decode(c.text, &error));
        EXPECT_EQ(error.toStdString(), expected.toStdString());
        for (const qsizetype piece : {qsizetype(3), qsizetype(1) << 20}) {
            qsizetype at = 0;
            QString readError;
            EXPECT_FALSE(Project::decodeFrom(
                [&c, &at, piece](char* buffer, qsizetype size) {
                    const qsizetype n = std::min<qsizetype>({size, piece, c.text.size() - at});
                    std::copy_n(c.text.constData() + at, n, buffer);
                    at += n;
                    return n;
                },
                &readError));
            EXPECT_EQ(readError.toStdString(), expected.toStdString())
                << "read " << piece << " bytes at a time";
        }
    }
}

TEST(DocumentJsonText, TheSortedFileFailsOnANonFiniteNumberAsTheTreeDoes)
{
    Project p = test::fullProject();
    p.tracks[2].clips[0].start = std::numeric_limits<double>::infinity();
    p.tracks[2].clips[0].speed = std::numeric_limits<double>::quiet_NaN(); // after "start" in the list
    QString sorted, compact;
    EXPECT_FALSE(Project::encode(p, JsonStyle::sortedPretty, &sorted));
    EXPECT_FALSE(Project::encode(p, JsonStyle::compact, &compact));
    EXPECT_EQ(sorted, compact);
    EXPECT_TRUE(sorted.startsWith(QStringLiteral("tracks[2].clips[0].start:")));
}

} // namespace
} // namespace tx
