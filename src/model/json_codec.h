// The field-list codec: the one JSON coding of every stored format, the project document's and the
// user stores'. Each object type names its members once, in the order they are written, in a
// `fields(visitor, value)` function template; JsonReader reads the members from an object and
// JsonWriter writes them to one, each adding the member's key to the path of an error on its way
// out. The leaves, lists and maps of QString-keyed values are in model/document_json.h.
//
// Adding a stored format:
//  1. Beside the type, in its own namespace (or in tx::jsonfields), list its members:
//         template <class V> void fields(V& v, MyStyle& s)
//         {
//             v.req("gap", s.gap);        // must be there and not null
//             v.opt("note", s.note);      // a std::optional: may be missing, left out when absent
//             v.req("tint", s.tint, IntegerToken {}); // stored in another form than its type's own
//         }
//  2. TX_JSON_FIELDS(MyStyle) in the .cpp, in namespace tx, gives toJson and fromJson, so the type
//     also stands inside lists, maps and other field lists.
//  3. encodeJson(value) writes it; decodeJson<MyStyle>(text) reads it strictly, throwing JsonError
//     with the path of the first fault; tryDecodeJson<MyStyle>(text) reads it leniently, giving
//     none on any fault, so that a store falls back to its whole default.
// A store that must keep its text byte for byte pins it in a test.
//
// The templates here are thin: each member's type costs one small function that calls the type's
// own fromJson or toJson, and everything else (lookup, the missing and null checks, the error
// path, inserting into the object) is done once, out of line, in document_json.cpp.
#pragma once

#include "model/document_json.h"

#include <limits>
#include <map>
#include <optional>
#include <type_traits>
#include <utility>

