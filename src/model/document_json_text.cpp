// Reading and writing JSON text. Kept apart from the field lists of the codec: the parser and the
// serializer are its costliest code to compile, and they rarely change.
#include "model/document_json.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

namespace tx {

namespace jsontext {

void writeString(QByteArray& out, std::string_view text)
{
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x7f && c != '"' && c != '\\';
    });
    if (plain) {
        out += '"';
        out.append(text.data(), qsizetype(text.size()));
        out += '"';
    } else {
        const std::string escaped = Json(std::string(text)).dump();
        out.append(escaped.data(), qsizetype(escaped.size()));
    }
}

void writeKey(QByteArray& out, const std::string& key)
{
    writeString(out, key);
}

void writeNumber(QByteArray& out, double value)
{
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[64];
    const char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, qsizetype(end - buffer));
}

template <class Int> void writeInteger(QByteArray& out, Int value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, qsizetype(result.ptr - buffer));
}

// The library's text for a leaf, written without making a string of it first.
void writeLeaf(QByteArray& out, const Json& j)
{
    switch (j.type()) {
    case Json::value_t::number_float:
        writeNumber(out, *j.get_ptr<const double*>());
        return;
    case Json::value_t::number_integer:
        writeInteger(out, *j.get_ptr<const std::int64_t*>());
        return;
    case Json::value_t::number_unsigned:
        writeInteger(out, *j.get_ptr<const std::uint64_t*>());
        return;
    case Json::value_t::boolean:
        out += *j.get_ptr<const bool*>() ? "true" : "false";
        return;
    case Json::value_t::null:
        out += "null";
        return;
    case Json::value_t::string:
        writeString(out, *j.get_ptr<const std::string*>());
        return;
    default: {
        const std::string text = j.dump();
        out.append(text.data(), qsizetype(text.size()));
    }
    }
}

void writeSorted(QByteArray& out, const Json& j, int depth, bool compact)
{
    const auto indent = [&out, compact](int level) {
        if (!compact)
            out.append(qsizetype(level) * 2, ' ');
    };
    const char* open = compact ? "" : "\n";
    const char* between = compact ? "," : ",\n";
    if (j.is_object()) {
        if (j.empty()) {
            out += "{}";
            return;
        }
        std::vector<const Json::object_t::value_type*> members;
        members.reserve(j.size());
        for (const auto& member : j.get_ref<const Json::object_t&>())
            members.push_back(&member);
        std::sort(
            members.begin(), members.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
        out += '{';
        out += open;
        for (std::size_t i = 0; i < members.size(); ++i) {
            indent(depth + 1);
            writeKey(out, members[i]->first);
            out += compact ? ":" : ": ";
            writeSorted(out, members[i]->second, depth + 1, compact);
            out += i + 1 < members.size() ? between : open;
        }
        indent(depth);
        out += '}';
    } else if (j.is_array()) {
        if (j.empty()) {
            out += "[]";
            return;
        }
        out += '[';
        out += open;
        for (std::size_t i = 0; i < j.size(); ++i) {
            indent(depth + 1);
            writeSorted(out, j[i], depth + 1, compact);
            out += i + 1 < j.size() ? between : open;
        }
        indent(depth);
        out += ']';
    } else {
        writeLeaf(out, j);
    }
}

} // namespace jsontext

QByteArray dumpJson(const Json& j, JsonStyle style)
{
    if (style != JsonStyle::compact) {
        QByteArray text;
        jsontext::writeSorted(text, j, 0, style == JsonStyle::sortedCompact);
        return text;
    }
    return QByteArray::fromStdString(j.dump());
}

namespace {

// Builds the tree the library's own parser builds (a later duplicate key wins), except that each
// object of a "clips" list inside an element of a "tracks" list is handed to `take` as soon as it
// is complete and replaced by what `take` returns.
class DocumentTree {
public:
    DocumentTree(JsonValue& root, const ClipTaker& take)
        : root_(root)
        , take_(take)
    {
    }

    bool null() { return value(nullptr); }
    bool boolean(bool v) { return value(v); }
    bool number_integer(JsonValue::number_integer_t v) { return value(v); }
    bool number_unsigned(JsonValue::number_unsigned_t v) { return value(v); }
    bool number_float(JsonValue::number_float_t v, const std::string&) { return value(v); }
    bool string(std::string& v) { return value(v); }
    bool binary(JsonValue::binary_t& v) { return value(std::move(v)); }

