#include "model/document_json.h"

#include "model/json_codec.h"

#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tx {

namespace jsonfields {

namespace {

// A media location: an absolute URL ("file:///path%20name" for a file).
struct UrlText {
    static void read(const JsonValue& j, QUrl& out)
    {
        QString text;
        fromJson(j, text);
        const QUrl url(text, QUrl::StrictMode);
        if (text.isEmpty() || !url.isValid() || url.isRelative())
            throw JsonError(QStringLiteral("\"%1\" is not a valid URL").arg(text));
        out = url;
    }
    static Json write(const QUrl& url) { return Json(std::string(url.toEncoded().constData())); }
};

// Bytes as standard padded Base64.
struct Base64 {
    static void read(const JsonValue& j, QByteArray& out)
    {
        QString text;
        fromJson(j, text);
        auto decoded
            = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw JsonError(QStringLiteral("expected Base64 text"));
        out = *decoded;
    }
    static Json write(const QByteArray& bytes) { return Json(std::string(bytes.toBase64().constData())); }
};

} // namespace

template <class V> void fields(V& v, Clip& c)
{
    v.req("id", c.id);
    v.opt("mediaID", c.mediaID);
    v.req("name", c.name);
    v.req("start", c.start);
    v.req("inPoint", c.inPoint);
    v.req("duration", c.duration);
    v.req("kind", c.kind);
    v.req("transform", c.transform);
    v.req("effects", c.effects);
    v.opt("transitionIn", c.transitionIn);
    v.req("blend", c.blend);
    v.req("key", c.key);
    v.req("mask", c.mask);
    v.opt("title", c.title);
    v.opt("solid", c.solid);
    v.req("volume", c.volume);
    v.req("muted", c.muted);
    v.req("speed", c.speed);
    v.opt("audioFX", c.audioFX);
    v.opt("gainDB", c.gainDB);
    v.opt("pan", c.pan);
    v.opt("fadeIn", c.fadeIn);
    v.opt("fadeOut", c.fadeOut);
    v.opt("linkID", c.linkID);
    v.opt("loopMode", c.loopMode);
    v.opt("flipX", c.flipX);
    v.opt("speedCurve", c.speedCurve);
    v.opt("keepPitch", c.keepPitch);
    v.opt("reversedFrom", c.reversedFrom);
    v.opt("smoothFrom", c.smoothFrom);
    v.opt("smooth", c.smooth);
}

template <class V> void fields(V& v, Marker& m)
{
    v.req("id", m.id);
    v.req("t", m.t);
    v.req("name", m.name);
}

template <class V> void fields(V& v, Track& t)
{
    v.req("id", t.id);
    v.req("kind", t.kind);
    v.req("name", t.name);
    v.req("clips", t.clips);
    v.req("muted", t.muted);
    v.req("hidden", t.hidden);
    v.req("locked", t.locked);
    v.req("solo", t.solo);
    v.req("volume", t.volume);
    v.opt("colorIndex", t.colorIndex);
    v.opt("fxHidden", t.fxHidden);
    v.opt("pan", t.pan);
    v.opt("audioFX", t.audioFX);
}

template <class V> void fields(V& v, MediaItem& m)
{
    v.req("id", m.id);
    v.req("url", m.url, UrlText {});
    v.opt("bookmark", m.bookmark, Base64 {});
    v.req("name", m.name);
    v.req("duration", m.duration);
    v.req("hasVideo", m.hasVideo);
    v.req("hasAudio", m.hasAudio);
    v.req("isImage", m.isImage);
    v.req("size", m.size);
    v.opt("relPath", m.relPath);
    v.opt("animated", m.animated);
}

template <class V> void fields(V& v, ProjectSettings& s)
{
    v.req("width", s.width);
    v.req("height", s.height);
    v.req("fps", s.fps);
    v.req("background", s.background);
}

template <class V> void fields(V& v, SequenceStore& s)
{
    v.req("id", s.id);
    v.req("name", s.name);
    v.req("tracks", s.tracks);
    v.opt("markers", s.markers);
    v.opt("settings", s.settings);
}

template <class V> void fields(V& v, Project& p)
{
    v.req("name", p.name);
    v.req("settings", p.settings);
    v.req("media", p.media);
    v.req("tracks", p.tracks);
    v.opt("markers", p.markers);
    v.opt("masterVolume", p.masterVolume);
    v.opt("otherSequences", p.otherSequences);
    v.opt("activeSequenceName", p.activeSequenceName);
    v.opt("activeSequenceID", p.activeSequenceID);
}

// ---- the document's text, a clip at a time ----

namespace {

// Writes the members of one object as the sorted style lays them out: each value when the object
// ends, in key order. The long lists of a project (its tracks, their clips, the parked sequences)
// are written element by element, each clip through a tree of its own, so no tree of the whole
// document is ever made.
class TextWriter {
public:
    TextWriter(QByteArray& out, int depth)
        : out_(out)
        , depth_(depth)
    {
    }