namespace tx {

// Maps keyed by UTF-8 text, written in key order (the order of their bytes).
template <class T, class C> Json toJson(const std::map<std::string, T, C>& map)
{
    Json out = Json::object();
    for (const auto& [key, value] : map) {
        try {
            out[key] = toJson(value);
        } catch (JsonError& e) {
            e.prependKey(QString::fromStdString(key));
            throw;
        }
    }
    return out;
}

template <class T, class C> void fromJson(const JsonValue& j, std::map<std::string, T, C>& out)
{
    if (!j.is_object())
        throw JsonError(QStringLiteral("expected an object"));
    std::map<std::string, T, C> items;
    for (auto it = j.begin(); it != j.end(); ++it) {
        try {
            if (it.value().is_null())
                throw JsonError(QStringLiteral("null is not allowed here"));
            fromJson(it.value(), items[it.key()]);
        } catch (JsonError& e) {
            e.prependKey(QString::fromStdString(it.key()));
            throw;
        }
    }
    out = std::move(items);
}

// Reads a whole stored value leniently: none on any fault (text that is not JSON, a missing,
// null or mistyped member), where decodeJson would throw.
template <class T> std::optional<T> tryFromJson(const JsonValue& j)
{
    try {
        T out;
        fromJson(j, out);
        return out;
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

template <class T> std::optional<T> tryDecodeJson(const QByteArray& data)
{
    try {
        return decodeJson<T>(data);
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

// The compact text with every "/" written as "\/", the form of the stores first written by an
// encoder that escapes slashes. A slash stands only inside strings in JSON text, so each one is.
QByteArray dumpJsonEscapingSlashes(const Json& j);

} // namespace tx

namespace tx::jsonfields {

// How a member's value is stored: by the codec's own overloads. A member whose stored form differs
// from its type (a URL as text, bytes as Base64) names a struct of the same shape instead.
struct Standard {
    template <class T> static void read(const JsonValue& j, T& out) { fromJson(j, out); }
    template <class T> static Json write(const T& value) { return toJson(value); }
};

// A whole number written without a fraction ("4", never "4.0") that fits the member's type.
struct IntegerToken {
    template <class T> static void read(const JsonValue& j, T& out)
    {
        static_assert(std::is_integral_v<T>);
        if (j.is_number_unsigned()) {
            const auto u = *j.get_ptr<const std::uint64_t*>();
            if (!std::in_range<T>(u))
                throw JsonError(QStringLiteral("whole number out of range"));
            out = T(u);
        } else if (j.is_number_integer()) {
            const auto i = *j.get_ptr<const std::int64_t*>();
            if (!std::in_range<T>(i))
                throw JsonError(QStringLiteral("whole number out of range"));
            out = T(i);
        } else {
            throw JsonError(QStringLiteral("expected a whole number without a fraction"));
        }
    }
    template <class T> static Json write(T value) { return Json(value); }
};

// Reads the listed members of one object. A required member that is missing or null fails; an
// optional one that is missing or null reads as absent; members not in the list are ignored.
class JsonReader {
public:
    explicit JsonReader(const JsonValue& j); // fails unless j is an object

    template <class T, class Coder = Standard> void req(const char* key, T& member, Coder = {})
    {
        read(key, required(key), &member, &readAs<T, Coder>);
    }

    template <class T, class Coder = Standard> void opt(const char* key, std::optional<T>& member, Coder = {})
    {
        const JsonValue* j = present(key);
        if (!j) {
            member.reset();
            return;
        }
        read(key, *j, &member.emplace(), &readAs<T, Coder>);
    }

private:
    using ReadFn = void (*)(const JsonValue&, void*);
    template <class T, class Coder> static void readAs(const JsonValue& j, void* out)
    {
        Coder::read(j, *static_cast<T*>(out));
    }

    const JsonValue& required(const char* key) const;
    const JsonValue* present(const char* key) const; // null when missing or null
    static void read(const char* key, const JsonValue& j, void* out, ReadFn fn);

    const JsonValue& obj_;
};

// Writes the listed members into one object in list order; an absent optional is left out.
class JsonWriter {
public:
    template <class T, class Coder = Standard> void req(const char* key, const T& member, Coder = {})
    {
        write(key, &member, &writeAs<T, Coder>);
    }

    template <class T, class Coder = Standard>
    void opt(const char* key, const std::optional<T>& member, Coder = {})
    {
        if (member)
            write(key, &*member, &writeAs<T, Coder>);
    }

    Json take() { return std::move(obj_); }

private:
    using WriteFn = Json (*)(const void*);
    template <class T, class Coder> static Json writeAs(const void* value)
    {
        return Coder::write(*static_cast<const T*>(value));
    }

    void write(const char* key, const void* value, WriteFn fn);

    Json obj_ = Json::object();
};

// `fields` is found by argument-dependent lookup, so each type's list is declared in the type's
// namespace or in this one, before the functions below are used for it.
template <class T> void readFields(const JsonValue& j, T& out)
{
    JsonReader reader(j);
    fields(reader, out);
}

template <class T> Json writeFields(const T& value)
{
    JsonWriter writer;
    fields(writer, const_cast<T&>(value)); // one list serves both visitors; the writer only reads
    return writer.take();
}

template <class E> void readEnum(const JsonValue& j, E& out, std::optional<E> (*fromRaw)(const QString&))
{
    QString raw;
    fromJson(j, raw);
    const auto v = fromRaw(raw);
    if (!v)
        throw JsonError(QStringLiteral("\"%1\" is not a known value").arg(raw));
    out = *v;
}

} // namespace tx::jsonfields

// The public fromJson and toJson of a type coded by its field list.
#define TX_JSON_FIELDS(Type)                                                                                 \
    Json toJson(const Type& v)                                                                               \
    {                                                                                                        \
        return jsonfields::writeFields(v);                                                                   \
    }                                                                                                        \
    void fromJson(const JsonValue& j, Type& out)                                                             \
    {                                                                                                        \
        jsonfields::readFields(j, out);                                                                      \
    }
