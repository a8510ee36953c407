// Strict JSON coding of the project document types. Members are keyed by field name and written in
// field order; absent optionals are left out. Reading fails on a required member that is missing
// or null, on a mistyped value (a real given as a string or Boolean, a fraction for an integer),
// on an enumeration string that names no case (case-sensitive) and on a malformed identifier;
// unknown members are ignored. Writing fails on a number that is not finite, so no document ever
// holds null in place of a number. Failures throw JsonError naming the path of the bad value.
#pragma once

#include "model/json_style.h"
#include "model/project.h"
#include "model/speed_point.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tx {

// Written documents keep their members in field order. Read documents use the map-backed type:
// the ordered one searches its members linearly on every insert, so a crafted object of many
// members would take quadratic time to open.
using Json = nlohmann::ordered_json;
using JsonValue = nlohmann::json;

class JsonError : public std::exception {
public:
    explicit JsonError(QString problem)
        : problem_(std::move(problem))
    {
        update();
    }

    // Path segments are added from the inside out as the error leaves each level.
    void prependKey(const QString& key);
    void prependIndex(qsizetype index);

    // "tracks[2].clips[0].start"; empty at the top level.
    QString path() const;
    const QString& problem() const { return problem_; }
    // "tracks[2].clips[0].start: expected a number"; the bare problem at the top level.
    QString message() const;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    void update() { what_ = message().toStdString(); }
    QStringList path_; // keys, and indices written as "[i]"
    QString problem_;
    std::string what_;
};

// Leaves.
Json toJson(double v);
Json toJson(std::int64_t v);
Json toJson(bool v);
Json toJson(const QString& v);
Json toJson(const QUuid& v); // upper-case 8-4-4-4-12, no braces
Json toJson(const SizeD& v); // [width, height]
void fromJson(const JsonValue& j, double& out);
void fromJson(const JsonValue& j, std::int64_t& out);
void fromJson(const JsonValue& j, bool& out);
void fromJson(const JsonValue& j, QString& out);
void fromJson(const JsonValue& j, QUuid& out); // either case; braces fail
void fromJson(const JsonValue& j, SizeD& out);

// Enumerations, as their raw strings.
Json toJson(TrackKind v);
Json toJson(BlendMode v);
Json toJson(KeySettings::Mode v);
Json toJson(MaskSettings::Shape v);
Json toJson(Clip::ClipKind v);
Json toJson(AudioFXKind v);
void fromJson(const JsonValue& j, TrackKind& out);
void fromJson(const JsonValue& j, BlendMode& out);
void fromJson(const JsonValue& j, KeySettings::Mode& out);
void fromJson(const JsonValue& j, MaskSettings::Shape& out);
void fromJson(const JsonValue& j, Clip::ClipKind& out);
void fromJson(const JsonValue& j, AudioFXKind& out);

// Document values.
Json toJson(const Keyframed::Key& v);
Json toJson(const Keyframed& v);
Json toJson(const RGBA& v);
Json toJson(const EffectInstance& v);
Json toJson(const TransitionInstance& v);
Json toJson(const ClipTransform& v);
Json toJson(const KeySettings& v);
Json toJson(const MaskSettings& v);
Json toJson(const TitleSettings& v);
Json toJson(const AudioFX& v);
Json toJson(const SpeedPoint& v);
Json toJson(const MediaRef& v);
Json toJson(const Clip& v);
Json toJson(const Marker& v);
Json toJson(const Track& v);
Json toJson(const MediaItem& v);
Json toJson(const ProjectSettings& v);
Json toJson(const SequenceStore& v);
Json toJson(const Project& v);
void fromJson(const JsonValue& j, Keyframed::Key& out);
void fromJson(const JsonValue& j, Keyframed& out);
void fromJson(const JsonValue& j, RGBA& out);
void fromJson(const JsonValue& j, EffectInstance& out);
void fromJson(const JsonValue& j, TransitionInstance& out);
void fromJson(const JsonValue& j, ClipTransform& out);
void fromJson(const JsonValue& j, KeySettings& out);
void fromJson(const JsonValue& j, MaskSettings& out);
void fromJson(const JsonValue& j, TitleSettings& out);
void fromJson(const JsonValue& j, AudioFX& out);
void fromJson(const JsonValue& j, SpeedPoint& out);
void fromJson(const JsonValue& j, MediaRef& out);
void fromJson(const JsonValue& j, Clip& out);
void fromJson(const JsonValue& j, Marker& out);
void fromJson(const JsonValue& j, Track& out);
void fromJson(const JsonValue& j, MediaItem& out);
void fromJson(const JsonValue& j, ProjectSettings& out);
void fromJson(const JsonValue& j, SequenceStore& out);
void fromJson(const JsonValue& j, Project& out);
// A track's clips: as any list, or, while a document read clip by clip is put together, the list
// its clips were read into, taken whole.
void fromJson(const JsonValue& j, QList<Clip>& out);