    template <class T, class Coder = Standard> void req(const char* key, const T& member, Coder = {})
    {
        members_.push_back({key, &member, &writeAs<T, Coder>});
    }
    template <class T, class Coder = Standard>
    void opt(const char* key, const std::optional<T>& member, Coder = {})
    {
        if (member)
            members_.push_back({key, &*member, &writeAs<T, Coder>});
    }

    void finish();

private:
    using WriteFn = void (*)(QByteArray&, const void*, int depth);
    struct Member {
        const char* key;
        const void* value;
        WriteFn write;
    };
    template <class T, class Coder> static void writeAs(QByteArray& out, const void* value, int depth);

    QByteArray& out_;
    int depth_;
    std::vector<Member> members_;
};

// Set while a document is written without whitespace (JsonStyle::sortedCompact), on this thread.
thread_local bool compactText = false;

void writeText(QByteArray& out, const Project& value, int depth);
void writeText(QByteArray& out, const SequenceStore& value, int depth);
void writeText(QByteArray& out, const Track& value, int depth);
void writeText(QByteArray& out, const Clip& value, int depth);
void writeText(QByteArray& out, const MediaItem& value, int depth);

// The commonest leaves, written as their trees would be but without one.
void writeText(QByteArray& out, double value, int)
{
    if (!std::isfinite(value))
        toJson(value); // fails as the tree does
    jsontext::writeNumber(out, value);
}
void writeText(QByteArray& out, bool value, int)
{
    out += value ? "true" : "false";
}
void writeText(QByteArray& out, const QString& value, int)
{
    const QByteArray utf8 = value.toUtf8();
    jsontext::writeString(out, std::string_view(utf8.constData(), std::size_t(utf8.size())));
}
void writeText(QByteArray& out, const QUuid& value, int)
{
    const QByteArray text = value.toByteArray(QUuid::WithoutBraces).toUpper();
    jsontext::writeString(out, std::string_view(text.constData(), std::size_t(text.size())));
}

// Anything else goes through its own small tree.
template <class T> void writeText(QByteArray& out, const T& value, int depth)
{
    jsontext::writeSorted(out, toJson(value), depth, compactText);
}

// The document text being handed on as it is written (streamDocument), on this thread: whenever a
// list element ends with a piece's worth in its buffer, the buffer is passed on and emptied.
struct DocumentStream {
    QByteArray* buffer;
    const DocumentPut* put;
};
thread_local const DocumentStream* documentStream = nullptr;
constexpr qsizetype documentPiece = qsizetype(1) << 20;
// Thrown through the writer when the receiver of the pieces wants no more.
struct DocumentStreamStopped { };

void passOnPiece(QByteArray& out)
{
    if (!documentStream || &out != documentStream->buffer || out.size() < documentPiece)
        return;
    if (!(*documentStream->put)(QByteArrayView(out)))
        throw DocumentStreamStopped {};
    out.resize(0); // keeps its room for the next piece
}

template <class T> void writeText(QByteArray& out, const QList<T>& list, int depth)
{
    if (list.isEmpty()) {
        out += "[]";
        return;
    }
    const bool compact = compactText;
    out += compact ? "[" : "[\n";
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!compact)
            out.append(qsizetype(depth + 1) * 2, ' ');
        try {
            writeText(out, list[i], depth + 1);
        } catch (JsonError& e) {
            e.prependIndex(i);
            throw;
        }
        if (i + 1 < list.size())
            out += compact ? "," : ",\n";
        else if (!compact)
            out += '\n';
        passOnPiece(out);
    }
    if (!compact)
        out.append(qsizetype(depth) * 2, ' ');
    out += ']';
}

template <class T, class Coder> void TextWriter::writeAs(QByteArray& out, const void* value, int depth)
{
    const T& v = *static_cast<const T*>(value);
    if constexpr (std::is_same_v<Coder, Standard>)
        writeText(out, v, depth);
    else
        jsontext::writeSorted(out, Coder::write(v), depth, compactText);
}

void TextWriter::finish()
{
    if (members_.empty()) {
        out_ += "{}";
        return;
    }
    std::sort(members_.begin(), members_.end(),
        [](const Member& a, const Member& b) { return std::strcmp(a.key, b.key) < 0; });
    const bool compact = compactText;
    out_ += compact ? "{" : "{\n";
    for (std::size_t i = 0; i < members_.size(); ++i) {
        if (!compact)
            out_.append(qsizetype(depth_ + 1) * 2, ' ');
        jsontext::writeKey(out_, members_[i].key);
        out_ += compact ? ":" : ": ";
        try {
            members_[i].write(out_, members_[i].value, depth_ + 1);
        } catch (JsonError& e) {
            e.prependKey(QString::fromLatin1(members_[i].key));
            throw;
        }
        if (i + 1 < members_.size())
            out_ += compact ? "," : ",\n";
        else if (!compact)
            out_ += '\n';
    }
    if (!compact)
        out_.append(qsizetype(depth_) * 2, ' ');
    out_ += '}';
}