    bool start_object(std::size_t)
    {
        const Role parent = levels_.empty() ? Role::other : levels_.back().role;
        const Role role = parent == Role::tracks ? Role::track
            : parent == Role::clips              ? Role::clip
                                                 : Role::other;
        levels_.push_back({place(JsonValue::value_t::object), role});
        return true;
    }
    bool key(std::string& k)
    {
        member_ = &levels_.back().value->get_ref<JsonValue::object_t&>()[k];
        key_ = k;
        return true;
    }
    bool end_object()
    {
        const Level level = levels_.back();
        levels_.pop_back();
        if (level.role == Role::clip) {
            // The clips list gets its number with its first clip.
            std::size_t& list = levels_.back().list;
            if (list == noList)
                list = lists_++;
            *level.value = take_(std::move(*level.value), list);
        }
        return true;
    }
    bool start_array(std::size_t)
    {
        const Role parent = levels_.empty() ? Role::other : levels_.back().role;
        const bool member = !levels_.empty() && levels_.back().value->is_object();
        Role role = Role::other;
        if (member && key_ == "tracks")
            role = Role::tracks;
        else if (member && parent == Role::track && key_ == "clips")
            role = Role::clips;
        levels_.push_back({place(JsonValue::value_t::array), role});
        return true;
    }
    bool end_array()
    {
        levels_.pop_back();
        return true;
    }
    template <class Exception> bool parse_error(std::size_t, const std::string&, const Exception& e)
    {
        throw e;
    }

private:
    enum class Role { other, tracks, track, clips, clip };
    static constexpr std::size_t noList = std::size_t(-1);
    struct Level {
        JsonValue* value;
        Role role;
        std::size_t list = noList; // a clips list's number, once a clip of it was read
    };

    template <class V> bool value(V&& v)
    {
        place(std::forward<V>(v));
        return true;
    }
    // Where the next value goes: the root, the end of the open list, or the member just named.
    template <class V> JsonValue* place(V&& v)
    {
        if (levels_.empty()) {
            root_ = JsonValue(std::forward<V>(v));
            return &root_;
        }
        JsonValue& open = *levels_.back().value;
        if (open.is_array()) {
            auto& list = open.get_ref<JsonValue::array_t&>();
            list.emplace_back(std::forward<V>(v));
            return &list.back();
        }
        *member_ = JsonValue(std::forward<V>(v));
        return member_;
    }

    JsonValue& root_;
    const ClipTaker& take_;
    std::vector<Level> levels_;
    std::size_t lists_ = 0; // clips lists numbered so far
    JsonValue* member_ = nullptr;
    std::string key_;
};

} // namespace

namespace {

// The decoder's words for a text the parser refused. A text that stops before its document closes
// is told as such wherever the cut falls (inside a string, a number or a word as much as between
// values), so the parser's own wording for the last token read is not all it says.
JsonError notJson(const nlohmann::json::exception& e, bool endReached)
{
    const QString what = QString::fromUtf8(e.what());
    if (endReached && !what.contains(QLatin1String("unexpected end of input")))
        return JsonError(QStringLiteral("not valid JSON (unexpected end of input; %1)").arg(what));
    return JsonError(QStringLiteral("not valid JSON (%1)").arg(what));
}

// What a document's text held that the parser does not tell: whether it held anything but white
// space, and where its first NUL byte lies. The parser takes a NUL for the end of the text, so a
// text damaged by one would read as cut short there, or as whole when its document closed before
// it; each NUL is handed to the parser as a byte that no JSON text holds anywhere (outside a
// string it is no token, inside one a control character that must be escaped), so that the parse
// fails at that very place.
class TextWatch {
public:
    // Looks at the next `size` bytes of the text, which hold no NUL.
    void see(const char* piece, std::size_t size)
    {
        if (!content_)
            content_ = std::any_of(piece, piece + size, [](char c) { return !isJsonBlank(c); });
        read_ += size;
    }
    // Looks at the next `size` bytes of the text and puts the stand-in in place of each NUL.
    void look(char* piece, std::size_t size)
    {
        for (char* at = piece; (at = static_cast<char*>(std::memchr(at, 0, std::size_t(piece + size - at))));
             ++at) {
            if (!nulAt_)
                nulAt_ = read_ + std::size_t(at - piece);
            *at = nulStandIn;
        }
        see(piece, size);
    }
    // The failure to report for a parse that failed with `e`; `endReached` as for notJson.
    JsonError failure(const nlohmann::json::parse_error& e, bool endReached) const
    {
        if (!content_)
            return JsonError(Project::emptyTextProblem);
        if (nulAt_ && e.byte > *nulAt_) { // the parse went as far as the NUL: it stopped there
            static const QRegularExpression at(QStringLiteral("at line (\\d+), column (\\d+)"));
            const QRegularExpressionMatch where = at.match(QString::fromUtf8(e.what()));
            if (where.hasMatch())
                return JsonError(QStringLiteral("not valid JSON (a NUL byte at line %1, column %2)")
                                     .arg(where.captured(1), where.captured(2)));
        }
        return notJson(e, endReached);
    }

private:
    static constexpr char nulStandIn = '\x01';
    static bool isJsonBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    bool content_ = false;
    std::optional<std::size_t> nulAt_; // offset of the first NUL in the text
    std::size_t read_ = 0;
};

} // namespace

