// Member readers and writers shared by the document codec's source files: they add the member's
// key to the path of an error on its way out. Not for use outside the codec.
#pragma once

#include "model/document_json.h"

namespace tx::jsonfields {

inline const JsonValue& object(const JsonValue& j)
{
    if (!j.is_object())
        throw JsonError(QStringLiteral("expected an object"));
    return j;
}

template <class T> void req(const JsonValue& obj, const char* key, T& out)
{
    auto it = obj.find(key);
    try {
        if (it == obj.end())
            throw JsonError(QStringLiteral("required value is missing"));
        if (it->is_null())
            throw JsonError(QStringLiteral("required value is null"));
        fromJson(*it, out);
    } catch (JsonError& e) {
        e.prependKey(QString::fromLatin1(key));
        throw;
    }
}

template <class T> void opt(const JsonValue& obj, const char* key, std::optional<T>& out)
{
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) {
        out.reset();
        return;
    }
    T value;
    try {
        fromJson(*it, value);
    } catch (JsonError& e) {
        e.prependKey(QString::fromLatin1(key));
        throw;
    }
    out = std::move(value);
}

template <class T> void put(Json& obj, const char* key, const T& value)
{
    try {
        obj[key] = toJson(value);
    } catch (JsonError& e) {
        e.prependKey(QString::fromLatin1(key));
        throw;
    }
}

template <class T> void putOpt(Json& obj, const char* key, const std::optional<T>& value)
{
    if (value)
        put(obj, key, *value);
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