template <class T> void writeObject(QByteArray& out, const T& value, int depth)
{
    TextWriter writer(out, depth);
    fields(writer, const_cast<T&>(value)); // one list serves every visitor; the writer only reads
    writer.finish();
}

void writeText(QByteArray& out, const Project& value, int depth)
{
    writeObject(out, value, depth);
}
void writeText(QByteArray& out, const SequenceStore& value, int depth)
{
    writeObject(out, value, depth);
}
void writeText(QByteArray& out, const Track& value, int depth)
{
    writeObject(out, value, depth);
}
void writeText(QByteArray& out, const Clip& value, int depth)
{
    writeObject(out, value, depth);
}
void writeText(QByteArray& out, const MediaItem& value, int depth)
{
    writeObject(out, value, depth);
}

} // namespace

} // namespace jsonfields

namespace {
// The length of the document text written last (any document), from which the next one's buffer
// is reserved: a save of the same project fits in it at once, with no growing and copying, and a
// buffer near the text's size (rather than a guess per clip) stays where the allocator can reuse it.
std::atomic<qsizetype> lastDocumentLength {0};
} // namespace

namespace {
// Writes in the style given for as long as it lives, on this thread.
struct DocumentTextStyle {
    explicit DocumentTextStyle(JsonStyle style)
        : before_(std::exchange(jsonfields::compactText, style == JsonStyle::sortedCompact))
    {
    }
    ~DocumentTextStyle() { jsonfields::compactText = before_; }
    DocumentTextStyle(const DocumentTextStyle&) = delete;
    DocumentTextStyle& operator=(const DocumentTextStyle&) = delete;

private:
    bool before_;
};
} // namespace

QByteArray encodeDocument(const Project& project, JsonStyle style)
{
    const DocumentTextStyle textStyle(style);
    qsizetype room = lastDocumentLength.load(std::memory_order_relaxed);
    if (room == 0) {
        qsizetype clips = 0;
        for (const Track& t : project.tracks)
            clips += t.clips.size();
        room = 65536 + 1536 * clips; // about a typical clip's text
    }
    QByteArray text;
    text.reserve(room + room / 8);
    try {
        jsonfields::writeText(text, project, 0);
    } catch (const JsonError&) {
        // Of several bad values the tree reports the first in field order, this writer the first
        // in key order: the tree's report is the one callers know.
        toJson(project);
        throw;
    }
    lastDocumentLength.store(text.size(), std::memory_order_relaxed);
    return text;
}

bool streamDocument(const Project& project, const DocumentPut& put, JsonStyle style)
{
    const DocumentTextStyle textStyle(style);
    QByteArray text;
    text.reserve(jsonfields::documentPiece + jsonfields::documentPiece / 4);
    const jsonfields::DocumentStream stream {&text, &put};
    struct Streaming {
        explicit Streaming(const jsonfields::DocumentStream* s) { jsonfields::documentStream = s; }
        ~Streaming() { jsonfields::documentStream = nullptr; }
    } streaming(&stream);
    // A value that cannot be written fails as it is met. Unlike encodeDocument, no tree of the
    // whole document is built to name the first bad value in field order: for a long document that
    // tree is what streaming avoids.
    try {
        jsonfields::writeText(text, project, 0);
    } catch (const jsonfields::DocumentStreamStopped&) {
        return false;
    }
    return text.isEmpty() || put(QByteArrayView(text));
}

// ---- reading the document a clip at a time ----

