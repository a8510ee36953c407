// The field lists of the document codec and the two visitors that walk them. Each object type names
// its members once, in order, in a `fields(visitor, value)` function template; JsonReader reads
// the members from an object and JsonWriter writes them to one, each adding the member's key to the
// path of an error on its way out. Included only by the codec's source files.
//
// The templates here are thin: each member's type costs one small function that calls the type's
// own fromJson or toJson, and everything else (lookup, the missing and null checks, the error
// path, inserting into the object) is done once, out of line, in document_json.cpp.
#pragma once

#include "model/document_json.h"

#include <optional>

namespace tx::jsonfields {

// How a member's value is stored: by the codec's own overloads. A member whose stored form differs
// from its type (a URL as text, bytes as Base64) names a struct of the same shape instead.
struct Standard {
    template <class T> static void read(const JsonValue& j, T& out) { fromJson(j, out); }
    template <class T> static Json write(const T& value) { return toJson(value); }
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

// `fields` is found by argument-dependent lookup, so each type's list is declared in this namespace
// before the functions below are used for it.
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