// The out-of-line part of the list and map coding below, so that each element type adds only a
// small function that codes one element.
namespace jsoncontainers {
using WriteItem = Json (*)(const void* items, qsizetype i);
using ReadItem = void (*)(const JsonValue& j, void* list); // reads one element and appends it
using WriteValue = Json (*)(const void* value);
using ReadMember = void (*)(const JsonValue& j, const QString& key, void* map);

Json writeArray(const void* items, qsizetype count, WriteItem write);
qsizetype arraySize(const JsonValue& j); // fails unless j is an array
void readArray(const JsonValue& j, void* list, ReadItem read); // fails unless j is an array
void writeMember(Json& obj, const QString& key, const void* value, WriteValue write);
void readMembers(const JsonValue& j, void* map, ReadMember read); // null members fail
} // namespace jsoncontainers

// Lists and maps of any coded type.
template <class T> Json toJson(const QList<T>& list)
{
    return jsoncontainers::writeArray(list.constData(), list.size(),
        [](const void* items, qsizetype i) { return toJson(static_cast<const T*>(items)[i]); });
}

template <class T> Json toJson(const QMap<QString, T>& map)
{
    Json out = Json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        jsoncontainers::writeMember(
            out, it.key(), &it.value(), [](const void* v) { return toJson(*static_cast<const T*>(v)); });
    return out;
}

template <class T> void fromJson(const JsonValue& j, QList<T>& out)
{
    QList<T> items;
    items.reserve(jsoncontainers::arraySize(j));
    jsoncontainers::readArray(j, &items, [](const JsonValue& e, void* list) {
        T item;
        fromJson(e, item);
        static_cast<QList<T>*>(list)->append(std::move(item));
    });
    out = std::move(items);
}

template <class T> void fromJson(const JsonValue& j, QMap<QString, T>& out)
{
    QMap<QString, T> items;
    jsoncontainers::readMembers(j, &items, [](const JsonValue& v, const QString& key, void* map) {
        T item;
        fromJson(v, item);
        static_cast<QMap<QString, T>*>(map)->insert(key, std::move(item));
    });
    out = std::move(items);
}

// Text form of a JSON value; numbers in the C locale, shortest form that reads back exactly.
QByteArray dumpJson(const Json& j, JsonStyle style);
// The project document's text in a sorted style (sortedPretty or sortedCompact), written a clip at
// a time rather than from a tree of the whole document, which for thousands of clips costs more
// than the writing. The same text, and the same failure, as dumpJson(toJson(project), style).
QByteArray encodeDocument(const Project& project, JsonStyle style = JsonStyle::sortedPretty);
// encodeDocument's text handed to `put` in pieces of about a mebibyte as it is written, so the whole
// text is never held at once. Stops and returns false as soon as `put` does. Throws JsonError on a
// value that cannot be written, possibly after some pieces were handed over; with several such
// values it names the first in key order, where encodeDocument names the first in field order.
using DocumentPut = std::function<bool(QByteArrayView piece)>;
bool streamDocument(
    const Project& project, const DocumentPut& put, JsonStyle style = JsonStyle::sortedPretty);

namespace jsontext {
// Appends the sorted style's text of j (members by key, two blanks per level, the library's own
// text for numbers and strings), as if j began at nesting level `depth`; with `compact`, the same
// members in the same order without any whitespace.
void writeSorted(QByteArray& out, const Json& j, int depth, bool compact = false);
// A member's key, a string and a number as the library writes them.
void writeKey(QByteArray& out, const std::string& key);
void writeString(QByteArray& out, std::string_view text);
void writeNumber(QByteArray& out, double value);
} // namespace jsontext
// Throws JsonError when the text is not JSON. Duplicate keys keep the last value.
JsonValue parseJson(const QByteArray& data);
// parseJson for a project document that hands each clip's object to `take` as soon as it is read
// and keeps what `take` returns in its place, so that no tree of the whole document's clips is
// ever held. `list` numbers the clips lists (of a track) in the order their first clip was read.
using ClipTaker = std::function<JsonValue(JsonValue&& clip, std::size_t list)>;
JsonValue parseDocumentJson(const QByteArray& data, const ClipTaker& take);
// The same for a text read a piece at a time: `read` puts up to `size` bytes into `buffer` and
// says how many, 0 at the end. The whole text is never held.
using DocumentRead = std::function<qsizetype(char* buffer, qsizetype size)>;
JsonValue parseDocumentJson(const DocumentRead& read, const ClipTaker& take);
// Project::decode: the same project, and the same failure, as decodeJson<Project>, reading each
// clip as it is parsed; from the whole text, or from one read a piece at a time.
Project decodeDocument(const QByteArray& data);
Project decodeDocument(const DocumentRead& read);

template <class T> QByteArray encodeJson(const T& value, JsonStyle style = JsonStyle::compact)
{
    return dumpJson(toJson(value), style);
}

template <class T> T decodeJson(const QByteArray& data)
{
    T out;
    fromJson(parseJson(data), out);
    return out;
}

} // namespace tx