namespace {

// The clips read while the document was parsed, each into the list of its track as it is read, or
// why one could not be; set while the tree of the document with their stand-ins in it is read.
struct ReadClips {
    std::vector<QList<Clip>> lists; // by the number of their clips list
    std::vector<JsonError> failures;
};
thread_local ReadClips* readClips = nullptr;

// A clip's stand-in is a byte string, which JSON text never holds, coded by its subtype: the list
// in the high half and the place in it in the low one, or a failure's number under the top bit.
constexpr std::uint64_t failedClip = std::uint64_t(1) << 63;
constexpr int clipListShift = 32;

JsonValue clipStandIn(std::uint64_t code)
{
    return JsonValue::binary({}, JsonValue::binary_t::subtype_type(code));
}

// The code of a stand-in read back; none for any other value.
std::optional<std::uint64_t> standInCode(const JsonValue& j)
{
    if (!j.is_binary() || !j.get_binary().has_subtype())
        return std::nullopt;
    return std::uint64_t(j.get_binary().subtype());
}

// The clip a stand-in names, or its failure thrown; null when j is not a stand-in of this read.
Clip* readClip(const JsonValue& j)
{
    const std::optional<std::uint64_t> code = standInCode(j);
    if (!code || !readClips)
        return nullptr;
    if (*code & failedClip) {
        const std::uint64_t failure = *code & ~failedClip;
        if (failure >= readClips->failures.size())
            return nullptr;
        throw readClips->failures[std::size_t(failure)];
    }
    const std::uint64_t list = *code >> clipListShift;
    const std::uint64_t place = *code & ((std::uint64_t(1) << clipListShift) - 1);
    if (list >= readClips->lists.size() || place >= std::uint64_t(readClips->lists[std::size_t(list)].size()))
        return nullptr;
    return &readClips->lists[std::size_t(list)][qsizetype(place)];
}

// The document read by `parse` (handed the clip taker), each clip decoded as soon as it is read,
// straight into the list of its track.
template <class Parse> Project decodeClipByClip(const Parse& parse)
{
    ReadClips clips;
    const JsonValue tree = parse([&clips](JsonValue&& object, std::size_t list) {
        if (list >= clips.lists.size())
            clips.lists.resize(list + 1);
        QList<Clip>& into = clips.lists[list];
        Clip& clip = into.emplace_back();
        try {
            jsonfields::readFields(object, clip);
        } catch (JsonError& e) {
            into.removeLast();
            clips.failures.push_back(std::move(e));
            return clipStandIn(failedClip | std::uint64_t(clips.failures.size() - 1));
        }
        return clipStandIn((std::uint64_t(list) << clipListShift) | std::uint64_t(into.size() - 1));
    });
    struct Reading {
        explicit Reading(ReadClips* clips) { readClips = clips; }
        ~Reading() { readClips = nullptr; }
    } reading(&clips);
    Project out;
    fromJson(tree, out);
    return out;
}

} // namespace

Project decodeDocument(const QByteArray& data)
{
    return decodeClipByClip([&data](const ClipTaker& take) { return parseDocumentJson(data, take); });
}

Project decodeDocument(const DocumentRead& read)
{
    return decodeClipByClip([&read](const ClipTaker& take) { return parseDocumentJson(read, take); });
}

Json toJson(const Clip& v)
{
    return jsonfields::writeFields(v);
}

// A clip's failure is reported where its stand-in is read, so its path and its turn among the
// document's failures are those of reading the whole tree.
void fromJson(const JsonValue& j, Clip& out)
{
    if (Clip* read = readClip(j)) {
        out = std::move(*read);
        return;
    }
    jsonfields::readFields(j, out);
}

void fromJson(const JsonValue& j, QList<Clip>& out)
{
    // The stand-ins of one whole list, in its order and without a failure: the list read is the
    // track's.
    if (readClips && j.is_array() && !j.empty()) {
        const std::optional<std::uint64_t> first = standInCode(j[0]);
        const std::uint64_t list = first ? *first >> clipListShift : 0;
        bool whole = first && !(*first & failedClip) && list < readClips->lists.size()
            && std::uint64_t(readClips->lists[std::size_t(list)].size()) == j.size();
        for (std::size_t i = 0; whole && i < j.size(); ++i)
            whole = standInCode(j[i]) == ((list << clipListShift) | i);
        if (whole) {
            out = std::exchange(readClips->lists[std::size_t(list)], {});
            return;
        }
    }
    QList<Clip> items;
    items.reserve(jsoncontainers::arraySize(j));
    jsoncontainers::readArray(j, &items, [](const JsonValue& e, void* list) {
        Clip item;
        fromJson(e, item);
        static_cast<QList<Clip>*>(list)->append(std::move(item));
    });
    out = std::move(items);
}

TX_JSON_FIELDS(Marker)
TX_JSON_FIELDS(Track)
TX_JSON_FIELDS(MediaItem)
TX_JSON_FIELDS(ProjectSettings)
TX_JSON_FIELDS(SequenceStore)
TX_JSON_FIELDS(Project)

void fromJson(const JsonValue& j, SizeD& out)
{
    if (!j.is_array() || j.size() != 2)
        throw JsonError(QStringLiteral("expected an array of two numbers"));
    try {
        fromJson(j[0], out.width);
    } catch (JsonError& e) {
        e.prependIndex(0);
        throw;
    }
    try {
        fromJson(j[1], out.height);
    } catch (JsonError& e) {
        e.prependIndex(1);
        throw;
    }
}

Json toJson(const SizeD& v)
{
    Json a = Json::array();
    try {
        a.push_back(toJson(v.width));
        a.push_back(toJson(v.height));
    } catch (JsonError& e) {
        e.prependIndex(qsizetype(a.size()));
        throw;
    }
    return a;
}

} // namespace tx