JsonValue parseDocumentJson(const QByteArray& data, const ClipTaker& take)
{
    JsonValue root;
    DocumentTree tree(root, take);
    // The text is copied only when it holds a NUL.
    TextWatch watch;
    QByteArray standIn;
    const QByteArray* text = &data;
    if (data.contains('\0')) {
        standIn = data;
        watch.look(standIn.data(), std::size_t(standIn.size()));
        text = &standIn;
    } else {
        watch.see(data.constData(), std::size_t(data.size()));
    }
    try {
        JsonValue::sax_parse(text->constBegin(), text->constEnd(), &tree);
    } catch (const nlohmann::json::parse_error& e) {
        throw watch.failure(e, e.byte > std::size_t(data.size()));
    } catch (const nlohmann::json::exception& e) {
        throw notJson(e, false);
    }
    return root;
}

namespace {

// The pieces `read` hands over, as the characters of one input range the parser walks through: a
// character is a step along a buffer, the next piece is read at the buffer's end. The end of the
// text is the iterator made without a reader.
class DocumentReadIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    DocumentReadIterator() = default;
    // `ended` is set once `read` has nothing more to give.
    DocumentReadIterator(const DocumentRead& read, std::vector<char>& buffer, bool& ended)
        : read_(&read)
        , buffer_(&buffer)
        , ended_(&ended)
    {
        fill();
    }

    const char& operator*() const { return *at_; }
    DocumentReadIterator& operator++()
    {
        if (++at_ == end_)
            fill();
        return *this;
    }
    DocumentReadIterator operator++(int)
    {
        DocumentReadIterator before = *this;
        ++*this;
        return before;
    }
    // Only the end is ever compared with: equal when both have reached it.
    friend bool operator==(const DocumentReadIterator& a, const DocumentReadIterator& b)
    {
        return (a.at_ == nullptr) == (b.at_ == nullptr);
    }

private:
    void fill()
    {
        const qsizetype n = (*read_)(buffer_->data(), qsizetype(buffer_->size()));
        if (n <= 0) {
            at_ = end_ = nullptr;
            *ended_ = true;
            return;
        }
        at_ = buffer_->data();
        end_ = at_ + n;
    }

    const DocumentRead* read_ = nullptr;
    std::vector<char>* buffer_ = nullptr;
    bool* ended_ = nullptr;
    const char* at_ = nullptr; // null at the end
    const char* end_ = nullptr;
};

} // namespace

JsonValue parseDocumentJson(const DocumentRead& read, const ClipTaker& take)
{
    JsonValue root;
    DocumentTree tree(root, take);
    std::vector<char> buffer(std::size_t(1) << 20);
    bool ended = false;
    TextWatch watch;
    const DocumentRead watched = [&read, &watch](char* piece, qsizetype size) {
        const qsizetype n = read(piece, size);
        if (n > 0)
            watch.look(piece, std::size_t(n));
        return n;
    };
    try {
        JsonValue::sax_parse(DocumentReadIterator(watched, buffer, ended), DocumentReadIterator(), &tree);
    } catch (const nlohmann::json::parse_error& e) {
        throw watch.failure(e, ended);
    } catch (const nlohmann::json::exception& e) {
        throw notJson(e, false);
    }
    return root;
}

JsonValue parseJson(const QByteArray& data)
{
    try {
        return JsonValue::parse(data.constBegin(), data.constEnd());
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors, and numbers too large for a double ("1e400"), which the parser reports
        // as out of range rather than as a parse error.
        throw JsonError(QStringLiteral("not valid JSON (%1)").arg(QString::fromUtf8(e.what())));
    }
}

} // namespace tx
